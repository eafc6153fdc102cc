#include "piano/ui/piano_screen.h"

#include "common/ui/accessibility.h"
#include "common/ui/busy_indicator.h"
#include "common/ui/icon_font.h"
#include "common/ui/keyboard.h"
#include "common/ui/long_press.h"
#include "common/ui/style_kit.h"
#include "device/device.h"
#include "settings/app_colors.h"
#include "signal/display_geometry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vesk {

namespace {

constexpr int mousePointer = -1;
constexpr int keyboardPointer = -2; // Space or Enter on the focused keyboard
// How long a key pressed by a screen reader's action sounds.
constexpr int accessiblePressMs = 400;
constexpr int cardMinWidth = 170;
constexpr int cardMaxWidth = 300;
constexpr int cardHeight = 64;
constexpr int cardIconSize = 26;
const QColor faintGrey(0x9E, 0x9E, 0x9E);

QWidget* divider(Qt::Orientation orientation) {
    return style::rule(orientation, QColor(255, 255, 255, 0x1F));
}

// The keyboard is wider than most windows and scrolls only sideways: a turn of the wheel moves
// it by three white keys, a touchpad by the pixels it reports.
class KeyboardScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override {
        const QPoint pixels = event->pixelDelta();
        const QPoint angle = event->angleDelta();
        // A sideways swipe already moves the bar the right way.
        if (std::abs(angle.x()) > std::abs(angle.y())) {
            QScrollArea::wheelEvent(event);
            return;
        }
        const int step = !pixels.isNull() ? pixels.y()
                                          : angle.y() * 3 * KeyboardGeometry::whiteWidth /
                                                QWheelEvent::DefaultDeltasPerStep;
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() - step);
        event->accept();
    }
};

} // namespace

// --- Keyboard --------------------------------------------------------------------------------

PianoKeyboard::PianoKeyboard(PianoScreenState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setFixedSize(KeyboardGeometry::width + 1, KeyboardGeometry::whiteHeight + 4);
    setAttribute(Qt::WA_AcceptTouchEvents);
    connect(&state_, &PianoScreenState::changed, this, qOverload<>(&QWidget::update));
    // Left and Right start from middle C.
    const auto& keys = pianoKeyboard();
    const auto middleC =
        std::find_if(keys.begin(), keys.end(), [](const PianoNote& n) { return n.name == "C4"; });
    keyboardKey_ = middleC == keys.end() ? 0 : static_cast<int>(middleC - keys.begin());
    // Each key is read by its note name and plays its note for a moment when pressed.
    a11y::paintParts(this, {[this] {
                                std::vector<a11y::PaintedPart> parts;
                                for (const PianoNote& key : pianoKeyboard())
                                    parts.push_back({key.name, state_.isSounding(key.name)
                                                                   ? tr("sounding")
                                                                   : QString()});
                                return parts;
                            },
                            [this](int index) { return keyRect(index); },
                            [this](int index) {
                                const PianoNote note = pianoKeyboard()[index];
                                state_.onKeyDown(note);
                                QTimer::singleShot(accessiblePressMs, this,
                                                   [this, note] { state_.onKeyUp(note); });
                            },
                            [this] { return keyboardKey_; }});
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Piano keys"));
}

