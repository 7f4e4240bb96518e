// Assignments and the class at a glance for JavaScript: the server's answers read leniently, what
// the practice screen lists, a due time in words, the heat map, and the bounds the texts state.
#include <emscripten/bind.h>

#include "js_value.h"
#include "pimlow/assignments.h"
#include "pimlow/class_heat_map.h"
#include "pimlow/class_roster.h"

namespace pimlow::js {
namespace {

// Reads a JavaScript number as whole milliseconds. The cast drops any fraction toward zero, so
// 1500.9 becomes 1500 and -2.5 becomes -2. A non-number throws through requireNumber, under the
// name given in what.
long long requireMs(const val& v, std::string_view what) {
    return static_cast<long long>(requireNumber(v, what));
}

val classAssignmentsViewJs(val body, val nowMs) {
    return wire(classAssignmentsView(toJson(body), requireMs(nowMs, "nowMs")));
}

val studentAssignmentsViewJs(val body, val nowMs, val openBefore) {
    std::vector<long long> ids;
    // Each entry of openBefore is read the same millisecond way, so a fractional id such as 7.6
    // reaches the core as 7. An empty array passes an empty list.
    for (const val& id : fromArray(openBefore, "openBefore")) ids.push_back(requireMs(id, "openBefore"));
    return wire(studentAssignmentsView(toJson(body), requireMs(nowMs, "nowMs"), ids));
}

val dueInWordsJs(val dueMs, val nowMs, val dueOffsetMinutes, val nowOffsetMinutes) {
    // Each instant has its own offset in minutes, read as an integer. They reach dueInWords in the
    // order: due, now, due offset, now offset.
    return wire(dueInWords(requireMs(dueMs, "dueMs"), requireMs(nowMs, "nowMs"),
                           requireInteger(dueOffsetMinutes, "dueOffsetMinutes"),
                           requireInteger(nowOffsetMinutes, "nowOffsetMinutes")));
}

val classHeatMapJs(val body) {
    return wire(classHeatMap(toJson(body)));
}

val assignmentLimitsJs() {
    // Built straight from the constants, with no core call. The title limit reuses the class-name
    // limit kClassNameMaxChars.
    return toVal(WireJson{{"maxAssignmentsPerClass", kMaxAssignmentsPerClass},
                          {"maxExercises", kMaxAssignmentExercises},
                          {"maxDueDays", kMaxAssignmentDueDays},
                          {"titleMaxChars", kClassNameMaxChars},
                          {"overdueShownDays", kOverdueShownDays},
                          {"heatMapDays", kHeatMapDays}});
}

}  // namespace
}  // namespace pimlow::js

// Each wrapper is registered under the core's name, without the Js suffix.
EMSCRIPTEN_BINDINGS(pimlow_assignments) {
    using namespace emscripten;
    using namespace pimlow::js;
    function("classAssignmentsView", &classAssignmentsViewJs);
    function("studentAssignmentsView", &studentAssignmentsViewJs);
    function("dueInWords", &dueInWordsJs);
    function("classHeatMap", &classHeatMapJs);
    function("assignmentLimits", &assignmentLimitsJs);
}
