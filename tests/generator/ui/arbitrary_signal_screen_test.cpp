#include "common/ui/keyboard.h"
#include "device/simulated_device.h"
#include "generator/arbitrary_editor_route.h"
#include "generator/generator_controller.h"
#include "generator/ui/arbitrary_signal_screen.h"

#include "await.h"
#include "fake_device.h"
#include "fake_navigator.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace vesk {
namespace {

QToolButton* action(const QWidget& screen, const QString& tip) {
    for (auto* b : screen.findChildren<QToolButton*>())
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

QPushButton* button(const QWidget& screen, const QString& text) {
    for (auto* b : screen.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The text on a widget as the window shows it: its strongest colour against the ground, and how
// much of it there is (the sum of each pixel's share of that colour), inside the border.
struct Ink {
    QColor color;
    double amount = 0;
};

Ink inkOf(QWidget* widget) {
    QWidget* window = widget->window();
    const QImage image =
        window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
    const QRect inside = image.rect().adjusted(3, 3, -3, -3);
    const QColor ground = image.pixelColor(inside.topLeft());
    const auto distance = [&](const QColor& c) {
        return std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
               std::abs(c.blue() - ground.blue());
    };
    Ink ink;
    int strongest = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (const QColor c = image.pixelColor(x, y); distance(c) > strongest) {
                strongest = distance(c);
                ink.color = c;
            }
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ink.amount += static_cast<double>(distance(image.pixelColor(x, y))) / strongest;
    return ink;
}

// From the scope's long press to a saved slot: the editor opens with the cached copy, draws
// under the pointer, saves to the device, and the scope keeps what was saved for the next visit.
TEST(ArbitraryEditorScreen, DrawsUnderThePointerAndHandsTheSavedSlotBackToTheScope) {
    test::FakeContext ui;
    const auto device = std::make_shared<SimulatedDevice>();
    GeneratorController generator(ui.context, device);
    generator.openArbitraryEditor(2);
    ASSERT_EQ(ui.navigator.moves.size(), 1u);
    auto route = ui.navigator.moves[0].route.get<ArbitraryEditorRoute>();
    EXPECT_EQ(route.slot, 2);
    EXPECT_EQ(route.device, device);
    EXPECT_FALSE(route.initialSamples.has_value());

    ArbitrarySignalScreen screen(ui.context,
                                 {route.slot, route.device, route.initialSamples, route.onSaved});
    screen.resize(1280, 800);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    EXPECT_TRUE(test::spinUntil([&] { return !screen.state().isLoading(); }));
    EXPECT_EQ(action(screen, "Nothing to undo")->isEnabled(), false);
    ASSERT_NE(button(screen, "Save to Arb3"), nullptr);

    auto* canvas = screen.findChild<WaveformCanvas*>();
    ASSERT_NE(canvas, nullptr);
    // A press at the top-left corner and a drag to the top-right corner: everything at 255.
    const auto send = [canvas](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, canvas->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    };
    send(QEvent::MouseButtonPress, QPointF(0, 0));
    send(QEvent::MouseMove, QPointF(canvas->width() - 1, 0));
    send(QEvent::MouseButtonRelease, QPointF(canvas->width() - 1, 0));
    EXPECT_EQ(screen.state().samples(), std::vector<int>(256, 255));
    EXPECT_TRUE(action(screen, "Undo")->isEnabled());

    button(screen, "Save to Arb3")->click();
    ASSERT_TRUE(test::spinUntil([&] { return !screen.state().isSaving(); }));
    EXPECT_EQ(*test::await(device->readArbitrarySlot(2)), QByteArray(256, char(255)));
    EXPECT_EQ(ui.navigator.moves.back().kind, test::FakeNavigator::Kind::back);

    generator.openArbitraryEditor(2);
    route = ui.navigator.moves.back().route.get<ArbitraryEditorRoute>();
    EXPECT_EQ(route.initialSamples, std::vector<int>(256, 255));
}

// The harmonics share the panel's width equally, and the Cos/Sin toggle says which component the
// sliders edit: the chosen one in bold white, the other in grey.
TEST(ArbitraryEditorScreen, FourierColumnsShareTheWidthAndTheChosenComponentStandsOut) {
    test::FakeContext ui;
    ArbitrarySignalScreen screen(
        ui.context, {0, std::make_shared<SimulatedDevice>(), std::vector<int>(256, 128), {}});
    screen.resize(1280, 800);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    button(screen, "Fourier")->click();
    QApplication::processEvents();

    std::vector<int> widths;
    for (const HarmonicSlider* slider : screen.findChildren<HarmonicSlider*>())
        widths.push_back(slider->parentWidget()->width());
    ASSERT_EQ(widths.size(), std::size_t{ArbitraryEditorState::harmonicCount});
    const auto [narrowest, widest] = std::minmax_element(widths.begin(), widths.end());
    EXPECT_LE(*widest - *narrowest, 1);
    EXPECT_GE(*narrowest, ArbitrarySignalScreen::harmonicColumnWidth);

    QPushButton* cos = button(screen, "Cos");
    QPushButton* sin = button(screen, "Sin");
    const auto grey = [](const QColor& c) {
        return std::abs(c.red() - 0x9E) <= 6 && c.red() == c.green() && c.green() == c.blue();
    };
    const Ink cosChosen = inkOf(cos);
    EXPECT_EQ(cosChosen.color, QColor(Qt::white));
    EXPECT_TRUE(grey(inkOf(sin).color)) << inkOf(sin).color.name().toStdString();
    sin->click();
    EXPECT_EQ(screen.state().fourierComponent(), FourierComponent::sine);
    const Ink cosOther = inkOf(cos);
    EXPECT_TRUE(grey(cosOther.color)) << cosOther.color.name().toStdString();
    EXPECT_EQ(inkOf(sin).color, QColor(Qt::white));
    // Bold strokes carry clearly more ink than the same word in the regular weight.
    EXPECT_GT(cosChosen.amount, 1.2 * cosOther.amount);
}

// The drawing area and the Fourier sliders work from the keyboard and read as what they set: an
// anchor's level, a harmonic's level, and the zeroing that a long press on a harmonic does.
TEST(ArbitraryEditorScreen, TheDrawingAreaAndTheHarmonicsWorkByKeys) {
    keyboard::install();
    test::FakeContext ui;
    ArbitrarySignalScreen screen(
        ui.context, {0, std::make_shared<SimulatedDevice>(), std::vector<int>(256, 128), {}});
    screen.resize(960, 600);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    auto* canvas = screen.findChild<WaveformCanvas*>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->focusPolicy() & Qt::TabFocus);
    canvas->setFocus(Qt::TabFocusReason);
    QTest::keyClick(canvas, Qt::Key_Right); // shows the anchors
    EXPECT_EQ(screen.state().editMode(), ArbEditMode::pointEdit);
    QTest::keyClick(canvas, Qt::Key_Right);
    const double before = screen.state().anchorY()[1];
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(canvas, Qt::Key_Up);
    EXPECT_NEAR(screen.state().anchorY()[1], before + 3, 0.5);
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(canvas);
    // Named with the value text, which Orca speaks only in a name.
    EXPECT_EQ(area->text(QAccessible::Name),
              "Waveform drawing area " + area->text(QAccessible::Value));
    ASSERT_NE(area->valueInterface(), nullptr);
    EXPECT_NEAR(area->valueInterface()->currentValue().toDouble(), before + 3, 0.5);
    EXPECT_TRUE(area->text(QAccessible::Value).startsWith("Point 2 of 16: "));

    button(screen, "Fourier")->click();
    QApplication::processEvents();
    const auto sliders = screen.findChildren<HarmonicSlider*>();
    ASSERT_EQ(sliders.size(), ArbitraryEditorState::harmonicCount);
    HarmonicSlider* third = sliders.at(3);
    third->setFocus(Qt::TabFocusReason);
    const double level = screen.state().harmonicSliderValue(3);
    QTest::keyClick(third, Qt::Key_Up);
    EXPECT_NEAR(screen.state().harmonicSliderValue(3), level + 0.05, 1e-3);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(third);
    EXPECT_EQ(read->text(QAccessible::Name), "Harmonic 3 level " + read->text(QAccessible::Value));
    EXPECT_NEAR(read->valueInterface()->currentValue().toDouble(), level + 0.05, 1e-3);
    QToolButton* zero = nullptr;
    for (auto* b : screen.findChildren<QToolButton*>())
        if (QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name) == "Harmonic 3")
            zero = b;
    ASSERT_NE(zero, nullptr);
    zero->setFocus(Qt::TabFocusReason);
    QTest::keyClick(zero, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_NEAR(screen.state().harmonicSliderValue(3), 0, 1e-3) << "Shift+Enter zeroes it";

    // At the smallest window the last harmonics are in reach: the row scrolls to the one focused.
    HarmonicSlider* last = sliders.back();
    last->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QRect shown(last->mapTo(&screen, QPoint(0, 0)), last->size());
    EXPECT_TRUE(screen.rect().contains(shown))
        << shown.x() << "," << shown.y() << " in " << screen.width() << "x" << screen.height();
}

} // namespace
} // namespace vesk