void PianoKeyboard::keyPressEvent(QKeyEvent* event) {
    const int count = static_cast<int>(pianoKeyboard().size());
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        keyboardKey_ =
            std::clamp(keyboardKey_ + (event->key() == Qt::Key_Left ? -1 : 1), 0, count - 1);
        if (auto* area = qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget()
                                                                   : nullptr))
            area->ensureVisible(keyRect(keyboardKey_).center().x(), 0,
                                KeyboardGeometry::whiteWidth * 2, 0);
        update();
        a11y::partChosen(this);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat() && !pressed_.contains(keyboardPointer)) {
            pressed_.insert(keyboardPointer, keyboardKey_);
            state_.onKeyDown(pianoKeyboard()[keyboardKey_]);
        }
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PianoKeyboard::keyReleaseEvent(QKeyEvent* event) {
    const bool holdKey = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                         event->key() == Qt::Key_Enter;
    if (holdKey && !event->isAutoRepeat()) {
        release(keyboardPointer);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

QRect PianoKeyboard::keyRect(int index) const {
    const PianoNote& key = pianoKeyboard()[index];
    const int left = KeyboardGeometry::keyLeft(index);
    return key.isBlack
               ? QRect(left, 0, KeyboardGeometry::blackWidth, KeyboardGeometry::blackHeight)
               : QRect(left, 0, KeyboardGeometry::whiteWidth, KeyboardGeometry::whiteHeight);
}

int PianoKeyboard::keyAt(QPointF point) const {
    const auto& keys = pianoKeyboard();
    for (int pass = 0; pass < 2; ++pass) // black keys first: they lie on top
        for (int i = 0; i < static_cast<int>(keys.size()); ++i)
            if (keys[i].isBlack == (pass == 0) && QRectF(keyRect(i)).contains(point))
                return i;
    return -1;
}

void PianoKeyboard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::ch1Color();
    QColor heldColor = accent;
    heldColor.setAlphaF(0.35f);
    const auto& keys = pianoKeyboard();
    QFont labelFont = font();
    labelFont.setPointSize(10);
    labelFont.setBold(true);
    painter.setFont(labelFont);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
            const PianoNote& key = keys[i];
            if (key.isBlack != (pass == 1))
                continue;
            const QRectF r = QRectF(keyRect(i)).adjusted(0.5, 0.5, -0.5, -0.5);
            const bool sounding = state_.isSounding(key.name);
            const bool held = state_.isHeldButNotSounding(key.name);
            QColor fill = key.isBlack ? Qt::black : Qt::white;
            if (sounding)
                fill = accent;
            else if (held)
                fill = key.isBlack ? QColor(heldColor.red() * 0.35, heldColor.green() * 0.35,
                                            heldColor.blue() * 0.35)
                                   : heldColor;
            QPainterPath path;
            // Rounded at the bottom only: a square top and rounded lower corners.
            const double radius = key.isBlack ? 4 : 6;
            path.moveTo(r.topLeft());
            path.lineTo(r.topRight());
            path.lineTo(r.right(), r.bottom() - radius);
            path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
            path.lineTo(r.left() + radius, r.bottom());
            path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - radius));
            path.closeSubpath();
            if (key.isBlack)
                painter.fillPath(path.translated(2, 3), QColor(0, 0, 0, 90)); // a small shadow
            if (!key.isBlack && held && !sounding)
                painter.fillPath(path, Qt::white); // the translucent accent over the key
            painter.fillPath(path, fill);
            painter.setPen(QPen(Qt::black, 1));
            painter.drawPath(path);
            painter.setPen(key.isBlack || sounding ? Qt::white : QColor(0x42, 0x42, 0x42));
            painter.drawText(r.adjusted(0, 0, 0, -8), Qt::AlignHCenter | Qt::AlignBottom, key.name);
        }
    }
    if (hasFocus()) { // the key that Space plays, in the focus ring's tones
        const QRectF r = QRectF(keyRect(keyboardKey_)).adjusted(2, 2, -2, -2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(keyboard::focusRingOuter(), 3));
        painter.drawRoundedRect(r, 4, 4);
        painter.setPen(QPen(keyboard::focusRingInner(), 1.5));
        painter.drawRoundedRect(r.adjusted(2.5, 2.5, -2.5, -2.5), 3, 3);
    }
}

void PianoKeyboard::press(int pointer, QPointF point) {
    const int key = keyAt(point);
    if (key < 0)
        return;
    if (pressed_.contains(pointer))
        release(pointer);
    pressed_.insert(pointer, key);
    state_.onKeyDown(pianoKeyboard()[key]);
}

void PianoKeyboard::release(int pointer) {
    const auto it = pressed_.find(pointer);
    if (it == pressed_.end())
        return;
    const int key = it.value();
    pressed_.erase(it);
    state_.onKeyUp(pianoKeyboard()[key]);
}

void PianoKeyboard::releaseAll() {
    const QList<int> pointers = pressed_.keys();
    for (int pointer : pointers)
        release(pointer);
}

void PianoKeyboard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        press(mousePointer, event->position());
}

void PianoKeyboard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        release(mousePointer);
}

bool PianoKeyboard::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        for (const QEventPoint& point : static_cast<QTouchEvent*>(event)->points()) {
            if (point.state() == QEventPoint::Pressed)
                press(point.id(), point.position());
            else if (point.state() == QEventPoint::Released)
                release(point.id());
        }
        event->accept();
        return true;
    }
    case QEvent::TouchCancel:
    case QEvent::Hide:
        releaseAll();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// --- Preview ---------------------------------------------------------------------------------

