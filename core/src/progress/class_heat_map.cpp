/*
 * Writes a class's per-degree result counts into a body and reads such a body back into heat-map
 * rows whose cells carry a colour band. classDegreesBody sorts the counts with sortDegreeCounts
 * and states the kHeatMapDays window. classHeatMap lets degreeTable shape the notes, rows and
 * cells, then adds heatBand to each cell.
 */
#include "pimlow/class_heat_map.h"

#include <nlohmann/json.hpp>

#include "records/json_reader.h"
#include "records/wire_json.h"

namespace pimlow {

nlohmann::json classDegreesBody(std::vector<DegreeCount> counts) {
    sortDegreeCounts(counts);
    nlohmann::json byDegree = nlohmann::json::array();
    for (const DegreeCount& c : counts) {
        byDegree.push_back(
            {{"mode", c.mode}, {"note", c.note}, {"exercises", c.exercises}, {"successes", c.successes}});
    }
    return {{"days", kHeatMapDays}, {"byDegree", std::move(byDegree)}};
}

// Band 0 means no results. Otherwise bands 1 to 5 split at 50, 70, 85 and 95 percent, and each
// bound goes to the higher band: 84 gives 3, 85 gives 4, 95 gives 5.
int heatBand(std::optional<int> successPercentage) {
    if (!successPercentage) return 0;
    if (*successPercentage < 50) return 1;
    if (*successPercentage < 70) return 2;
    if (*successPercentage < 85) return 3;
    if (*successPercentage < 95) return 4;
    return 5;
}

ClassHeatMap classHeatMap(const nlohmann::json& body) {
    ClassHeatMap map;
    // Days are read within 1..kStatsDays; with no value the window is kHeatMapDays.
    map.days = static_cast<int>(detail::integerMember(body, "days", 1, kStatsDays).value_or(kHeatMapDays));
    const DegreeTable table = degreeTable(detail::listMember(body, "byDegree"));
    map.notes = table.notes;
    for (const DegreeRow& row : table.rows) {
        HeatRow heat{row.mode, row.modeTextKey, {}};
        for (const DegreeCell& cell : row.cells) {
            heat.cells.push_back({cell.note, cell.exercises, cell.successPercentage, heatBand(cell.successPercentage)});
        }
        map.rows.push_back(std::move(heat));
    }
    return map;
}

void to_json(WireJson& j, const HeatCell& cell) {
    j = WireJson{{"note", cell.note},
                 {"exercises", cell.exercises},
                 {"successPercentage", detail::orNull(cell.successPercentage)},
                 {"band", cell.band}};
}

void to_json(WireJson& j, const HeatRow& row) {
    j = WireJson{{"mode", row.mode}, {"modeTextKey", row.modeTextKey}, {"cells", row.cells}};
}

void to_json(WireJson& j, const ClassHeatMap& map) {
    j = WireJson{{"days", map.days}, {"notes", map.notes}, {"rows", map.rows}};
}

}  // namespace pimlow
