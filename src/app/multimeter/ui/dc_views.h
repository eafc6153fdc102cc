#pragma once

#include "signal/main_view.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace vesk {

class DcFeed;
class DcRecorder;
class MultimeterScreen;
class TrendView;

// The DC views in place of the chart: the readings or the trend, whichever the feed shows, each
// built when first shown, and the recording bar under them (Record, or while recording a red dot,
// the time, the rows written, while the device is silent how long the recording has waited for
// it, and Stop). They follow the feed's and the recorder's changes.
class DcViews : public QWidget {
    Q_OBJECT
public:
    DcViews(DcFeed& feed, DcRecorder& recorder, QWidget* parent = nullptr);

    MultimeterScreen* readings() const { return readings_; }
    TrendView* trend() const { return trend_; }
    // The recording bar's texts, left to right, and its button (for tests).
    QStringList recordingTexts() const;
    QPushButton* recordButton() const { return record_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshRecording();
    void placeBar();

    DcFeed& feed_;
    DcRecorder& recorder_;
    QWidget* bar_;
    QLabel* dot_;
    QLabel* elapsed_;
    QLabel* rows_;
    QLabel* waiting_;
    QPushButton* record_;
    MainView shownView_ = MainView::chart;
    MultimeterScreen* readings_ = nullptr;
    TrendView* trend_ = nullptr;
};

} // namespace vesk
