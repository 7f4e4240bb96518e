// The progress page's rules for JavaScript: its rows and ratings from a results summary, and the
// charts' data from the results statistics, the melodies' card among them.
#include <emscripten/bind.h>

#include "core_values.h"
#include "js_value.h"
#include "pimlow/melody_stats.h"
#include "pimlow/progress.h"
#include "pimlow/progress_stats.h"

namespace pimlow::js {
namespace {

constexpr std::array<Rating, 4> kAllRatings{Rating::Mastered, Rating::KeepTraining, Rating::Novice, Rating::NoData};

// The page gives the account's nomenclature, or nothing while none is held.
val progressViewJs(val summary, val nomenclature) {
    const Nomenclature names = nomenclature.isString() ? toNomenclature(nomenclature) : Nomenclature::Latin;
    return wire(progressView(readResultsSummary(toJson(summary)), names));
}
val ratingOfJs(val percentage) {
    return wire(ratingOf(requireNumber(percentage, "successPercentage")));
}
std::string ratingTextKeyJs(val rating) {
    return std::string(ratingTextKey(requireIdentifier(rating, "rating", kAllRatings, ratingName)));
}
std::string modeTextKeyJs(val mode) {
    return std::string(modeTextKey(mode.isString() ? mode.as<std::string>() : std::string()));
}
val dailyChartJs(val daily) {
    return wire(dailyChart(toJson(daily)));
}
val degreeTableJs(val byDegree) {
    return wire(degreeTable(toJson(byDegree)));
}
val melodyCardJs(val melodies) {
    return wire(melodyCard(toJson(melodies)));
}

}  // namespace
}  // namespace pimlow::js

EMSCRIPTEN_BINDINGS(pimlow_progress) {
    using namespace emscripten;
    using namespace pimlow::js;
    function("progressView", &progressViewJs);
    function("ratingOf", &ratingOfJs);
    function("ratingTextKey", &ratingTextKeyJs);
    function("modeTextKey", &modeTextKeyJs);
    function("dailyChart", &dailyChartJs);
    function("degreeTable", &degreeTableJs);
    function("melodyCard", &melodyCardJs);
}
