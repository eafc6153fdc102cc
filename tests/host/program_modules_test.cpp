// The modules the program loads on first use (the beep's player, the trend graph) are found beside
// its library, and a missing module or function is a reason, not a crash.

#include "common/module_loader.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ProgramModules, FoundBesideTheLibraryOrAReasonWhyNot) {
    const struct {
        const char* module;
        const char* function;
        bool found;
    } cases[] = {
        {"libvesk_audio.so", "vesk_create_audio_player", true},
        {"libvesk_trend.so", "vesk_create_trend_view", true},
        {"libvesk_trend.so", "vesk_create_nothing", false},
        {"libvesk_missing.so", "vesk_create_trend_view", false},
    };
    for (const auto& c : cases) {
        QString error;
        const QFunctionPointer function =
            resolveModuleFunction(QString::fromLatin1(c.module), c.function, &error);
        EXPECT_EQ(function != nullptr, c.found)
            << c.module << " " << c.function << ": " << error.toStdString();
        EXPECT_EQ(error.isEmpty(), c.found) << c.module << " " << c.function;
    }
}

} // namespace
} // namespace vesk
