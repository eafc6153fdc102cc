#pragma once

#include <QWidget>

namespace vesk {

class DcFeed;
class MultimeterGraphScreen;
class MultimeterScreen;

// The DC views in place of the chart: the readings or the trend, whichever the feed shows, each
// built when first shown. They follow the feed's changes.
class DcViews : public QWidget {
    Q_OBJECT
public:
    explicit DcViews(DcFeed& feed, QWidget* parent = nullptr);

    MultimeterScreen* readings() const { return readings_; }
    MultimeterGraphScreen* trend() const { return trend_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    DcFeed& feed_;
    MultimeterScreen* readings_ = nullptr;
    MultimeterGraphScreen* trend_ = nullptr;
};

} // namespace vesk
