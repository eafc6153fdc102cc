#include "multimeter/ui/multimeter_graph_screen.h"
#include "multimeter/ui/multimeter_screen.h"

#include "fake_services.h"

#include <QChart>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(MultimeterView, ReadingsButtonsAndTheQuietDevice) {
    test::FakeServices services;
    int calibrations = 0;
    QStringList ranges;
    MultimeterInputs in;
    in.ch1Voltage = 1.5;
    in.ch2Voltage = 0.25;
    in.resistance = 9000001;
    in.ch1Gain = 1;
    in.ch2Gain = 100;
    MultimeterScreen view;
    QObject::connect(&view, &MultimeterScreen::rangeUp,
                     [&](int channel) { ranges << QString("ch%1 up").arg(channel); });
    QObject::connect(&view, &MultimeterScreen::rangeDown,
                     [&](int channel) { ranges << QString("ch%1 down").arg(channel); });
    QObject::connect(&view, &MultimeterScreen::calibrate, [&] { ++calibrations; });
    view.resize(400, 300); // smaller than the panel: scaled down as a whole
    view.setInputs(in);
    view.show();
    EXPECT_EQ(view.readingTexts(),
              QStringList({"01.500 V", "250.00 mV", QString::fromUtf8("-01.250 V"), "Overload "}));
    for (auto* b : view.panel()->findChildren<QPushButton*>())
        if (b->text() == "Calibrate")
            b->click();
    EXPECT_EQ(calibrations, 1);
    auto buttons = view.panel()->findChildren<QAbstractButton*>();
    // Up and down of CH1, then of CH2, in the order they were built.
    buttons[1]->click();
    buttons[2]->click();
    EXPECT_EQ(ranges, QStringList({"ch1 down", "ch2 up"}));

    bool quietShown = false;
    in.silenceSeconds = 4;
    view.setInputs(in);
    for (auto* l : view.panel()->findChildren<QLabel*>())
        if (l->text() == "No reading from the device for 4 s" && l->isVisibleTo(view.panel()))
            quietShown = true;
    EXPECT_TRUE(quietShown);
}

TEST(TrendView, WaitsForDataThenFollowsTheHistories) {
    MultimeterGraphScreen view;
    view.resize(900, 600);
    view.show();
    auto* x = qobject_cast<QValueAxis*>(view.chart()->axes(Qt::Horizontal).value(0));
    auto* y = qobject_cast<QValueAxis*>(view.chart()->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(x && y);
    EXPECT_TRUE(view.isWaiting());
    EXPECT_EQ(x->max(), 10);
    EXPECT_EQ(y->min(), -5);
    view.setInputs({{0, 3.2}, {12.3, 3.2}}, {{12.3, 3.2}});
    EXPECT_FALSE(view.isWaiting());
    EXPECT_EQ(x->max(), 15);
    EXPECT_DOUBLE_EQ(y->min(), 2.7);
    EXPECT_DOUBLE_EQ(y->max(), 3.7);
    EXPECT_EQ(x->titleText(), "Time (s)");
}

} // namespace
} // namespace vesk
