#pragma once

// The frequency-response screen's state: the sweep's settings as the fields show them, the sweep
// running or done, the one before it kept for comparison, the read-outs of the curve, the cursor,
// and the exports.

#include "response/response_route.h"
#include "response/sweep_controller.h"
#include "response/sweep_readouts.h"
#include "shell/screen_context.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace vesk {

class ResponseScreenState : public QObject {
    Q_OBJECT
public:
    ResponseScreenState(const ScreenContext& context, ResponseRoute route,
                        QObject* parent = nullptr);
    ~ResponseScreenState() override;

    const SweepSettings& settings() const { return settings_; }
    // The settings of the sweep running or shown.
    const SweepSettings& swept() const { return sweep_->settings(); }
    void setStartHz(double hz);
    void setStopHz(double hz);
    void setPoints(int points);
    void setFramesPerPoint(int frames);
    void setRoles(ChannelRoles roles);

    // Start runs a sweep with the settings (a refusal is told in a notice); Stop ends it.
    void startOrStop();
    bool running() const { return sweep_->running(); }
    bool stopping() const { return sweep_->stopping(); }
    SweepProgress progress() const { return sweep_->progress(); }
    // "Point 12 of 50, about 8 s left"; empty while no sweep runs.
    QString progressText() const;

    // The sweep running or the last one, and the one before it.
    const std::vector<ResponsePoint>& points() const { return sweep_->points(); }
    const std::vector<ResponsePoint>& previous() const { return previous_; }
    const SweepReadouts& readouts() const { return readouts_; }
    // The read-outs as lines for the panel ("Pass band: -0.01 dB").
    QStringList readoutLines() const;

    // The point the cursor is on, when there are points.
    std::optional<int> cursor() const { return cursor_; }
    void setCursor(int index);
    void moveCursor(int steps);
    // "1.00 kHz: -3.02 dB, -45.1°" and its flags, of the cursor's point.
    QString cursorText() const;

    QCoro::Task<> saveCsv();
    QCoro::Task<> savePng(QImage image);

    // The through calibration the sweeps are corrected for, if any.
    const std::optional<ThroughCalibration>& calibration() const { return sweep_->calibration(); }
    bool calibrating() const { return calibrating_; }
    // "Calibrated on 2027-01-02 19:21", "Not calibrated", ...
    QString calibrationText() const;
    // Whether there is a calibration (or a damaged file of one) to clear.
    bool canClearCalibration() const;
    // Asks the user to connect both inputs to the generator, runs the sweep with the settings
    // (CH1 as the stimulus) and takes the calibration from it, kept for the device's serial.
    void calibrate();
    void clearCalibration();

    // The screen went: a running sweep stops and puts the settings back, then whoever opened the
    // screen gets the device again.
    void close();

    static QString formatHz(double hz);

signals:
    void changed();

private:
    QCoro::Task<> runSweep();
    QCoro::Task<> runCalibration();
    // Reads the device's serial number and the calibration kept for it, unless known already.
    QCoro::Task<> knowCalibration();
    void calibrationTaken(ThroughCalibration calibration);
    QCoro::Task<> save(QString title, QString stem, QString extension, QByteArray bytes);
    void settingsEdited();

    ScreenContext context_;
    ResponseRoute route_;
    SweepController* sweep_;
    SweepSettings settings_;
    std::vector<ResponsePoint> previous_;
    SweepReadouts readouts_;
    std::optional<int> cursor_;
    bool open_ = true;
    // The device's serial number once read (empty: it has none).
    std::optional<QString> serial_;
    bool calibrating_ = false;
    bool calibrationKept_ = false; // the calibration is in the data folder
    QString calibrationProblem_;   // why the kept one could not be used
};

} // namespace vesk
