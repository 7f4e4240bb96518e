/*
 * Checks the five success bands and the class degree map built from the server's body.
 */
#include "pimlow/class_heat_map.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace pimlow {
namespace {

using nlohmann::json;

// With no exercises the band is 0. Otherwise 0 to 49 is band 1, 50 to 69 is 2, 70 to 84 is 3, 85
// to 94 is 4, and 95 to 100 is 5.
TEST(HeatBand, FiveStepsFromNoviceToMasteredAndNoneWithoutExercises) {
    const std::pair<std::optional<int>, int> cases[] = {{std::nullopt, 0}, {0, 1},  {49, 1}, {50, 2}, {69, 2}, {70, 3},
                                                        {84, 3},           {85, 4}, {94, 4}, {95, 5}, {100, 5}};
    for (const auto& [percentage, band] : cases) {
        SCOPED_TRACE(percentage.value_or(-1));
        EXPECT_EQ(heatBand(percentage), band);
    }
}

TEST(ClassHeatMap, TheClassCountsAsTheDegreeTableReadsThem) {
    const json body = classDegreesBody({{"minor", "Mi", 10, 4}, {"major", "Sol", 20, 19}, {"major", "Do", 4, 4}});
    EXPECT_EQ(body, json::parse(R"({"days": 30, "byDegree": [
      {"mode": "major", "note": "Do", "exercises": 4, "successes": 4},
      {"mode": "major", "note": "Sol", "exercises": 20, "successes": 19},
      {"mode": "minor", "note": "Mi", "exercises": 10, "successes": 4}]})"));
    // There is one row per mode present and one cell for each of the 8 notes. A note with no
    // exercises has no percentage and band 0, and Mi at 4 of 10 is 40, band 1.
    const ClassHeatMap map = classHeatMap(body);
    EXPECT_EQ(map.days, 30);
    EXPECT_EQ(map.notes, (std::vector<std::string>{"Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "HighDo"}));
    ASSERT_EQ(map.rows.size(), 2u);
    EXPECT_EQ(map.rows[0].modeTextKey, "chordModeMajor");
    EXPECT_EQ(map.rows[0].cells[0], (HeatCell{"Do", 4, 100, 5}));
    EXPECT_EQ(map.rows[0].cells[1], (HeatCell{"Re", 0, std::nullopt, 0}));
    EXPECT_EQ(map.rows[1].cells[2], (HeatCell{"Mi", 10, 40, 1}));
    // A missing or zero "days" reads as 30, and a byDegree that is not an array gives no rows.
    EXPECT_EQ(classHeatMap(json::object()), (ClassHeatMap{30, map.notes, {}}));
    EXPECT_EQ(classHeatMap({{"days", 0}, {"byDegree", "x"}}).days, 30);
}

}  // namespace
}  // namespace pimlow