MiniScope::MiniScope(PianoScreenState& state, QWidget* parent) : QWidget(parent), state_(state) {
    connect(&state_, &PianoScreenState::previewChanged, this, qOverload<>(&QWidget::update));
}

void MiniScope::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DisplayDescription& in = state_.inputs().display;
    const auto display = DisplayGeometry::time(QRectF(rect()).adjusted(4, 4, -4, -4));
    for (const int channel : {1, 2}) {
        if (!(channel == 1 ? in.showCh1 : in.showCh2))
            continue;
        const PointList trace = state_.previewTrace(channel);
        if (trace.size() < 2)
            continue;
        QPolygonF line;
        line.reserve(static_cast<qsizetype>(trace.size()));
        for (const QPointF& point : trace)
            line << display.toPx(point.x(), point.y());
        painter.setPen(QPen(channel == 1 ? AppColors::ch1Color() : AppColors::ch2Color(), 1.5));
        painter.save();
        painter.setClipRect(rect());
        painter.drawPolyline(line);
        painter.restore();
    }
    const QString channels = in.showCh1 && in.showCh2
                                 ? QStringLiteral("CH1+CH2")
                                 : QStringLiteral("CH%1").arg(in.showCh1 ? 1 : 2);
    const QString label = tr("%1 (trig CH%2)").arg(channels).arg(in.triggerChannel);
    QFont small = font();
    small.setPointSize(9);
    painter.setFont(small);
    painter.setPen(QColor(255, 255, 255, 0x80));
    painter.drawText(display.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, label);
}

// --- Screen ----------------------------------------------------------------------------------

PianoScreen::PianoScreen(const ScreenContext& context, PianoRoute inputs, QWidget* parent)
    : Screen(context, parent), state_(new PianoScreenState(context, std::move(inputs), this)) {
    setObjectName(QStringLiteral("pianoScreen"));
    style::fillGround(this, AppColors::backgroundColor());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());

    // The strip: the songs, and beside them the preview while it is shown.
    auto* strip = new QWidget();
    strip->setFixedHeight(100);
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(0);
    songPanel_ = new QStackedWidget();
    auto* spinnerPage = new QWidget();
    auto* spinnerRow = new QHBoxLayout(spinnerPage);
    spinnerRow->addWidget(new BusyIndicator(24), 0, Qt::AlignCenter);
    auto* emptyPage = new QWidget();
    auto* emptyRow = new QHBoxLayout(emptyPage);
    auto* importEmpty = new QPushButton(tr("Import a song file"));
    style::textButton(importEmpty, AppColors::ch1Color());
    importEmpty->setIcon(
        QIcon(IconFont::pixmap(QStringLiteral("library_add"), 20, AppColors::ch1Color())));
    connect(importEmpty, &QPushButton::clicked, this, [this] { state_->importSong(); });
    emptyRow->addWidget(importEmpty, 0, Qt::AlignCenter);
    auto* cardsScroll = new QScrollArea();
    style::transparentScrollArea(cardsScroll, Qt::Horizontal);
    cardsScroll->setWidgetResizable(true);
    cardsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cardsHost_ = new QWidget();
    cardsRow_ = new QHBoxLayout(cardsHost_);
    cardsRow_->setContentsMargins(12, 12, 12, 12);
    cardsRow_->setSpacing(8);
    cardsScroll->setWidget(cardsHost_);
    songPanel_->addWidget(spinnerPage);
    songPanel_->addWidget(emptyPage);
    songPanel_->addWidget(cardsScroll);
    stripRow->addWidget(songPanel_, 1);
    previewDivider_ = divider(Qt::Vertical);
    stripRow->addWidget(previewDivider_);
    preview_ = new MiniScope(*state_);
    stripRow->addWidget(preview_, 1);
    column->addWidget(strip);
    column->addWidget(divider(Qt::Horizontal));
    column->addWidget(buildSpeedRow());
    column->addWidget(divider(Qt::Horizontal));

    auto* keys = new KeyboardScrollArea();
    style::transparentScrollArea(keys, Qt::Horizontal);
    // A bar that a finger or a pointer can take hold of: the keys take every press above it.
    keys->horizontalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal { height: 12px; background: #14FFFFFF; border-radius: 6px; }"
        "QScrollBar::handle:horizontal { background: #66FFFFFF; border-radius: 6px;"
        " min-width: 48px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }"));
    keys->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keys->setAlignment(Qt::AlignCenter);
    keys->setFocusPolicy(Qt::NoFocus); // the keys themselves take the focus
    keyboard_ = new PianoKeyboard(*state_);
    keys->setWidget(keyboard_);
    column->addWidget(keys, 1);

    connect(state_, &PianoScreenState::changed, this, &PianoScreen::refresh);
    bindKey(QKeySequence(Qt::Key_Escape), [this] { this->context().navigator.back(); });
    // A click on the screen's ground keeps its keys working; Tab passes it by for its controls.
    setFocusPolicy(Qt::ClickFocus);

    refresh();
    state_->start();
}

