// The class at a glance: success per chord type and scale degree across a class's students over the
// last days, as a table whose cells carry a colour band beside their figures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "pimlow/pitch.h"
#include "pimlow/progress_stats.h"

namespace pimlow {

inline constexpr int kHeatMapDays = 30;

// The body of GET "/api/classes/{id}/degrees": {days, byDegree: [{mode, note, exercises, successes}]},
// the counts added up over the class's students.
nlohmann::json classDegreesBody(std::vector<DegreeCount> counts);

// 0 without exercises; else 1 below 50%, 2 below 70% (a novice's), 3 below 85%, 4 below 95%, and
// 5 from 95% (mastered).
int heatBand(std::optional<int> successPercentage);

struct HeatCell {
    std::string note;
    long long exercises = 0;
    std::optional<int> successPercentage;
    int band = 0;

    bool operator==(const HeatCell&) const = default;
};

struct HeatRow {
    std::string mode;
    std::string modeTextKey;
    std::vector<HeatCell> cells;  // Do … HighDo

    bool operator==(const HeatRow&) const = default;
};

struct ClassHeatMap {
    int days = kHeatMapDays;
    std::vector<std::string> notes;  // the column heads
    std::vector<HeatRow> rows;       // chord types with results, in level order

    bool operator==(const ClassHeatMap&) const = default;
};

// That body read as the progress page's degree table reads its counts.
ClassHeatMap classHeatMap(const nlohmann::json& body);

void to_json(WireJson& j, const HeatCell& cell);
void to_json(WireJson& j, const HeatRow& row);
void to_json(WireJson& j, const ClassHeatMap& map);

}  // namespace pimlow
