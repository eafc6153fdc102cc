#include "common/ui/card_panel.h"
#include "common/ui/style_kit.h"
#include "root/velk_scope_app.h"
#include "settings/theme_manager.h"
#include "shell/presenter.h"

#include "await.h"
#include "fake_services.h"
#include "manual_clock.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace vesk {
namespace {

class PresenterDialogsTest : public ::testing::Test {
protected:
    test::ManualScheduler clock;
    test::FakeServices services;
    VelkScopeApp root;
    Presenter& presenter = root.presenter();

    void SetUp() override {
        root.resize(1280, 800);
        root.show();
    }

    // The dialog the presenter shows, if one is open.
    QDialog* shown() const {
        for (auto* dialog : root.findChildren<QDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    static QPushButton* button(const QDialog& dialog, const QString& text) {
        for (auto* b : dialog.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // CardPanel has no meta-object of its own, so findChild would take any widget for it.
    static bool onCard(const QDialog& dialog) {
        const auto children = dialog.findChildren<QWidget*>();
        return std::any_of(children.begin(), children.end(),
                           [](QWidget* w) { return dynamic_cast<CardPanel*>(w) != nullptr; });
    }
    static QStringList texts(const QDialog& dialog) {
        QStringList out;
        for (auto* l : dialog.findChildren<QLabel*>())
            out << l->text();
        return out;
    }
    // What a button paints a few pixels in from its left end (its fill, away from its text).
    static QColor fillOf(QPushButton* b) {
        return b->grab().toImage().pixelColor(6, b->height() / 2);
    }
};

// Questions and messages are the program's cards: the title and text on the card, the confirming
// button filled with the accent colour, or red when it destroys something (then Enter cancels).
TEST_F(PresenterDialogsTest, QuestionsAndMessagesAreCardsWithTheProgramsButtons) {
    const QColor accent = ThemeManager::instance().ch1Color();
    const struct {
        ConfirmStyle style;
        QColor fill;
        bool enterConfirms;
    } questions[] = {{ConfirmStyle::normal, accent, true},
                     {ConfirmStyle::destructive, style::destructiveColor(), false}};
    for (const auto& q : questions) {
        auto asking = presenter.confirm("Delete song?", "It cannot be brought back.", "Delete",
                                        "Cancel", q.style);
        QDialog* dialog = shown();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(onCard(*dialog));
        EXPECT_TRUE(texts(*dialog).contains("Delete song?"));
        EXPECT_TRUE(texts(*dialog).contains("It cannot be brought back."));
        QPushButton* yes = button(*dialog, "Delete");
        QPushButton* no = button(*dialog, "Cancel");
        ASSERT_TRUE(yes && no);
        EXPECT_TRUE(yes->icon().isNull());
        EXPECT_EQ(fillOf(yes).rgb(), q.fill.rgb());
        QTest::keyClick(dialog, Qt::Key_Return);
        EXPECT_EQ(test::await(std::move(asking)), q.enterConfirms);
    }
    // A click on the confirming button confirms; Esc cancels.
    auto clicked = presenter.confirm("Recalibrate ADC?", "Continue?", "Recalibrate", "Cancel");
    QTest::mouseClick(button(*shown(), "Recalibrate"), Qt::LeftButton);
    EXPECT_TRUE(test::await(std::move(clicked)));
    auto escaped = presenter.confirm("Recalibrate ADC?", "Continue?", "Recalibrate", "Cancel");
    QTest::keyClick(shown(), Qt::Key_Escape);
    EXPECT_FALSE(test::await(std::move(escaped)));

    auto message = presenter.showMessage("Recalibration unavailable", "Update the firmware.");
    QDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(onCard(*dialog));
    QPushButton* ok = button(*dialog, "OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->icon().isNull());
    EXPECT_EQ(fillOf(ok).rgb(), accent.rgb());
    QTest::mouseClick(ok, Qt::LeftButton);
    test::await(std::move(message));
    EXPECT_EQ(shown(), nullptr);
}

// A line to type is a card too: the field holds what was there, has the focus and bounds the
// length; Enter takes what was typed, Esc keeps nothing.
TEST_F(PresenterDialogsTest, ALineToTypeStartsFromWhatWasThereAndEnterTakesIt) {
    auto asking =
        presenter.askText("Session note", "What is measured.", "Filter", 12, "Keep", "Cancel");
    QDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(onCard(*dialog));
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Filter");
    EXPECT_EQ(field->accessibleName(), "Session note");
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, " at 1 kHz, second try");
    EXPECT_EQ(field->text(), "Filter at 1 ") << "at most 12 characters";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(test::await(std::move(asking)), std::optional<QString>("Filter at 1 "));

    auto escaped = presenter.askText("Session note", "", "Filter", 12, "Keep", "Cancel");
    QTest::keyClicks(shown()->findChild<QLineEdit*>(), "s");
    QTest::keyClick(shown()->findChild<QLineEdit*>(), Qt::Key_Escape);
    EXPECT_EQ(test::await(std::move(escaped)), std::nullopt);
    EXPECT_EQ(shown(), nullptr);
}

// The progress of a calibration stays until the flow closes it: Esc and a request to close the
// dialog leave it open.
TEST_F(PresenterDialogsTest, TheProgressCannotBeDismissed) {
    presenter.showProgress("Calibrating...");
    QDialog* progress = shown();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(onCard(*progress));
    EXPECT_TRUE(texts(*progress).contains("Calibrating..."));
    QTest::keyClick(progress, Qt::Key_Escape);
    EXPECT_TRUE(progress->isVisible());
    progress->close();
    EXPECT_TRUE(progress->isVisible());
    presenter.closeProgress();
    EXPECT_EQ(shown(), nullptr);
}

} // namespace
} // namespace vesk
