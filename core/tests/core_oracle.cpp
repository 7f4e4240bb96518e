// Answers calls to the native core, so that the interface's tests can check that the WebAssembly
// build gives the same answers. Reads a JSON array of calls, each [name, arg…], from standard input
// and writes the JSON array of their results, in the shapes the WebAssembly module returns.
#include <deque>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pimlow/account_settings.h"
#include "pimlow/assignments.h"
#include "pimlow/cadence.h"
#include "pimlow/class_heat_map.h"
#include "pimlow/class_roster.h"
#include "pimlow/curriculum.h"
#include "pimlow/exercise_summary.h"
#include "pimlow/interval_score.h"
#include "pimlow/mastery.h"
#include "pimlow/melody.h"
#include "pimlow/melody_stats.h"
#include "pimlow/pitch.h"
#include "pimlow/progress.h"
#include "pimlow/progress_stats.h"
#include "pimlow/request_limits.h"
#include "pimlow/session_engine.h"
#include "pimlow/settings_record.h"
#include "pimlow/tone_plan.h"

// Arguments keep the order of their members, as JavaScript objects do (missed degrees are in the
// order of their first miss); the core itself reads plain JSON.
using Arg = nlohmann::ordered_json;
using nlohmann::json;
using namespace pimlow;

namespace {

// Converts an ordered argument to the plain JSON the core's readers take. Plain JSON keeps object
// members sorted by name, so member order is lost here.
json plain(const Arg& v) {
    return json(v);
}

// Finds the value whose name equals the string in `v` by comparing against every entry of
// `values`. A non-string `v` makes `get` throw. An unknown name throws `invalid_argument`, which
// `main` reports before exiting with status 1.
template <class E, std::size_t N, class NameOf>
E identifier(const Arg& v, const std::array<E, N>& values, NameOf nameOf) {
    for (E value : values) {
        if (nameOf(value) == v.get<std::string>()) return value;
    }
    throw std::invalid_argument("unknown identifier: " + v.dump());
}
Key key(const Arg& v) {
    return identifier(v, kAllKeys, keyName);
}
Mode mode(const Arg& v) {
    return identifier(v, kAllModes, modeName);
}
Degree degree(const Arg& v) {
    return identifier(v, kAllDegrees, degreeName);
}
OctaveReference reference(const Arg& v) {
    return identifier(v, kAllOctaveReferences, octaveReferenceName);
}
Instrument instrument(const Arg& v) {
    return identifier(v, kAllInstruments, instrumentName);
}
OctaveSpread spread(const Arg& v) {
    // If the parser yields nothing, `value()` throws `bad_optional_access`. That is a
    // `std::exception`, so `main` catches it like any other bad argument.
    return octaveSpreadFromJson(plain(v)).value();
}
Rating rating(const Arg& v) {
    // Only these four ratings can be named; the list is spelled out here.
    return identifier(v, std::array{Rating::Mastered, Rating::KeepTraining, Rating::Novice, Rating::NoData},
                      ratingName);
}
// As the bindings read a nomenclature argument.
Nomenclature nomenclature(const Arg& v) {
    // Any argument that is not a string is passed on as the empty string, so the core's own
    // fallback decides the result.
    return nomenclatureOrLatin(v.is_string() ? v.get<std::string>() : std::string());
}

// JSON null means nothing stored. Otherwise the view refers into `v`, so it stays valid only while
// the argument lives. A non-string throws.
std::optional<std::string_view> text(const Arg& v) {
    if (v.is_null()) return std::nullopt;
    return v.get_ref<const std::string&>();
}

// Runs an engine through `steps`: each is an event, answered by its effects and the view after it,
// or `{"clock": ms}`, which sets the wall clock. Draws are used in order.
WireJson sessionRun(const Arg& inputs, const Arg& parameters, const Arg& position, const Arg& draws, const Arg& steps) {
    // Draws are copied into a queue and each random draw pops the front. When they run out,
    // `at(0)` throws, so a test must supply one draw for every one the engine takes.
    std::deque<double> pending(draws.begin(), draws.end());
    // The wall clock reads 0 until the first clock step sets it.
    double now = 0;
    // Both lambdas capture `pending` and `now` by reference, so clock steps below change what the
    // engine sees next. If the inputs do not parse to `SessionInputs`, `std::get` throws
    // `bad_variant_access`.
    SessionEngine engine(
        std::get<SessionInputs>(parseSessionInputs(plain(inputs))), text(parameters), text(position),
        [&] {
            double d = pending.at(0);
            pending.pop_front();
            return d;
        },
        [&] { return now; });
    WireJson out = WireJson::array();
    for (const Arg& step : steps) {
        // A clock step adds no entry to the output, so `out` holds exactly one entry per event
        // step.
        if (step.contains("clock")) {
            now = step["clock"].get<double>();
            continue;
        }
        auto effects = engine.update(std::get<Event>(parseEvent(plain(step))));
        // The view is read after `update`, so each entry shows the state the event left behind.
        out.push_back(WireJson{{"effects", effects}, {"view", engine.view()}});
    }
    return out;
}

// Dispatches on the call's first element. `a(i)` is the i-th argument after the name, and `at`
// throws if the call is too short.
WireJson call(const Arg& c) {
    const std::string name = c.at(0).get<std::string>();
    auto a = [&](std::size_t i) -> const Arg& { return c.at(i + 1); };
    // Pitch model
    if (name == "tonicMidi") return tonicMidi(key(a(0)), reference(a(1)));
    if (name == "degreeMidi") return degreeMidi(degree(a(0)), key(a(1)), mode(a(2)), reference(a(3)));
    if (name == "midiToFrequency") return midiToFrequency(a(0).get<int>());
    if (name == "isDegreeExcluded") return isDegreeExcluded(degree(a(0)), mode(a(1)));
    if (name == "scaleUpTo") return scaleUpTo(mode(a(0)), degree(a(1)));
    if (name == "resolutionToDo") return resolutionToDo(mode(a(0)), degree(a(1)));
    if (name == "randomOctaveOffset") return randomOctaveOffset(spread(a(0)), a(1).get<double>());
    if (name == "pickTargetDegree") {
        std::vector<Degree> notes;
        for (const auto& n : a(0)) notes.push_back(degree(n));
        std::optional<Degree> previous;
        // A null previous degree means there was no earlier target.
        if (!a(2).is_null()) previous = degree(a(2));
        auto picked = pickTargetDegree(notes, mode(a(1)), previous, a(3).get<double>());
        // When nothing can be picked, the result is JSON null.
        return picked ? WireJson(*picked) : WireJson(nullptr);
    }
    if (name == "degreeLabel") return degreeLabel(degree(a(0)), nomenclature(a(1)), key(a(2)), mode(a(3)));
    if (name == "keyLabel") return keyLabel(key(a(0)), nomenclature(a(1)));
    if (name == "intervalNameKey") return intervalNameKey(degree(a(0)), mode(a(1)));
    if (name == "modeTextKey") return modeTextKey(a(0).is_string() ? a(0).get<std::string>() : std::string());
    // Curriculum
    if (name == "modeForLevel") return modeName(modeForLevel(a(0).get<int>()));
    if (name == "levelForMode") return levelForMode(a(0).is_string() ? a(0).get<std::string>() : std::string());
    if (name == "lessonById") return lessonById(a(0).get<int>());
    // The first argument is the level. The second is a lesson id, which is looked up before use.
    if (name == "lessonNoteSet") return lessonNoteSet(a(0).get<int>(), lessonById(a(1).get<int>()));
    if (name == "isLessonUnlocked") {
        MasteredLessons mastered;
        // Mastered lessons arrive as texts such as "1-2".
        for (const auto& t : a(3)) mastered.insert(t.get<std::string>());
        return isLessonUnlocked(a(0).get<int>(), a(1).get<int>(), a(2).get<bool>(), mastered);
    }
    if (name == "masteryRule") return kMasteryRule;
    if (name == "masteredLessonsFromSummary") {
        // The bare lesson list is wrapped as a summary's `summaryByLesson` member, so it goes
        // through the same reader the interface uses.
        return masteredLessonsFromSummary(readResultsSummary(json{{"summaryByLesson", plain(a(0))}}));
    }
    if (name == "loadCurriculumPosition") return loadCurriculumPosition(text(a(0)), a(1).get<int>());
    if (name == "saveCurriculumPosition") {
        return saveCurriculumPosition({a(0)["level"].get<int>(), a(0)["lesson"].get<int>()});
    }
    // Staff notation
    if (name == "midiToStaffPitch") {
        std::optional<Key> k;
        std::optional<Mode> m;
        if (!a(1).is_null()) k = key(a(1));
        if (!a(2).is_null()) m = mode(a(2));
        return midiToStaffPitch(a(0).get<int>(), k, m);
    }
    if (name == "buildIntervalScore") {
        std::optional<Key> k;
        std::optional<Mode> m;
        // Key and mode are optional trailing arguments. `c` counts the name too, so `a(2)` exists
        // only when `c.size() > 3`. For example, `["buildIntervalScore", 60, 67]` has size 3 and
        // leaves both empty.
        if (c.size() > 3 && !a(2).is_null()) k = key(a(2));
        if (c.size() > 4 && !a(3).is_null()) m = mode(a(3));
        return buildIntervalScore(a(0).get<int>(), a(1).get<int>(), k, m);
    }
    if (name == "buildMelodyScore") {
        return buildMelodyScore(a(0).get<int>(), a(1).get<std::vector<int>>(), key(a(2)), mode(a(3)));
    }
    // Tone plans
    if (name == "planTone") {
        return planTone(instrument(a(0)), a(1).get<int>(), a(2).get<double>(), a(3).get<double>(), a(4).get<double>());
    }
    if (name == "planNote") {
        return planNote(degree(a(0)), key(a(1)), mode(a(2)), a(3).get<int>(), instrument(a(4)), reference(a(5)),
                        a(6).get<double>());
    }
    if (name == "planChord") {
        return planChord(key(a(0)), mode(a(1)), instrument(a(2)), a(3).get<double>(), reference(a(4)),
                         a(5).get<double>());
    }
    if (name == "cadenceChords") return cadenceChords(key(a(0)), mode(a(1)), reference(a(2)));
    if (name == "planCadence") {
        return planCadence(key(a(0)), mode(a(1)), instrument(a(2)), a(3).get<double>(), reference(a(4)),
                           a(5).get<double>());
    }
    if (name == "planMelody") {
        std::vector<MelodyNote> notes;
        // Each note must be an object with `degree` and `octaveOffset` members; a missing one
        // throws.
        for (const Arg& n : a(0)) notes.push_back({degree(n.at("degree")), n.at("octaveOffset").get<int>()});
        return planMelody(notes, key(a(1)), mode(a(2)), instrument(a(3)), reference(a(4)), a(5).get<double>());
    }
    if (name == "planTonic") {
        return planTonic(key(a(0)), instrument(a(1)), a(2).get<double>(), reference(a(3)), a(4).get<double>());
    }
    // Settings
    if (name == "accountSettingRanges") return accountSettingRanges();
    if (name == "defaultAccountSettings") return AccountSettings{};
    // Loads a stored text and saves it again, so the output is what that text normalises to.
    if (name == "settingsRoundTrip") return saveSettingsRecord(loadSettingsRecord(text(a(0))));
    // Exercise summary
    if (name == "successRate") return summarySuccessRate(a(0).get<int>(), a(1).get<int>());
    if (name == "sortMissedDegrees") {
        std::vector<MissedDegree> missed;
        // Ordered `items()` yields degrees in the order they were given, which is their order of
        // first miss. `Arg(d)` wraps the key string so `degree` can read it.
        for (const auto& [d, count] : a(0).items()) missed.push_back({degree(Arg(d)), count.get<int>()});
        return sortMissedDegrees(missed);
    }
    // Session engine
    if (name == "sessionRun") return sessionRun(a(0), a(1), a(2), a(3), a(4));
    // Progress page
    if (name == "progressView") return progressView(readResultsSummary(plain(a(0))), nomenclature(a(1)));
    if (name == "ratingOf") return ratingOf(a(0).get<double>());
    if (name == "ratingTextKey") return ratingTextKey(rating(a(0)));
    if (name == "dailyChart") return dailyChart(plain(a(0)));
    if (name == "degreeTable") return degreeTable(plain(a(0)));
    if (name == "melodyCard") return melodyCard(plain(a(0)));
    // Class tab
    if (name == "classRosterView") return classRosterView(plain(a(0)));
    if (name == "classNameFits") return classNameFits(a(0).get<std::string>());
    if (name == "classHeatMap") return classHeatMap(plain(a(0)));
    if (name == "classAssignmentsView") return classAssignmentsView(plain(a(0)), a(1).get<long long>());
    if (name == "studentAssignmentsView") {
        return studentAssignmentsView(plain(a(0)), a(1).get<long long>(), a(2).get<std::vector<long long>>());
    }
    if (name == "dueInWords") {
        return dueInWords(a(0).get<long long>(), a(1).get<long long>(), a(2).get<int>(), a(3).get<int>());
    }
    if (name == "assignmentLimits") {
        // Gathers the assignment and class limits into one named object.
        return WireJson{{"maxAssignmentsPerClass", kMaxAssignmentsPerClass},
                        {"maxExercises", kMaxAssignmentExercises},
                        {"maxDueDays", kMaxAssignmentDueDays},
                        {"titleMaxChars", kClassNameMaxChars},
                        {"overdueShownDays", kOverdueShownDays},
                        {"heatMapDays", kHeatMapDays}};
    }
    if (name == "requestLimits") return requestLimits();
    // A name matching none of the above ends the whole run through `main`.
    throw std::invalid_argument("unknown call: " + name);
}

}  // namespace

int main() {
    try {
        // The whole input is parsed first. Results are written in call order only after every call
        // succeeds, so any failure prints no results at all, just a message on standard error.
        Arg calls = Arg::parse(std::cin);
        WireJson results = WireJson::array();
        for (const auto& c : calls) results.push_back(call(c));
        std::cout << results.dump() << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "core_oracle: " << e.what() << '\n';
        return 1;
    }
}
