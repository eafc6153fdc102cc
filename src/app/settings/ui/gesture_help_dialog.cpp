#include "settings/ui/gesture_help_dialog.h"

#include "common/ui/accessibility.h"

#include "common/json_text.h"
#include "common/maker_links.h"
#include "common/ui/icon_font.h"
#include "common/ui/round_button.h"
#include "common/ui/style_kit.h"
#include "settings/app_colors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

const QColor grey(0xFF616161);
const QColor green(0xFF4CAF50);
const QColor deepPurple(0xFF673AB7);
const QColor red(0xFFEF5350);
const QColor muted(255, 255, 255, 0xB3);

// A picture of a control-bar button; it does nothing when clicked.
RoundButton* mockButton(const QColor& fill, const QString& icon, const QString& text,
                        int diameter = 30) {
    auto* b = new RoundButton();
    b->setDiameter(diameter);
    b->setFill(fill);
    if (!icon.isEmpty())
        b->setIconName(icon);
    else
        b->setLabel(text);
    b->setAttribute(Qt::WA_TransparentForMouseEvents);
    b->setFocusPolicy(Qt::NoFocus);
    a11y::markPicture(b); // read as a picture, named by the text beside it
    return b;
}

QWidget* sectionHeader(const QString& title, RoundButton* mock) {
    auto* w = new QWidget();
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 8, 0, 4);
    row->setSpacing(10);
    if (mock) {
        mock->setAccessibleName(title);
        row->addWidget(mock);
    }
    row->addWidget(style::label(title, {15, true, AppColors::ch1Color()}), 1);
    return w;
}

QWidget* helpItem(QWidget* lead, const QString& title, const QString& explanation) {
    auto* w = new QWidget();
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    if (lead->accessibleName().isEmpty())
        lead->setAccessibleName(title); // a picture is read by what it shows
    row->addWidget(lead, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout();
    text->setSpacing(1);
    text->addWidget(style::label(title, {13, true, Qt::white}));
    auto* more = style::label(explanation, {12, false, muted});
    more->setWordWrap(true);
    text->addWidget(more);
    row->addLayout(text, 1);
    return w;
}

QWidget* scrolling(QWidget* content) {
    auto* area = new QScrollArea();
    style::transparentScrollArea(area, Qt::Vertical);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

QVBoxLayout* tabColumn(QWidget* content) {
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(6);
    return column;
}

// The value of a status field as text; a missing or null field is unknown.
QString fieldText(const QJsonObject& record, const char* key) {
    const QJsonValue value = record.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return QCoreApplication::translate("vesk::GestureHelpDialog", "Unknown");
    if (value.isString())
        return value.toString();
    // A number as the device wrote it: a serial number of eight digits is no 1.23457e+07.
    return jsonText(value);
}

} // namespace

GestureHelpDialog::GestureHelpDialog(DeviceInfoRoute inputs, QWidget* parent)
    : QDialog(parent), in_(std::move(inputs)), tabs_(new QTabWidget()) {
    setWindowTitle(tr("Help"));
    setModal(true);
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // As large as it is meant to be, but never larger than the window under it.
    const QSize room = parent ? parent->window()->size() - QSize(24, 24) : preferredSize;
    resize(preferredSize.boundedTo(room));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    tabs_->setDocumentMode(true);
    tabs_->setAccessibleName(tr("Help"));
    tabs_->tabBar()->setExpanding(true);
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { color: #9E9E9E; background: transparent;"
                                        " padding: 10px; border: none; font-weight: bold; }"
                                        "QTabBar::tab:selected { color: white;"
                                        " border-bottom: 2px solid %1; }"
                                        "QTabWidget::pane { border: none; }")
                             .arg(AppColors::ch1Color().name()));
    tabs_->addTab(scrolling(buildGesturesTab()), tr("Controls"));
    tabs_->addTab(scrolling(buildIconGuideTab()), tr("Legend"));
    tabs_->addTab(scrolling(buildDeviceInfoTab()), tr("Info"));
    layout->addWidget(tabs_);
    // A page is a stop of Tab of its own, named as its tab: the arrows and Page Up/Down scroll it,
    // so the key list below the gestures is in reach without a pointer.
    for (int i = 0; i < tabs_->count(); ++i) {
        tabs_->widget(i)->setFocusPolicy(Qt::StrongFocus);
        tabs_->widget(i)->setAccessibleName(tabs_->tabText(i));
    }
    // The tabs scroll only up and down: a row that a translation made wider than the dialog
    // (the information tab's buttons in German) widens the dialog, as far as the window allows.
    int needed = 0;
    for (int i = 0; i < tabs_->count(); ++i)
        if (auto* area = qobject_cast<QScrollArea*>(tabs_->widget(i)))
            needed = std::max(needed, area->widget()->minimumSizeHint().width() +
                                          area->verticalScrollBar()->sizeHint().width());
    needed += layout->contentsMargins().left() + layout->contentsMargins().right();
    if (needed > width())
        resize(QSize(needed, height()).boundedTo(room.expandedTo(size())));
    qApp->installEventFilter(this);
}