PianoScreen::~PianoScreen() = default;

void PianoScreen::dispose() {
    state_->dispose();
}

QWidget* PianoScreen::buildTitleBar() {
    const auto [bar, row] = style::titleBar([this] { context().navigator.back(); });
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    titles->addWidget(style::label(tr("Piano Mode"), {20, false, Qt::white}));
    a11y::nameScreen(this, tr("Piano Mode"));
    titles->addWidget(style::label(state_->inputs().device->address(), {12, false, faintGrey}));
    row->addLayout(titles);
    row->addStretch(1);
    previewButton_ =
        style::titleAction(QStringLiteral("insert_chart_outlined"), tr("Show scope preview"));
    connect(previewButton_, &QToolButton::clicked, this, [this] { state_->toggleScopePreview(); });
    auto* import =
        style::titleAction(QStringLiteral("library_add"), tr("Import song file (.vesksong)"));
    connect(import, &QToolButton::clicked, this, [this] { state_->importSong(); });
    row->addWidget(previewButton_);
    row->addWidget(import);
    return bar;
}

QWidget* PianoScreen::buildSpeedRow() {
    auto* rowWidget = new QWidget();
    rowWidget->setFixedHeight(44);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    row->addWidget(style::iconLabel(QStringLiteral("speed"), 22, faintGrey));
    speedText_ = style::label(QString(), {14, true, Qt::white});
    speedText_->setMinimumWidth(48);
    row->addWidget(speedText_);
    speedSlider_ = new QSlider(Qt::Horizontal);
    speedSlider_->setAccessibleName(tr("Playback speed"));
    // Thousandths of the factor: the slider has no steps worth seeing.
    speedSlider_->setRange(500, 2000);
    speedSlider_->setStyleSheet(
        QStringLiteral(
            "QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,40); "
            "border-radius: 2px; }"
            "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
            "QSlider::handle:horizontal { background: %1; width: 16px; margin: -6px 0; "
            "border-radius: 8px; }")
            .arg(AppColors::ch1Color().name()));
    connect(speedSlider_, &QSlider::valueChanged, this,
            [this](int value) { state_->setSpeed(value / 1000.0); });
    // Read as the factor its row shows (1.00 for "1.00x"), not in thousandths.
    a11y::readInUnits(speedSlider_,
                      {.value = [this] { return state_->speed(); },
                       .minimum = 0.5,
                       .maximum = 2.0,
                       .step = 0.01,
                       .text = [this] { return speedText_->text(); },
                       .set =
                           [this](double factor) {
                               speedSlider_->setValue(static_cast<int>(std::lround(factor * 1000)));
                           }});
    row->addWidget(speedSlider_, 1);
    return rowWidget;
}

