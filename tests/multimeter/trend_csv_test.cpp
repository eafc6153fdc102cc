#include "multimeter/trend_csv.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// An empty trend is the header alone; a reading one channel lacks is null.
TEST(TrendCsv, TheHeaderAloneWhenEmptyAndNullForAMissingValue) {
    const CsvDocument empty = trendCsvDocument({}, {});
    EXPECT_EQ(empty.fileStem, "scope_trace");
    EXPECT_EQ(toCsvText(empty), "Time (s),CH1 (V),CH2 (V)");
    EXPECT_EQ(toCsvText(trendCsvDocument({}, {{0.5, 1.25}})),
              "Time (s),CH1 (V),CH2 (V)\r\n0.5,null,1.25");
}

} // namespace
} // namespace vesk
