/*
 * Shows the Wi-Fi state of one device as a stack of five pages, of which the state object picks
 * the current one. The pages are built once in the constructor; the first show starts the status
 * request, and each changed signal then runs rebuild(), which selects the page, fills the texts
 * and fits the dialog's size. Input goes the other way: the fields write into the state as they
 * are edited, and the buttons call its submit methods.
 */
#include "connection/ui/wifi_setup_dialog.h"

#include "common/ui/busy_indicator.h"
#include "common/ui/icon_font.h"
#include "common/ui/style_kit.h"
#include "connection/wifi_setup_dialog_state.h"
#include "settings/app_colors.h"
#include "shell/presenter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vesk {

namespace {

const QColor textColor(0x21, 0x21, 0x21);
const QColor mutedText(0x61, 0x61, 0x61);
const QColor red(0xE5, 0x39, 0x35);

QLabel* label(const QString& text, int px, bool bold = false, QColor color = textColor) {
    auto* l = style::label(text, {px, bold, color});
    l->setWordWrap(true);
    return l;
}

QPushButton* textButton(const QString& text) {
    auto* b = new QPushButton(text);
    b->setFlat(true);
    style::textButton(b, AppColors::ch1Color().darker(115));
    return b;
}

// Makes a button with a hidden spinner centred inside it and hands the spinner back through the
// pointer, which must not be null. The layout makes the spinner a child of the button, so it is
// deleted with it; setBusy() later shows one or the other, caption or spinner.
QPushButton* filledButton(const QString& text, const QColor& color, BusyIndicator** spinner) {
    auto* b = new QPushButton(text);
    b->setMinimumHeight(40);
    style::filledButton(b, color, color.lighter(140), 14);
    auto* layout = new QHBoxLayout(b);
    layout->setContentsMargins(0, 0, 0, 0);
    *spinner = new BusyIndicator(18);
    layout->addWidget(*spinner, 0, Qt::AlignCenter);
    (*spinner)->hide();
    return b;
}

QLineEdit* field(const QString& placeholder) {
    auto* e = new QLineEdit();
    e->setPlaceholderText(placeholder);
    e->setMinimumHeight(38);
    style::field(e, {Qt::white, textColor, QColor(0xBD, 0xBD, 0xBD), AppColors::ch1Color()}, 14);
    return e;
}

QVBoxLayout* page(QWidget* w) {
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return layout;
}

// Button texts are shown as they are: "&" is not a shortcut marker here.
QString literal(QString text) {
    // "Forget Wi-Fi & Reset" becomes "Forget Wi-Fi && Reset", which the button draws with a single
    // "&". The parameter is a copy because replace() changes the string in place.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void setBusy(QPushButton* button, BusyIndicator* spinner, const QString& text, bool busy) {
    button->setEnabled(!busy);
    button->setText(busy ? QString() : literal(text));
    spinner->setVisible(busy);
}

} // namespace

WifiSetupDialog::WifiSetupDialog(const QString& address, Presenter& presenter, QWidget* parent)
    : QDialog(parent), state_(new WifiSetupDialogState(address, presenter, this)) {
    setWindowTitle(tr("Wi-Fi Setup"));
    setModal(true);
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame();
    card_ = card;
    // The name ties the style sheet to this frame alone. QLabel derives from QFrame, so a plain
    // QFrame selector would also give each label in the card a white, rounded background.
    card->setObjectName(QStringLiteral("wifiCard"));
    card->setFixedWidth(panelWidth);
    card->setStyleSheet(
        QStringLiteral("QFrame#wifiCard { background: white; border-radius: 16px; }"));
    outer->addWidget(card);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 20, 20, 14);
    views_ = new QStackedWidget();
    cardLayout->addWidget(views_);
    // The order is a contract: rebuild() uses the numeric value of the state's View as the page
    // index, so a page added or moved here needs the same change in that enum.
    views_->addWidget(buildLoading());
    views_->addWidget(buildError());
    views_->addWidget(buildSetup());
    views_->addWidget(buildStatus(true));
    views_->addWidget(buildStatus(false));

    // The state's finished signal accepts the dialog, and accepting or rejecting it, Escape
    // included, emits QDialog::finished, which closes the state. The destructor covers a dialog
    // deleted without that, so close() must bear being called twice.
    connect(state_, &WifiSetupDialogState::changed, this, &WifiSetupDialog::rebuild);
    connect(state_, &WifiSetupDialogState::finished, this, &QDialog::accept);
    connect(this, &QDialog::finished, state_, &WifiSetupDialogState::close);
    // Only possible once all pages exist, since it writes to the labels and buttons of each
    // without testing the pointers.
    rebuild();
}

WifiSetupDialog::~WifiSetupDialog() {
    state_->close();
}

void WifiSetupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once, for instance after being hidden; the flag keeps the
    // request to the first time.
    if (!started_) {
        started_ = true;
        state_->fetchDeviceWifiStatus();
    }
}

void WifiSetupDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Without a compositor a translucent window shows black corners; the mask rounds them.
    QPainterPath path;
    // The radius has to match the card's border-radius of 16, or the mask cuts into the card or
    // leaves its corners uncovered. It is made anew at each resize, as the height follows the
    // page.
    path.addRoundedRect(QRectF(rect()), 16, 16);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

QWidget* WifiSetupDialog::buildLoading() {
    auto* w = new QWidget();
    w->setFixedHeight(200);
    auto* layout = page(w);
    auto* spinner = new BusyIndicator(36);
    spinner->setColor(AppColors::ch1Color());
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return w;
}

