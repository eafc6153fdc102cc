#include "connection/ui/connection_screen.h"

#include "common/ui/accessibility.h"

#include "common/ui/busy_indicator.h"
#include "common/ui/clamped_label.h"
#include "common/ui/icon_font.h"
#include "common/ui/style_kit.h"
#include "connection/connection_screen_state.h"
#include "connection/device_memory.h"
#include "connection/ui/device_entry.h"
#include "connection/ui/wifi_setup_dialog.h"
#include "settings/app_colors.h"

#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace vesk {

namespace {

QLabel* textLabel(const QString& text, int pixelSize, bool bold, const QColor& color) {
    return style::label(text, {pixelSize, bold, color});
}

// The panel is the whole screen for the keyboard: Tab past its last control comes back to its
// first (and Shift+Tab the other way round) instead of leaving the focus nowhere to be heard.
class TabRingPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    bool focusNextPrevChild(bool next) override {
        QList<QWidget*> controls;
        for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
            if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus))
                controls << w;
        QWidget* focus = focusWidget();
        if (!controls.isEmpty() && focus == (next ? controls.last() : controls.first())) {
            (next ? controls.first() : controls.last())
                ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return QWidget::focusNextPrevChild(next);
    }
};

} // namespace

ConnectionScreen::ConnectionScreen(const ScreenContext& context, DeviceFactory devices,
                                   QWidget* parent)
    : Screen(context, parent),
      state_(new ConnectionScreenState(context, std::move(devices), this)) {
    style::fillGround(this, AppColors::backgroundColor());

    // The panel lives in a graphics view so that a window smaller than the panel shows all of it,
    // scaled down, instead of cutting it off.
    view_ = new QGraphicsView(this);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setBackgroundBrush(AppColors::backgroundColor());
    view_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                          QPainter::SmoothPixmapTransform);
    auto* scene = new QGraphicsScene(view_);
    view_->setScene(scene);
    panel_ = buildPanel();
    // Before the proxy shows it: a screen reader may ask for the panel as soon as it shows.
    a11y::hostPanel(view_, panel_, tr("Connect to a device"));
    proxy_ = scene->addWidget(panel_);
    view_->viewport()->installEventFilter(this);

    connect(state_, &ConnectionScreenState::changed, this, &ConnectionScreen::rebuild);
    // Enter connects to the typed address; Ctrl+D opens the demo device.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        bindKey(key, [this] { connectTyped(); });
    bindKey(QKeySequence(Qt::CTRL | Qt::Key_D), [this] { state_->enterDemoMode(); });
    rebuild();
    state_->open();
}

ConnectionScreen::~ConnectionScreen() {
    // dispose() closes the state as well, so close() must bear a second call. Closing in the body,
    // instead of leaving it to the child's deletion, means that the widgets and members still
    // exist should closing signal a change.
    state_->close();
}

void ConnectionScreen::dispose() {
    state_->close();
}