void PianoScreen::rebuildSongCards() {
    for (QPushButton* card : cards_)
        card->deleteLater();
    cards_.clear();
    while (QLayoutItem* item = cardsRow_->takeAt(0))
        delete item;
    cardSongs_ = state_->songs();
    for (const Song& song : cardSongs_) {
        auto* card = new QPushButton();
        card->setObjectName(QStringLiteral("songCard"));
        card->setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(10, 6, 14, 6);
        row->setSpacing(8);
        auto* icon = new QLabel();
        icon->setObjectName(QStringLiteral("cardIcon"));
        icon->setFixedSize(cardIconSize, cardIconSize);
        row->addWidget(icon);
        // A card is as wide as its texts, up to a limit; a longer text is cut short with "…"
        // and the card's tooltip holds it whole.
        const int textRoom = cardMaxWidth - 10 - 14 - cardIconSize - 8;
        const auto fitted = [textRoom](QLabel* label, const QString& text) {
            const QString shown =
                QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, textRoom);
            label->setText(shown);
            return shown == text;
        };
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* title = style::label(QString(), {14, true, Qt::white});
        bool whole = fitted(title, song.title);
        texts->addWidget(title);
        const QString second = song.composer    ? *song.composer
                               : song.isBuiltIn ? QString()
                                                : tr("Imported");
        if (!second.isEmpty()) {
            auto* secondLine = style::label(QString(), {11, false, QColor(255, 255, 255, 0x99)});
            whole = fitted(secondLine, second) && whole;
            texts->addWidget(secondLine);
        }
        QStringList tip;
        if (!whole)
            tip << (second.isEmpty() ? song.title : song.title + QLatin1Char('\n') + second);
        if (!song.isBuiltIn)
            tip << tr("Hold or press %1 to delete the song").arg(LongPress::keyName());
        card->setToolTip(tip.join(QLatin1Char('\n')));
        row->addLayout(texts, 1);
        card->setFixedSize(std::clamp(row->sizeHint().width(), cardMinWidth, cardMaxWidth),
                           cardHeight);
        for (QLabel* label : card->findChildren<QLabel*>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        card->setAccessibleName(second.isEmpty() ? song.title
                                                 : song.title + QStringLiteral(", ") + second);
        connect(card, &QPushButton::clicked, this, [this, song] { state_->toggleSong(song); });
        if (!song.isBuiltIn) {
            auto* hold = new LongPress(card, tr("Delete song"));
            connect(hold, &LongPress::longPressed, this,
                    [this, song] { state_->confirmDeleteSong(song); });
        }
        cardsRow_->addWidget(card);
        cards_.push_back(card);
    }
    cardsRow_->addStretch(1);
}

void PianoScreen::refresh() {
    const PianoScreenState& s = *state_;
    const QColor accent = AppColors::ch1Color();
    songPanel_->setCurrentIndex(s.isLoadingSongs() ? 0 : s.songs().empty() ? 1 : 2);
    if (!s.isLoadingSongs() && cardsSerial_ != s.librarySerial()) {
        cardsSerial_ = s.librarySerial();
        rebuildSongCards();
    }
    // Every note of a song changes the state; a card is restyled only when its song starts or
    // stops (a style sheet is costly to apply).
    for (size_t i = 0; i < cards_.size(); ++i) {
        const bool playing = s.isPlaying(cardSongs_[i]);
        if (cards_[i]->property("playing") == QVariant(playing))
            continue;
        cards_[i]->setProperty("playing", playing);
        cards_[i]->setAccessibleDescription(playing ? tr("playing") : QString());
        cards_[i]->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; }")
                .arg(playing ? accent.name() : QStringLiteral("#333333")));
        if (auto* icon = cards_[i]->findChild<QLabel*>(QStringLiteral("cardIcon")))
            icon->setPixmap(
                IconFont::pixmap(playing ? QStringLiteral("stop") : QStringLiteral("play_arrow"),
                                 cardIconSize, Qt::white));
    }

    if (shownPreview_ != s.showsPreview()) {
        shownPreview_ = s.showsPreview();
        previewDivider_->setVisible(s.showsPreview());
        preview_->setVisible(s.showsPreview());
        previewButton_->setToolTip(s.showsPreview() ? tr("Hide scope preview")
                                                    : tr("Show scope preview"));
        previewButton_->setAccessibleName(tr("Scope preview"));
        previewButton_->setAccessibleDescription(s.showsPreview() ? tr("shown") : tr("hidden"));
        previewButton_->setIcon(
            QIcon(IconFont::pixmap(s.showsPreview() ? QStringLiteral("insert_chart")
                                                    : QStringLiteral("insert_chart_outlined"),
                                   24, s.showsPreview() ? accent : Qt::white)));
    }

    speedText_->setText(QString::number(s.speed(), 'f', 2) + QLatin1Char('x'));
    const int sliderValue = static_cast<int>(std::lround(s.speed() * 1000));
    if (speedSlider_->value() != sliderValue && !speedSlider_->isSliderDown()) {
        const QSignalBlocker quiet(speedSlider_);
        speedSlider_->setValue(sliderValue);
    }
}

} // namespace vesk
