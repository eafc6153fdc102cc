#pragma once

#include "signal/point_list.h"

#include <QWidget>

namespace vesk {

// The DC voltage trend as the DC views see it. The graph itself (MultimeterGraphScreen, on Qt
// Charts) is the module libvesk_trend.so, loaded the first time the trend is shown.
class TrendView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The histories of the DC feed (read, never kept); paused: acquisition is paused.
    virtual void setInputs(const PointList& ch1History, const PointList& ch2History,
                           bool paused) = 0;
};

// A trend view for `parent`: the graph, or when its module cannot be loaded a view that says so.
TrendView* createTrendView(QWidget* parent);

} // namespace vesk