QWidget* ConnectionScreen::buildPanel() {
    const QColor accent = AppColors::ch1Color();
    const QColor white(Qt::white);
    const QColor muted(0xFF, 0xFF, 0xFF, 0xB3);

    auto* panel = new TabRingPanel();
    panel->setObjectName(QStringLiteral("connectionPanel"));
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setFixedWidth(panelWidth);
    panel->installEventFilter(this);
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(20);

    // Header: icon, title, Rescan.
    auto* header = new QHBoxLayout();
    auto* icon = new QLabel();
    icon->setPixmap(QPixmap(QStringLiteral(":/assets/icon/app_icon.png"))
                        .scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setFixedSize(60, 60);
    header->addWidget(icon);
    header->addSpacing(12);
    header->addWidget(textLabel(tr("Select Vesk Scope device"), 26, true, white), 1);
    auto* rescan = new QToolButton();
    rescan->setText(QStringLiteral("refresh"));
    rescan->setFont(IconFont::font(28));
    rescan->setToolTip(tr("Rescan"));
    rescan->setAccessibleName(tr("Rescan"));
    rescan->setAutoRaise(true);
    style::iconButton(rescan, accent);
    connect(rescan, &QToolButton::clicked, this, [this] { state_->startDiscovery(); });
    header->addWidget(rescan);
    outer->addLayout(header);

    auto* columns = new QHBoxLayout();
    columns->setSpacing(32);

    // Left: discovered devices.
    auto* left = new QVBoxLayout();
    left->setSpacing(10);
    auto* listTitle = new QHBoxLayout();
    listTitle->addWidget(style::iconLabel(QStringLiteral("radar"), 22, accent));
    listTitle->addWidget(textLabel(tr("Devices (Tap and hold for wifi settings)"), 15, true, white),
                         1);
    left->addLayout(listTitle);
    scanning_ = textLabel(tr("Scanning for devices..."), 14, false, muted);
    scanning_->setMinimumHeight(60);
    scanning_->setAlignment(Qt::AlignCenter);
    left->addWidget(scanning_);
    listArea_ = new QScrollArea();
    style::transparentScrollArea(listArea_, Qt::Vertical);
    listArea_->setWidgetResizable(true);
    listArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    listArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listArea_->setMaximumHeight(280);
    listContent_ = new QWidget();
    listLayout_ = new QVBoxLayout(listContent_);
    listLayout_->setContentsMargins(0, 0, 8, 0);
    listLayout_->setSpacing(8);
    listLayout_->addStretch(1);
    listArea_->setWidget(listContent_);
    left->addWidget(listArea_);
    moreDevices_ = textLabel({}, 13, false, muted);
    moreDevices_->setVisible(false);
    left->addWidget(moreDevices_);
    left->addStretch(1);
    columns->addLayout(left, 3);

    // Right: manual connection and the demo device.
    auto* right = new QVBoxLayout();
    right->setSpacing(12);
    right->addWidget(textLabel(tr("Manual Connection"), 15, true, white));
    address_ = new QLineEdit(state_->addressText());
    address_->setAccessibleName(tr("Device address"));
    address_->setPlaceholderText(tr("Enter IP Address"));
    // An address is at most a host name and a port; a huge paste would only slow the field down.
    address_->setMaxLength(300);
    address_->setMinimumHeight(40);
    style::field(address_,
                 {QColor(255, 255, 255, 0x1F), white, QColor(255, 255, 255, 0x4D), accent}, 15);
    connect(address_, &QLineEdit::textChanged, this,
            [this](const QString& text) { state_->setAddressText(text); });
    // The error line under the field has its room whether or not there is an error, and never
    // more than that: a longer message is cut there (whole in its tooltip), so that Connect and
    // everything below it stay where they are.
    auto* fieldAndError = new QVBoxLayout();
    fieldAndError->setSpacing(6);
    fieldAndError->addWidget(address_);
    error_ = new ClampedLabel(2);
    style::applyText(error_, {13, false, QColor(0xEF, 0x53, 0x50)});
    error_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fieldAndError->addWidget(error_);
    right->addLayout(fieldAndError);

    connect_ = new QPushButton(tr("Connect"));
    connect_->setMinimumHeight(44);
    style::filledButton(connect_, accent, accent.darker(160));
    auto* spinnerLayout = new QHBoxLayout(connect_);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    connectSpinner_ = new BusyIndicator(20);
    spinnerLayout->addWidget(connectSpinner_, 0, Qt::AlignCenter);
    connect(connect_, &QPushButton::clicked, this, &ConnectionScreen::connectTyped);
    right->addWidget(connect_);

    auto* orRow = new QHBoxLayout();
    auto line = [] { return style::rule(Qt::Horizontal, QColor(255, 255, 255, 0x33)); };
    orRow->addWidget(line(), 1);
    orRow->addWidget(textLabel(tr("OR"), 12, true, muted));
    orRow->addWidget(line(), 1);
    right->addLayout(orRow);

    demo_ = new QPushButton(tr("Demo Mode"));
    demo_->setMinimumHeight(44);
    style::outlinedButton(demo_, accent);
    connect(demo_, &QPushButton::clicked, this, [this] { state_->enterDemoMode(); });
    right->addWidget(demo_);
    right->addStretch(1);
    columns->addLayout(right, 2);
    outer->addLayout(columns);
    return panel;
}

void ConnectionScreen::rebuild() {
    const bool busy = state_->isConnecting();
    connect_->setEnabled(!busy);
    connect_->setText(busy ? QString() : tr("Connect"));
    connectSpinner_->setVisible(busy);
    error_->setFullText(state_->errorMessage().value_or(QString()));
    // Laying the whole panel out again only when its size can have changed keeps a flood of
    // announcements cheap: most of them change no more than one entry or the count below.
    if (refreshList()) {
        panel_->adjustSize();
        fitPanel();
    }
}

bool ConnectionScreen::refreshList() {
    const auto devices = state_->sortedDiscoveredServices();
    scanning_->setVisible(devices.empty());
    scanning_->setText(state_->discoveryProblem().value_or(tr("Scanning for devices...")));
    listArea_->setVisible(!devices.empty());
    const bool enabled = !state_->isConnecting();
    // Entries stay with their address: another report of a device updates its entry in place,
    // and only a device new to the list gets a new one (a press in progress survives redraws
    // and ends on the device it started on).
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const auto& device = devices[i];
        const QString address = device.addresses.value(0);
        const bool lastUsed = state_->isLastUsed(device);
        const auto it = std::find_if(entries_.begin() + i, entries_.end(),
                                     [&](const DeviceEntry* e) { return e->address() == address; });
        DeviceEntry* entry = nullptr;
        if (it == entries_.end()) {
            entry = new DeviceEntry(device, lastUsed);
            connect(entry, &QAbstractButton::clicked, this, [this, entry] {
                state_->connectTo(ConnectionScreenState::deviceIdOf(entry->device()),
                                  entry->address());
            });
            connect(entry, &DeviceEntry::longPressed, this,
                    [this, entry] { openWifiSetup(entry->address()); });
            entries_.insert(entries_.begin() + i, entry);
            listLayout_->insertWidget(static_cast<int>(i), entry);
        } else {
            entry = *it;
            entry->setDevice(device, lastUsed);
            if (it != entries_.begin() + i) {
                entries_.erase(it);
                entries_.insert(entries_.begin() + i, entry);
                listLayout_->removeWidget(entry);
                listLayout_->insertWidget(static_cast<int>(i), entry);
            }
        }
        entry->setEnabled(enabled);
    }
    while (entries_.size() > devices.size()) {
        DeviceEntry* gone = entries_.back();
        entries_.pop_back();
        listLayout_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    const int unlisted = state_->unlistedDeviceCount();
    const bool moreShown = unlisted > 0;
    if (moreShown)
        moreDevices_->setText(tr("and %n more", nullptr, unlisted));
    const bool moreChanged = moreDevices_->isVisibleTo(panel_) != moreShown;
    moreDevices_->setVisible(moreShown);

    const int shown = std::min<int>(static_cast<int>(devices.size()), 4);
    const int height = devices.empty() ? -1 : std::min(280, shown * (DeviceEntry::entryHeight + 8));
    if (height > 0)
        listArea_->setFixedHeight(height);
    const bool resized = height != listHeight_ || moreChanged;
    listHeight_ = height;
    return resized;
}

void ConnectionScreen::openWifiSetup(const QString& address) {
    if (state_->isConnecting())
        return;
    // open() returns at once, so the dialog has to delete itself when closed. Its parent is the
    // window and not the panel, which sits inside the scene and is scaled.
    auto* dialog = new WifiSetupDialog(address, context().presenter, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ConnectionScreen::setAddress(const QString& address) {
    address_->setText(address);
}

void ConnectionScreen::connectTyped() {
    if (!state_->isConnecting())
        state_->connectTo(DeviceMemory::extractDeviceId(address_->text()), std::nullopt);
}

void ConnectionScreen::fitPanel() {
    // A resize can arrive before the constructor has set both.
    if (!view_ || !proxy_)
        return;
    // The height at the panel's own width: a wrapped text's size hint assumes a width of its own
    // choosing, so the panel would change height with the text of the error line.
    const QSize natural = panel_->sizeHint().expandedTo(panel_->minimumSizeHint());
    panel_->resize(panelWidth, panel_->hasHeightForWidth() ? panel_->heightForWidth(panelWidth)
                                                           : natural.height());
    const QSizeF area = size();
    // At most 1, so a large window does not blow the panel up. For a 450 by 600 window and a panel
    // 500 high: min(1, 450 / 900, 600 / 500) = 0.5. The inner max() keeps a height of 0 out of the
    // division.
    const qreal scale = std::min(
        {1.0, area.width() / panelWidth, area.height() / std::max<qreal>(1.0, panel_->height())});
    view_->setGeometry(rect());
    // scale() multiplies onto the current transform, so without the reset each call would shrink
    // the panel further.
    view_->resetTransform();
    view_->scale(scale, scale);
    view_->setSceneRect(proxy_->boundingRect());
    view_->centerOn(proxy_);
}

void ConnectionScreen::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    fitPanel();
}

bool ConnectionScreen::eventFilter(QObject* watched, QEvent* event) {
    // A tap outside the address field takes the keyboard focus away from it.
    if (event->type() == QEvent::MouseButtonPress && address_ && address_->hasFocus() &&
        (watched == panel_ || watched == view_->viewport()))
        address_->clearFocus();
    return Screen::eventFilter(watched, event);
}

} // namespace vesk
