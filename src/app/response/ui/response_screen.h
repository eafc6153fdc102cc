#pragma once

#include "response/response_route.h"
#include "shell/ui/screen.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace vesk {

class ResponsePlot;
class ResponseScreenState;

// The frequency-response screen: the plots, the sweep's settings, Start/Stop with its progress,
// the through calibration, the read-outs and the cursor's reading, and the exports.
class ResponseScreen : public Screen {
    Q_OBJECT
public:
    ResponseScreen(const ScreenContext& context, ResponseRoute route, QWidget* parent = nullptr);
    ~ResponseScreen() override;
    void dispose() override;

    ResponseScreenState& state() { return *state_; }
    // The plots as the PNG export saves them.
    QImage plotImage() const;

private:
    QWidget* buildPanel();
    void rebuild();

    ResponseScreenState* state_;
    ResponsePlot* plot_;
    QDoubleSpinBox* start_;
    QDoubleSpinBox* stop_;
    QSpinBox* points_;
    QSpinBox* frames_;
    QComboBox* roles_;
    QPushButton* startStop_;
    QProgressBar* progress_;
    QLabel* progressText_;
    QLabel* calibration_;
    QPushButton* calibrate_;
    QPushButton* clearCalibration_;
    QLabel* readouts_;
    QLabel* cursor_;
    QCheckBox* compare_;
    QPushButton* exportCsv_;
    QPushButton* exportPng_;
};

} // namespace vesk