QWidget* WifiSetupDialog::buildError() {
    auto* w = new QWidget();
    auto* layout = page(w);
    auto* icon = style::iconLabel(QStringLiteral("error"), 44, red);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    errorText_ = label({}, 14, false, textColor);
    errorText_->setAlignment(Qt::AlignCenter);
    layout->addWidget(errorText_);
    layout->addWidget(style::rule(Qt::Horizontal, QColor(0xE0, 0xE0, 0xE0)));
    layout->addWidget(label(tr("Debug Fallbacks for Review/Testing:"), 12, true, mutedText));
    // QT_TR_NOOP only marks the texts for the translation tools; the lookup happens in tr() when
    // the button is made. The button at index 0 asks for case 1, the last one for case 3.
    const char* cases[] = {QT_TR_NOOP("Load Wi-Fi Setup UI (Case 1)"),
                           QT_TR_NOOP("Load Status UI (Case 2)"),
                           QT_TR_NOOP("Load Not Connected UI (Case 3)")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(tr(cases[i]));
        style::greyButton(b);
        connect(b, &QPushButton::clicked, this, [this, i] { state_->loadMockCase(i + 1); });
        layout->addWidget(b);
    }
    auto* cancel = textButton(tr("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    return w;
}

QWidget* WifiSetupDialog::buildSetup() {
    auto* w = new QWidget();
    auto* layout = page(w);
    layout->addWidget(label(tr("vesk_scope Wi-Fi Setup"), 18, true));
    layout->addWidget(label(tr("Wi-Fi Network (SSID)"), 12, false, mutedText));
    ssid_ = field(tr("Wi-Fi Network (SSID)"));
    // One way only: the state follows the field, but a new value set in the state would not appear
    // here. submitWifiSetup() can therefore do without arguments.
    connect(ssid_, &QLineEdit::textChanged, this,
            [this](const QString& t) { state_->ssidText = t; });
    layout->addWidget(ssid_);
    layout->addWidget(label(tr("Password"), 12, false, mutedText));
    password_ = field(tr("Password"));
    password_->setEchoMode(QLineEdit::Password);
    // The echo mode only masks what is drawn. The hints ask an on-screen keyboard not to predict,
    // capitalise or remember what is typed.
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText |
                                   Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
    connect(password_, &QLineEdit::textChanged, this,
            [this](const QString& t) { state_->passwordText = t; });
    layout->addWidget(password_);
    save_ = filledButton(tr("Save and Reboot"), AppColors::ch1Color(), &saveSpinner_);
    connect(save_, &QPushButton::clicked, this, [this] { state_->submitWifiSetup(); });
    layout->addSpacing(4);
    layout->addWidget(save_);
    auto* close = textButton(tr("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    return w;
}

// Each status page gets its own button and spinner, since a widget can sit in only one parent.
QPushButton* WifiSetupDialog::resetButton(BusyIndicator** spinner) {
    auto* b = filledButton(tr("Forget Wi-Fi & Reset"), red, spinner);
    connect(b, &QPushButton::clicked, this, [this] { state_->submitReset(); });
    return b;
}

// Each call sets only the members of its own variant, so the constructor has to make both before
// the first rebuild().
QWidget* WifiSetupDialog::buildStatus(bool connected) {
    auto* w = new QWidget();
    auto* layout = page(w);
    if (connected) {
        layout->addWidget(label(tr("Wifi Client Mode Status: Connected"), 17, true));
        connectedNetwork_ = label({}, 14);
        connectedIp_ = label({}, 14);
        layout->addWidget(connectedNetwork_);
        layout->addWidget(connectedIp_);
        resetConnected_ = resetButton(&resetConnectedSpinner_);
        layout->addSpacing(4);
        layout->addWidget(resetConnected_);
    } else {
        layout->addWidget(label(tr("Status: Not Connected"), 17, true, red));
        waitingNetwork_ = label({}, 14);
        layout->addWidget(waitingNetwork_);
        layout->addWidget(label(tr("The board is still attempting to connect. Check "
                                   "your router and try refreshing this page."),
                                13, false, mutedText));
        resetWaiting_ = resetButton(&resetWaitingSpinner_);
        layout->addSpacing(4);
        layout->addWidget(resetWaiting_);
    }
    auto* close = textButton(tr("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    return w;
}

void WifiSetupDialog::rebuild() {
    using View = WifiSetupDialogState::View;
    const View view = state_->view();
    views_->setCurrentIndex(static_cast<int>(view));
    // The stacked widget takes the size of its largest page; size to the shown one instead.
    views_->setFixedHeight(views_->currentWidget()->sizeHint().height());
    // All pages are filled, not just the shown one, so that a switch of view never brings up old
    // text.
    const auto& page = state_->page();
    errorText_->setText(state_->errorMessage().value_or(tr("An error occurred.")));
    connectedNetwork_->setText(tr("Network: %1").arg(page.networkName));
    connectedIp_->setText(tr("Device Wi-Fi IP Address: %1").arg(page.deviceIp));
    waitingNetwork_->setText(tr("Trying to reach: %1").arg(page.networkName));
    const bool busy = state_->isSubmitting();
    setBusy(save_, saveSpinner_, tr("Save and Reboot"), busy);
    setBusy(resetConnected_, resetConnectedSpinner_, tr("Forget Wi-Fi & Reset"), busy);
    setBusy(resetWaiting_, resetWaitingSpinner_, tr("Forget Wi-Fi & Reset"), busy);
    // Grow or shrink with the view, keeping the centre where it was.
    const QPoint centre = geometry().center();
    card_->layout()->activate(); // the card first: it holds the view whose height changed
    layout()->activate();
    setFixedSize(sizeHint()); // also the window system's size hints, so it really shrinks
    // Before the first show there is no move, which leaves QDialog free to place itself over its
    // parent.
    if (isVisible())
        move(centre - rect().center());
}

} // namespace vesk
