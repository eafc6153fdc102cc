#pragma once

// The frequency response drawn: gain in dB over phase in degrees, one logarithmic frequency axis
// under both, each point's uncertainty as a bar, flagged points ringed, the previous sweep dimmed
// behind, and a cursor on one point. A stateless view: it is handed what it draws, and reports the
// point under the pointer.

#include "response/response_point.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace vesk {

class ResponsePlot : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::vector<ResponsePoint> points;
        std::vector<ResponsePoint> previous;
        double fromHz = 10;
        double toHz = 10000;
        std::optional<int> cursor;
    };

    explicit ResponsePlot(QWidget* parent = nullptr);
    void setInputs(Inputs inputs);

    // The pointer is over the point with this index.
    std::function<void(int index)> onPointed;

    QSize minimumSizeHint() const override { return {360, 260}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Panel {
        QRectF area;
        double low = 0, high = 1; // the value range shown
    };
    double xOf(double hz) const;
    double yOf(const Panel& panel, double value) const;
    void layoutPanels();
    void pointAt(double x);
    void drawPanel(class QPainter& p, const Panel& panel, bool gain) const;
    void drawFrequencyAxis(class QPainter& p) const;

    Inputs inputs_;
    QRectF plotArea_; // both panels' horizontal extent
    Panel gain_, phase_;
};

} // namespace vesk
