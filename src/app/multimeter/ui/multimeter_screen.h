#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QGraphicsView;
class QGraphicsProxyWidget;

namespace vesk {

class CardBackdropItem;
class CardPanel;

// The multimeter view's inputs, in the order it declares them.
struct MultimeterInputs {
    double ch1Voltage = 0, ch2Voltage = 0, resistance = 0;
    int ch1Gain = 1, ch2Gain = 1;
    // Whole seconds without a reading from the device, when it went quiet.
    std::optional<int> silenceSeconds;
    // Acquisition is paused; without a reading yet there are no values to show.
    bool paused = false;
    bool hasReading = true;
};

// The DC readings in place of the chart: both channel voltages to their range, the difference
// and the resistance, in one panel 400 wide on a darkened ground, scaled down as a whole when
// the area is smaller. Digits are monospaced so that they stand still while the value changes.
class ReadingText;

class MultimeterScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 400;

    explicit MultimeterScreen(QWidget* parent = nullptr);
    void setInputs(MultimeterInputs inputs);

signals:
    // A channel's range buttons: up is a larger range.
    void rangeUp(int channel);
    void rangeDown(int channel);
    void calibrate();

public:
    // Reading and unit texts, top to bottom (CH1, CH2, difference, resistance), for tests.
    QStringList readingTexts() const;
    QWidget* panel() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CardPanel* buildPanel();
    void fitPanel();

    MultimeterInputs in_;
    QGraphicsView* view_;
    QGraphicsProxyWidget* proxy_ = nullptr;
    CardPanel* panel_ = nullptr;
    CardBackdropItem* backdrop_ = nullptr;
    ReadingText* values_[4] = {};
    QLabel* units_[4] = {};
    QLabel* silence_ = nullptr;
    // The readings shown since the view last showed have been told to a screen reader.
    bool heard_ = false;
};

} // namespace vesk
