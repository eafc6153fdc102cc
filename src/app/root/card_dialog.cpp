#include "root/card_dialog.h"

#include "common/ui/busy_indicator.h"
#include "common/ui/card_panel.h"
#include "common/ui/style_kit.h"
#include "settings/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace {
const QColor outline(255, 255, 255, 0x26);
const QColor bodyText(255, 255, 255, 0xCC);
} // namespace

CardDialog::CardDialog(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardPanel(AppColors::backgroundColor(), outline, 16);
    card->setFixedWidth(cardWidth);
    outer->addWidget(card);
    column_ = new QVBoxLayout(card);
    column_->setContentsMargins(24, 20, 24, 16);
    column_->setSpacing(12);
    if (!title.isEmpty()) {
        auto* heading = style::label(title, {18, true, Qt::white});
        heading->setWordWrap(true);
        column_->addWidget(heading);
    }
    textRow_ = new QHBoxLayout();
    textRow_->setSpacing(12);
    body_ = style::label(text, {14, false, bodyText});
    body_->setWordWrap(true);
    body_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    textRow_->addWidget(body_, 1);
    column_->addLayout(textRow_);
}

QPushButton* CardDialog::addButton(const QString& text, Button look, int result) {
    if (!buttons_) {
        buttons_ = new QHBoxLayout();
        buttons_->setSpacing(8);
        buttons_->addStretch(1);
        column_->addSpacing(4);
        column_->addLayout(buttons_);
    }
    auto* button = new QPushButton(text);
    const QColor accent = AppColors::ch1Color();
    if (look == Button::quiet) {
        style::textButton(button, accent);
    } else {
        const QColor fill = look == Button::destructive ? style::destructiveColor() : accent;
        style::filledButton(button, fill, fill.darker(160), 14);
        button->setMinimumWidth(96);
        button->setMinimumHeight(36);
    }
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    buttons_->addWidget(button);
    return button;
}

QLineEdit* CardDialog::addField(const QString& initial, int maxChars) {
    auto* field = new QLineEdit();
    field->setMaxLength(maxChars);
    field->setText(initial);
    field->setAccessibleName(windowTitle());
    style::field(field,
                 {QColor(255, 255, 255, 0x1F), Qt::white, QColor(255, 255, 255, 0x4D),
                  AppColors::ch1Color()},
                 14);
    // Under the text, before the buttons (added after it).
    column_->addWidget(field);
    field->setFocus();
    return field;
}

void CardDialog::setText(const QString& text) {
    body_->setText(text);
}

void CardDialog::showBusy() {
    auto* spinner = new BusyIndicator(22);
    spinner->setColor(AppColors::ch1Color());
    textRow_->insertWidget(0, spinner);
}

void CardDialog::reject() {
    if (dismissible_)
        QDialog::reject();
}

} // namespace vesk
