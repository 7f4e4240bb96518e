// Answers calls to the native core, so that the interface's tests can check that the WebAssembly
// build gives the same answers. Reads a JSON array of calls, each [name, arg…], from standard input
// and writes the JSON array of their results, in the shapes the WebAssembly module returns.
#include <deque>
#include <iostream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "pimlow/curriculum.h"
#include "pimlow/interval_score.h"
#include "pimlow/pitch.h"
#include "pimlow/session_engine.h"
#include "pimlow/settings_record.h"
#include "pimlow/tone_plan.h"

using nlohmann::json;
using namespace pimlow;

namespace {

Key key(const json& v) {
    return parseKey(v.get<std::string>()).value();
}
Mode mode(const json& v) {
    return parseMode(v.get<std::string>()).value();
}
Degree degree(const json& v) {
    return parseDegree(v.get<std::string>()).value();
}
OctaveReference reference(const json& v) {
    return parseOctaveReference(v.get<std::string>()).value();
}
Instrument instrument(const json& v) {
    return parseInstrument(v.get<std::string>()).value();
}
OctaveSpread spread(const json& v) {
    return octaveSpreadFromJson(v).value();
}

std::optional<std::string_view> text(const json& v) {
    if (v.is_null()) return std::nullopt;
    return v.get_ref<const std::string&>();
}

// Runs an engine through `steps`: each is an event, answered by its effects and the view after it,
// or `{"clock": ms}`, which sets the wall clock. Draws are used in order.
WireJson sessionRun(const json& inputs, const json& parameters, const json& position, const json& draws,
                    const json& steps) {
    std::deque<double> pending(draws.begin(), draws.end());
    double now = 0;
    SessionEngine engine(
        std::get<SessionInputs>(parseSessionInputs(inputs)), text(parameters), text(position),
        [&] {
            double d = pending.at(0);
            pending.pop_front();
            return d;
        },
        [&] { return now; });
    WireJson out = WireJson::array();
    for (const json& step : steps) {
        if (step.contains("clock")) {
            now = step["clock"].get<double>();
            continue;
        }
        auto effects = engine.update(std::get<Event>(parseEvent(step)));
        out.push_back(WireJson{{"effects", effects}, {"view", engine.view()}});
    }
    return out;
}

WireJson call(const json& c) {
    const std::string name = c.at(0).get<std::string>();
    auto a = [&](std::size_t i) -> const json& { return c.at(i + 1); };
    if (name == "tonicMidi") return tonicMidi(key(a(0)), reference(a(1)));
    if (name == "degreeMidi") return degreeMidi(degree(a(0)), key(a(1)), mode(a(2)), reference(a(3)));
    if (name == "midiToFrequency") return midiToFrequency(a(0).get<int>());
    if (name == "isDegreeExcluded") return isDegreeExcluded(degree(a(0)), mode(a(1)));
    if (name == "scaleUpTo") return scaleUpTo(mode(a(0)), degree(a(1)));
    if (name == "randomOctaveOffset") return randomOctaveOffset(spread(a(0)), a(1).get<double>());
    if (name == "pickTargetDegree") {
        std::vector<Degree> notes;
        for (const auto& n : a(0)) notes.push_back(degree(n));
        std::optional<Degree> previous;
        if (!a(2).is_null()) previous = degree(a(2));
        auto picked = pickTargetDegree(notes, mode(a(1)), previous, a(3).get<double>());
        return picked ? WireJson(*picked) : WireJson(nullptr);
    }
    if (name == "degreeLabel") return degreeLabel(degree(a(0)), a(1).get<std::string>(), key(a(2)), mode(a(3)));
    if (name == "keyLabel") return keyLabel(key(a(0)), a(1).get<std::string>());
    if (name == "intervalNameKey") return intervalNameKey(degree(a(0)), mode(a(1)));
    if (name == "modeForLevel") return modeName(modeForLevel(a(0).get<int>()));
    if (name == "lessonNoteSet") return lessonNoteSet(a(0).get<int>(), lessonById(a(1).get<int>()));
    if (name == "isLessonUnlocked") {
        MasteredLessons mastered(a(3).begin(), a(3).end());
        return isLessonUnlocked(a(0).get<int>(), a(1).get<int>(), a(2).get<bool>(), mastered);
    }
    if (name == "masteredLessonsFromSummary") return masteredLessonsFromSummary(a(0));
    if (name == "loadCurriculumPosition") {
        return loadCurriculumPosition(text(a(0)), a(1).get<int>());
    }
    if (name == "settingsRoundTrip") return saveSettingsRecord(loadSettingsRecord(text(a(0))));
    if (name == "midiToStaffPitch") {
        std::optional<Key> k;
        std::optional<Mode> m;
        if (!a(1).is_null()) k = key(a(1));
        if (!a(2).is_null()) m = mode(a(2));
        return midiToStaffPitch(a(0).get<int>(), k, m);
    }
    if (name == "buildIntervalScore") return buildIntervalScore(a(0).get<int>(), a(1).get<int>());
    if (name == "planNote") {
        return planNote(degree(a(0)), key(a(1)), mode(a(2)), a(3).get<int>(), instrument(a(4)), reference(a(5)),
                        a(6).get<double>());
    }
    if (name == "planChord") {
        return planChord(key(a(0)), mode(a(1)), instrument(a(2)), a(3).get<double>(), reference(a(4)),
                         a(5).get<double>());
    }
    if (name == "planTonic") {
        return planTonic(key(a(0)), instrument(a(1)), a(2).get<double>(), reference(a(3)), a(4).get<double>());
    }
    if (name == "sessionRun") return sessionRun(a(0), a(1), a(2), a(3), a(4));
    throw std::invalid_argument("unknown call: " + name);
}

}  // namespace

int main() {
    try {
        json calls = json::parse(std::cin);
        WireJson results = WireJson::array();
        for (const auto& c : calls) results.push_back(call(c));
        std::cout << results.dump() << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "core_oracle: " << e.what() << '\n';
        return 1;
    }
}
