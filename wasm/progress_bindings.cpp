// The progress page's rules for JavaScript: its rows and ratings from a results summary, the
// recent list's date text, and the charts' data from the results statistics.
#include <emscripten/bind.h>

#include <nlohmann/json.hpp>

#include "js_value.h"
#include "pimlow/progress.h"
#include "pimlow/progress_stats.h"

namespace pimlow::js {
namespace {

nlohmann::json toJson(const val& v) {
    if (isNone(v)) return nullptr;
    auto parsed = nlohmann::json::parse(val::global("JSON").call<std::string>("stringify", v), nullptr, false);
    return parsed.is_discarded() ? nlohmann::json() : parsed;
}

template <class T, class Convert>
val toArray(const std::vector<T>& items, Convert convert) {
    val array = val::array();
    for (const T& item : items) array.call<void>("push", convert(item));
    return array;
}

val str(std::string_view text) {
    return val(std::string(text));
}

template <class T>
val optionalValue(const std::optional<T>& v) {
    return v ? val(*v) : val::null();
}

val fromLessonRow(const LessonRow& row) {
    val out = val::object();
    out.set("modeTextKey", row.modeTextKey);
    out.set("lesson", optionalValue(row.lesson));
    out.set("linkLevel", optionalValue(row.linkLevel));
    out.set("keyLabel", row.keyLabel);
    out.set("exercises", static_cast<double>(row.exercises));
    out.set("successPercentage", row.successPercentage);
    out.set("avgResponse", row.avgResponse);
    out.set("rating", str(ratingName(row.rating)));
    return out;
}

val fromModeRow(const ModeRow& row) {
    val out = val::object();
    out.set("modeTextKey", row.modeTextKey);
    out.set("exercises", static_cast<double>(row.exercises));
    out.set("successPercentage", row.successPercentage);
    out.set("avgResponse", row.avgResponse);
    out.set("rating", str(ratingName(row.rating)));
    return out;
}

val fromRecentRow(const RecentRow& row) {
    val out = val::object();
    out.set("createdAt", row.createdAt);
    out.set("level", row.level ? val(static_cast<double>(*row.level)) : val::null());
    out.set("note", row.note);
    out.set("key", optionalValue(row.key));
    out.set("mode", optionalValue(row.mode));
    out.set("octaves", optionalValue(row.octaves));
    out.set("outcome", str(outcomeName(row.outcome)));
    return out;
}

val progressViewJs(val summary, val nomenclature) {
    const std::string names = nomenclature.isString() ? nomenclature.as<std::string>() : std::string("latin");
    const ProgressView view = progressView(toJson(summary), names);
    val out = val::object();
    out.set("hasSummary", view.hasSummary);
    out.set("overallRating", str(ratingName(view.overall)));
    out.set("lessons", toArray(view.lessons, fromLessonRow));
    out.set("modes", toArray(view.modes, fromModeRow));
    out.set("recent", toArray(view.recent, fromRecentRow));
    return out;
}

std::string ratingOfJs(val percentage) {
    return std::string(ratingName(ratingOf(requireNumber(percentage, "successPercentage"))));
}

std::string ratingTextKeyJs(val rating) {
    const std::string name = requireString(rating, "rating");
    for (Rating r : {Rating::Mastered, Rating::KeepTraining, Rating::Novice, Rating::NoData}) {
        if (ratingName(r) == name) return std::string(ratingTextKey(r));
    }
    throwTypeError("unknown rating: " + name);
}

std::string formatResponseTimeJs(val milliseconds) {
    return formatResponseTime(isNone(milliseconds) ? std::nullopt
                                                   : std::optional(requireNumber(milliseconds, "milliseconds")));
}

std::string formatMonthDayTimeJs(val month, val day, val hour, val minute) {
    return formatMonthDayTime(requireInteger(month, "month"), requireInteger(day, "day"), requireInteger(hour, "hour"),
                              requireInteger(minute, "minute"));
}

val dailyChartJs(val daily) {
    const DailyChart chart = dailyChart(toJson(daily));
    val out = val::object();
    out.set("visible", chart.visible);
    out.set("firstDay", chart.firstDay);
    out.set("lastDay", chart.lastDay);
    out.set("daySpan", static_cast<double>(chart.daySpan));
    out.set("series", toArray(chart.series, [](const ChartSeries& s) {
                val series = val::object();
                series.set("mode", s.mode);
                series.set("modeTextKey", s.modeTextKey);
                series.set("points", toArray(s.points, [](const ChartPoint& p) {
                               val point = val::object();
                               point.set("day", static_cast<double>(p.day));
                               point.set("successPercentage", p.successPercentage);
                               point.set("exercises", static_cast<double>(p.exercises));
                               return point;
                           }));
                return series;
            }));
    return out;
}

val degreeTableJs(val byDegree) {
    const DegreeTable table = degreeTable(toJson(byDegree));
    val out = val::object();
    out.set("notes", toArray(table.notes, [](const std::string& note) { return val(note); }));
    out.set("rows", toArray(table.rows, [](const DegreeRow& r) {
                val row = val::object();
                row.set("mode", r.mode);
                row.set("modeTextKey", r.modeTextKey);
                row.set("cells", toArray(r.cells, [](const DegreeCell& c) {
                            val cell = val::object();
                            cell.set("note", c.note);
                            cell.set("exercises", static_cast<double>(c.exercises));
                            cell.set("successPercentage", optionalValue(c.successPercentage));
                            cell.set("rating", str(ratingName(c.rating)));
                            return cell;
                        }));
                return row;
            }));
    return out;
}

}  // namespace
}  // namespace pimlow::js

EMSCRIPTEN_BINDINGS(pimlow_progress) {
    using namespace emscripten;
    using namespace pimlow::js;
    function("progressView", &progressViewJs);
    function("ratingOf", &ratingOfJs);
    function("ratingTextKey", &ratingTextKeyJs);
    function("formatResponseTime", &formatResponseTimeJs);
    function("formatMonthDayTime", &formatMonthDayTimeJs);
    function("dailyChart", &dailyChartJs);
    function("degreeTable", &degreeTableJs);
}
