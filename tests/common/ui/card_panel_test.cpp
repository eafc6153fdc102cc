#include "common/ui/card_panel.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QPainterPathStroker>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace vesk {
namespace {

const QColor fill(0x2A, 0x2A, 0x2E);
const QColor outline(0x42, 0xA5, 0xF5, 0x55);
const QColor ground(0x10, 0x30, 0x20);

// A ground painted with a colour, as the DC views darken the chart under their panels.
class Ground : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ground); }
};

CardPanel* panelWithText(QWidget* parent = nullptr) {
    auto* panel = new CardPanel(fill, outline, 12, parent);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 20, 24, 20);
    column->addWidget(new QLabel(QStringLiteral("Multimeter 01.234 V")));
    return panel;
}

void liveEffect(QGraphicsItem* item, QWidget* widget) {
    auto* shadow = new QGraphicsDropShadowEffect();
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 160));
    if (item)
        item->setGraphicsEffect(shadow);
    else
        widget->setGraphicsEffect(shadow);
}

// The pixels where two images differ, and by how much at most.
struct Difference {
    QList<QPoint> pixels;
    int largest = 0;
};

Difference compare(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    Difference d;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            if (most > 0)
                d.pixels << QPoint(x, y);
            d.largest = std::max(d.largest, most);
        }
    return d;
}

// The shadow painted once looks as the effect painted it live: the same pixels but on the box's
// antialiased outline, at most one step of 255 apart there (the box and the shadow are blended
// in another order). Where the shadow falls, below the box, the ground is darker.
void expectSameLook(const QImage& live, const QImage& once, const QPainterPath& box,
                    const QRect& rect) {
    const Difference d = compare(live, once);
    EXPECT_LE(d.largest, 1);
    QPainterPathStroker edge;
    edge.setWidth(3);
    const QPainterPath outline = edge.createStroke(box.translated(rect.topLeft()));
    for (const QPoint& p : d.pixels)
        EXPECT_TRUE(outline.contains(QPointF(p) + QPointF(0.5, 0.5))) << p.x() << "," << p.y();
    EXPECT_LT(qGreen(once.pixel(rect.center().x(), rect.bottom() + 6)), ground.green());
}

TEST(CardPanel, ShadowPaintedOnceLooksAsTheLiveEffectInAWidgetAndInAScene) {
    // In a parent widget: the trend's panel.
    Ground liveGround, onceGround;
    CardPanel* live = panelWithText(&liveGround);
    CardPanel* once = panelWithText(&onceGround);
    liveEffect(nullptr, live);
    once->setShadow({});
    for (CardPanel* p : {live, once})
        p->setGeometry(100, 60, 300, 160);
    for (Ground* g : {&liveGround, &onceGround}) {
        g->resize(500, 300);
        g->show();
    }
    expectSameLook(liveGround.grab().toImage(), onceGround.grab().toImage(), once->box(),
                   once->geometry());
    // The shadow follows the panel when it moves and grows, and goes with it when it hides.
    for (CardPanel* p : {live, once})
        p->setGeometry(80, 40, 340, 200);
    expectSameLook(liveGround.grab().toImage(), onceGround.grab().toImage(), once->box(),
                   once->geometry());
    for (CardPanel* p : {live, once})
        p->hide();
    EXPECT_EQ(compare(liveGround.grab().toImage(), onceGround.grab().toImage()).pixels.size(), 0);

    // In a graphics scene: the multimeter's panel, which a graphics view scales down.
    QPainterPath sceneBox;
    auto sceneWith = [&sceneBox](bool liveShadow) {
        auto stage = std::make_unique<Ground>();
        stage->resize(500, 300);
        auto* view = new QGraphicsView(stage.get());
        view->setFrameShape(QFrame::NoFrame);
        view->setStyleSheet(QStringLiteral("background: transparent;"));
        view->setGeometry(stage->rect());
        auto* scene = new QGraphicsScene(view);
        view->setScene(scene);
        CardPanel* panel = panelWithText();
        panel->resize(300, 160);
        sceneBox = panel->box();
        if (liveShadow) {
            liveEffect(scene->addWidget(panel), nullptr);
        } else {
            panel->setShadow({});
            auto* backdrop = new CardBackdropItem(panel);
            scene->addItem(backdrop);
            QGraphicsProxyWidget* proxy = scene->addWidget(panel);
            backdrop->setZValue(proxy->zValue() - 1);
            backdrop->follow(proxy->pos());
        }
        view->setSceneRect(0, 0, 300, 160);
        return stage;
    };
    expectSameLook(sceneWith(true)->grab().toImage(), sceneWith(false)->grab().toImage(), sceneBox,
                   QRect(100, 70, 300, 160));
}

} // namespace
} // namespace vesk