GestureHelpDialog::~GestureHelpDialog() {
    qApp->removeEventFilter(this);
}

void GestureHelpDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 0x26), 1));
    p.setBrush(AppColors::backgroundColor());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

bool GestureHelpDialog::eventFilter(QObject* watched, QEvent* event) {
    // A click outside the dialog dismisses it.
    if (event->type() == QEvent::MouseButtonPress && isVisible() && watched->isWidgetType()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!frameGeometry().contains(press->globalPosition().toPoint())) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GestureHelpDialog::closeThen(const std::function<void()>& action) {
    accept();
    if (action)
        action();
}

QWidget* GestureHelpDialog::buildGesturesTab() {
    auto* content = new QWidget();
    auto* column = tabColumn(content);
    auto icon = [](const QString& name) {
        return style::iconLabel(name, 22, AppColors::ch1Color());
    };
    auto rule = [&] {
        column->addWidget(style::rule(Qt::Horizontal, QColor(255, 255, 255, 0x26)));
    };
    column->addWidget(
        sectionHeader(tr("Trigger Mode (T)"), mockButton(AppColors::triggerLineColor(),
                                                         QStringLiteral("gps_fixed"), {}, 24)));
    column->addWidget(helpItem(icon(QStringLiteral("touch_app")), tr("Select trigger point"),
                               tr("Tap the desired trigger point on the waveform.")));
    column->addWidget(helpItem(icon(QStringLiteral("touch_app")), tr("Move trigger point"),
                               tr("Drag the trigger point to move horizontally.")));
    rule();
    column->addWidget(
        sectionHeader(tr("Offset Mode (Pos)"),
                      mockButton(AppColors::ch1Color(), QStringLiteral("open_with"), {}, 24)));
    column->addWidget(helpItem(icon(QStringLiteral("height")), tr("Drag Graph"),
                               tr("Move trace up/down (Offset).")));
    column->addWidget(
        helpItem(icon(QStringLiteral("mouse")), tr("Double Tap"), tr("Reset offset to zero.")));
    rule();
    column->addWidget(
        sectionHeader(tr("Scale Mode (Scale)"),
                      mockButton(AppColors::ch1Color(), QStringLiteral("straighten"), {}, 24)));
    column->addWidget(helpItem(icon(QStringLiteral("pinch")),
                               tr("Tap Upper/Lower Half of the Graph"),
                               tr("Zoom Voltage (V/div).")));
    column->addWidget(helpItem(icon(QStringLiteral("pinch")),
                               tr("Tap Left/Right Half of the Graph"), tr("Zoom Time (s/div).")));
    rule();
    column->addWidget(sectionHeader(tr("Reference Traces (R1, R2)"), nullptr));
    column->addWidget(
        helpItem(icon(QStringLiteral("mouse")), tr("Right-Click the Graph"),
                 tr("Keep the held trace (stopped, or after a single shot) as R1 or R2, load "
                    "a reference from a CSV file (time in seconds, then volts), show, hide or "
                    "clear it. References are drawn dimmed under the live traces and kept "
                    "for the next start. XY and spectrum ignore references.")));
    rule();
    column->addWidget(sectionHeader(tr("Keyboard"), nullptr));
    auto* keys = new QGridLayout();
    keys->setHorizontalSpacing(16);
    keys->setVerticalSpacing(4);
    int row = 0;
    for (const ShortcutRow& shortcut : in_.shortcuts) {
        keys->addWidget(style::label(QKeySequence(shortcut.keys).toString(QKeySequence::NativeText),
                                     {13, true, Qt::white}),
                        row, 0);
        keys->addWidget(style::label(shortcut.what, {12, false, muted}), row, 1);
        ++row;
    }
    keys->setColumnStretch(1, 1);
    column->addLayout(keys);
    column->addStretch(1);
    return content;
}

QWidget* GestureHelpDialog::buildIconGuideTab() {
    auto* content = new QWidget();
    auto* column = tabColumn(content);
    column->addWidget(sectionHeader(tr("Toolbar Icons"), nullptr));
    const QColor ch1 = AppColors::ch1Color();
    const QColor math = AppColors::mathColor();
    auto entry = [&](QWidget* lead, const char* title, const char* explanation) {
        column->addWidget(helpItem(lead, tr(title), tr(explanation)));
    };
    entry(mockButton(grey, QStringLiteral("visibility_off"), {}), QT_TR_NOOP("Hide Controls"),
          QT_TR_NOOP("Toggles the visibility of the control bar."));
    entry(mockButton(ch1, {}, QStringLiteral("T")), QT_TR_NOOP("Trigger Source"),
          QT_TR_NOOP("Switch trigger source (CH1 / CH2). Click to toggle."));
    entry(mockButton(grey, QStringLiteral("arrow_upward"), {}), QT_TR_NOOP("Trigger Slope"),
          QT_TR_NOOP("Toggle trigger edge (Rising / Falling)."));
    auto* modes = new QWidget();
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(4);
    modeRow->addWidget(mockButton(AppColors::triggerLineColor(), QStringLiteral("gps_fixed"), {}));
    modeRow->addWidget(mockButton(grey, QStringLiteral("open_with"), {}));
    modeRow->addWidget(mockButton(grey, QStringLiteral("straighten"), {}));
    entry(modes, QT_TR_NOOP("Touch Mode"),
          QT_TR_NOOP("Select active gesture mode: Trigger (T), Offset (Pos), or Scale."));
    entry(
        mockButton(green, QStringLiteral("play_arrow"), {}), QT_TR_NOOP("Run / Stop"),
        QT_TR_NOOP(
            "Pause or resume data acquisition. In stop mode, press and hold this button to export "
            "data as CSV."));
    entry(mockButton(grey, {}, QStringLiteral("1/2")), QT_TR_NOOP("Sampling Mode"),
          QT_TR_NOOP("Toggle Channel View: Ch1 & Ch2, Ch1 Only, Ch2 Only."));
    entry(mockButton(deepPurple, {}, QStringLiteral("V")), QT_TR_NOOP("Multimeter"),
          QT_TR_NOOP("Toggle multimeter mode/trend line acquisition mode."));
    entry(mockButton(ch1, {}, QStringLiteral("M1")), QT_TR_NOOP("Measurements"),
          QT_TR_NOOP("Toggle cursor measurements for CH1/CH2."));
    entry(mockButton(math, {}, QString(QChar(0x2206))), QT_TR_NOOP("Math"),
          QT_TR_NOOP("Toggle Math trace (Diff, Multiply)."));
    entry(mockButton(math, {}, QStringLiteral("XY")), QT_TR_NOOP("Advanced Mode (XY / FFT)"),
          QT_TR_NOOP("Cycle through Advanced modes: Off, XY mode (plots CH1 vs CH2), and FFT mode "
                     "(frequency "
                     "spectrum analysis)."));
    entry(mockButton(green, {}, QStringLiteral("GEN")), QT_TR_NOOP("Signal Generator"),
          QT_TR_NOOP("Show/Hide Signal Generator controls."));
    column->addStretch(1);
    return content;
}

QWidget* GestureHelpDialog::buildDeviceInfoTab() {
    auto* content = new QWidget();
    auto* column = tabColumn(content);
    if (!in_.deviceStatus) {
        column->addStretch(1);
        auto* none = style::label(tr("No Device Information Available"), {14, false, muted});
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
        column->addStretch(1);
        return content;
    }
    // The icon with rounded corners; a click opens the maker's web site.
    auto* icon = new QToolButton();
    QPixmap source(QStringLiteral(":/assets/icon/app_icon.png"));
    QPixmap rounded(80, 80);
    rounded.fill(Qt::transparent);
    {
        QPainter p(&rounded);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, 80, 80), 16, 16);
        p.setClipPath(clip);
        p.drawPixmap(QRect(0, 0, 80, 80), source);
    }
    icon->setIcon(QIcon(rounded));
    icon->setIconSize(QSize(80, 80));
    icon->setAutoRaise(true);
    icon->setCursor(Qt::PointingHandCursor);
    icon->setToolTip(MakerLinks::webSite().toString());
    icon->setAccessibleName(tr("Maker's web site"));
    icon->setAccessibleDescription(MakerLinks::webSite().toString());
    connect(icon, &QToolButton::clicked, this, [] { openWebPage(MakerLinks::webSite()); });
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* name =
        style::label(tr("%1 by %2").arg(QStringLiteral("Vesk Scope"), QStringLiteral("Quorvel")),
                     {15, true, Qt::white});
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    if (in_.appVersion) {
        auto* version = style::label(tr("Version: %1").arg(*in_.appVersion), {12, false, muted});
        version->setAlignment(Qt::AlignCenter);
        column->addWidget(version);
    }
    column->addSpacing(8);
    auto infoRow = [&](const QString& label, const QString& value) {
        auto* row = new QHBoxLayout();
        row->addWidget(style::label(label, {13, false, muted}), 1);
        auto* shown = style::label(value, {13, true, Qt::white});
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(shown);
        column->addLayout(row);
    };
    infoRow(tr("Device Serial Number"), fieldText(*in_.deviceStatus, "serial_number"));
    infoRow(tr("Device Firmware Version"), fieldText(*in_.deviceStatus, "firmware_version"));
    column->addWidget(style::rule(Qt::Horizontal, QColor(255, 255, 255, 0x26)));

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(4);
    auto button = [&](const QString& text, const QString& iconName, const QColor& color,
                      std::function<void()> action) {
        auto* b = new QToolButton();
        b->setText(text);
        b->setIcon(QIcon(IconFont::pixmap(iconName, 18, color)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        style::textButton(b, color, 13, QColor(255, 255, 255, 0x14));
        connect(b, &QToolButton::clicked, this, std::move(action));
        buttons->addWidget(b);
    };
    const QColor accent = AppColors::ch1Color();
    button(tr("Settings"), QStringLiteral("settings"), accent,
           [this] { closeThen(in_.onOpenSettings); });
    button(tr("Recalibrate"), QStringLiteral("tune"), accent,
           [this] { closeThen(in_.onRecalibrate); });
    button(tr("Privacy"), QStringLiteral("privacy_tip"), accent, [this] {
        if (in_.onPrivacyPolicy)
            in_.onPrivacyPolicy();
    });
    button(tr("Disconnect"), QStringLiteral("link_off"), red,
           [this] { closeThen(in_.onDisconnect); });
    auto* centred = new QHBoxLayout();
    centred->addStretch(1);
    centred->addLayout(buttons);
    centred->addStretch(1);
    column->addLayout(centred);
    column->addStretch(1);
    return content;
}

} // namespace vesk
