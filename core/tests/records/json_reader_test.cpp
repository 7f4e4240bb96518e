// Every form the core reads refuses in one way: the first field at fault, named in a text of the one
// form "<field> must be <what it accepts>". The server shows these texts to its clients and the
// interface's module throws them as TypeErrors.
#include <functional>
#include <string>
#include <variant>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "pimlow/account_settings.h"
#include "pimlow/exercise_result.h"
#include "pimlow/session_engine.h"

namespace pimlow {
namespace {

using nlohmann::json;

// A single-note result the parser accepts as it stands; each case below spoils one member of a
// copy, so the refusal must name exactly that member.
const json kResult = json::parse(R"({"level": 2, "lesson": 3, "note": "Mi", "correct": true, "timedOut": false,
    "attempts": 1, "responseTimeMs": 1200, "octaves": "1", "key": "C", "mode": "minor"})");
// A settings body the form accepts; the missing-field case below shows that iterationsPerLevel is
// required.
const json kSettings = json::parse(
    R"({"defaultLevel": 1, "iterationsPerLevel": 10, "responseTimeSeconds": 10, "noteNomenclature": "latin"})");

// The body is taken by value, so the shared constants stay intact and each case gets its own copy
// with one member set or replaced.
json with(json body, const char* member, json value) {
    body[member] = std::move(value);
    return body;
}

// Turns any parser's variant into one string: the error's text, or "(accepted)", which no "<field>
// must be" message can equal. For an error type other than FieldError, the alternative itself is
// returned as the text.
template <class T, class Error>
std::string refusal(const std::variant<T, Error>& parsed) {
    if (const auto* error = std::get_if<Error>(&parsed)) {
        // if constexpr keeps the .message access out of instantiations whose error type has no
        // such member; a plain if would not compile there.
        if constexpr (std::is_same_v<Error, FieldError>) {
            return error->message;
        } else {
            return *error;
        }
    }
    return "(accepted)";
}

// These adapters give the four parsers one signature, std::string(const json&), so a single table
// of std::function can mix them.
std::string result(const json& body) {
    return refusal(parseExerciseResult(body));
}
std::string settings(const json& body) {
    return refusal(parseAccountSettings(body));
}
std::string event(const json& body) {
    return refusal(parseEvent(body));
}
std::string inputs(const json& body) {
    return refusal(parseSessionInputs(body));
}

// The degree list as the messages spell it, from Do up to HighDo, reused wherever a degree or an
// array of degrees is refused.
const std::string kDegrees = R"("Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "HighDo")";

// Each case compares the whole message, so a change of wording, of field name or of which fault is
// reported first fails here.
TEST(Refusals, NameTheFieldAndWhatItAccepts) {
    struct Case {
        const char* what;
        std::function<std::string(const json&)> parse;
        json body;
        std::string message;
    };
    // Some cases pin down rules beyond type and range. With both mode and attempts wrong, only
    // attempts is named. A missing required field reads like an out-of-range one. An unknown
    // member is refused outright. A typed array serialised to an object with keys "0" and "1" is
    // not taken for a byte array.
    const Case cases[] = {
        // Exercise results posted to the server
        {"a body that is no object", result, json::array(), "Body must be a JSON object"},
        {"a level out of range", result, with(kResult, "level", 6), "level must be an integer from 1 to 5"},
        {"a fractional lesson", result, with(kResult, "lesson", 2.5), "lesson must be an integer from 1 to 6"},
        {"an unknown degree", result, with(kResult, "note", "Ut"), "note must be one of " + kDegrees},
        {"a flag as text", result, with(kResult, "correct", "yes"), "correct must be true or false"},
        {"a negative response time", result, with(kResult, "responseTimeMs", -1),
         "responseTimeMs must be an integer from 0 to 3600000"},
        {"octaves as a number", result, with(kResult, "octaves", 3), R"(octaves must be one of "1", "3", "5", "all")"},
        {"a key in lower case", result, with(kResult, "key", "c"),
         R"(key must be one of "C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B")"},
        {"the first fault of two", result, with(with(kResult, "mode", "lydian"), "attempts", -1),
         "attempts must be an integer from 0 to 1000"},
        // Account settings put to the server
        {"a field of no form", settings, with(kSettings, "theme", "dark"),
         "theme must be left out: it is not a field here"},
        {"an unknown nomenclature", settings, with(kSettings, "noteNomenclature", "solfege"),
         R"(noteNomenclature must be one of "latin", "latinMono", "anglo")"},
        {"a missing field", settings, json{{"defaultLevel", 1}}, "iterationsPerLevel must be an integer from 1 to 100"},
        // Events and inputs of the session engine
        {"an event that is no object", event, json("startPractice"), "event must be a JSON object"},
        {"an unknown event", event, json{{"type", "jump"}},
         R"(type must be one of "created", "startPractice", "newExercise", "submitAnswer", "keyPressed", )"
         R"("heardPitch", "midiMessage", "revealAnswer", "replayTarget", "demonstrateInterval", "onSelectLesson", "onChangeTrainingParameters", )"
         R"("finishPractice", "closed", "timerFired", "resultsArrived", "resultsFailed", )"
         R"("degreeStatsArrived")"},
        {"an answer that is no degree", event, json{{"type", "submitAnswer"}, {"degree", 3}},
         "degree must be one of " + kDegrees},
        {"a level as text", event, json{{"type", "onSelectLesson"}, {"level", "2"}, {"lesson", 1}},
         "level must be an integer"},
        {"a heard pitch beyond MIDI's range", event, json{{"type", "heardPitch"}, {"midi", 128}},
         "midi must be an integer from 0 to 127"},
        {"a latency as text", event, json{{"type", "heardPitch"}, {"midi", 60}, {"latencyMs", "40"}},
         "latencyMs must be a number"},
        {"MIDI bytes as a typed array turned into an object", event,
         json{{"type", "midiMessage"}, {"data", {{"0", 144}, {"1", 60}}}},
         "data must be an array of integers from 0 to 255"},
        {"a MIDI byte out of range", event, json{{"type", "midiMessage"}, {"data", {144, 60, 256}}},
         "data must be an array of integers from 0 to 255"},
        {"a fractional timer id", event, json{{"type", "timerFired"}, {"id", 1.5}}, "id must be an integer"},
        {"parameters that are no object", event, json{{"type", "onChangeTrainingParameters"}, {"parameters", 3}},
         "parameters must be a JSON object"},
        {"a volume as text", event,
         json{{"type", "onChangeTrainingParameters"}, {"parameters", {{"chordVolume", "loud"}}}},
         "chordVolume must be a number"},
        {"an unknown instrument", event,
         json{{"type", "onChangeTrainingParameters"}, {"parameters", {{"instrument", "lute"}}}},
         R"(instrument must be one of "piano", "guitar", "violin", "organ")"},
        {"inputs that are no object", inputs, json(nullptr), "inputs must be a JSON object"},
        {"a flag as text", inputs, json{{"loggedIn", "yes"}}, "loggedIn must be true or false"},
        {"a nomenclature that is no text", inputs, json{{"noteNomenclature", 3}}, "noteNomenclature must be a string"},
        {"a pool with an unknown degree", inputs, json{{"practiceNotePool", {"Do", "Ut"}}},
         "practiceNotePool must be an array of " + kDegrees},
    };
    // The trace carries the dumped body, so a failure shows the exact input that produced the
    // wrong message.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.body.dump());
        EXPECT_EQ(c.parse(c.body), c.message);
    }
}

TEST(Refusals, WhatFitsIsAccepted) {
    EXPECT_EQ(result(kResult), "(accepted)");
    EXPECT_EQ(result(with(kResult, "responseTimeMs", nullptr)), "(accepted)");  // the note had not sounded
    EXPECT_EQ(settings(kSettings), "(accepted)");
    // Every training parameter may be left out, so an empty parameters object is accepted.
    EXPECT_EQ(event(json{{"type", "onChangeTrainingParameters"}, {"parameters", json::object()}}), "(accepted)");
    // Session inputs take a null iterationsPerLevel and an empty pool. The settings form is
    // different: there, a missing iterationsPerLevel is refused.
    EXPECT_EQ(inputs(json{{"iterationsPerLevel", nullptr}, {"practiceNotePool", json::array()}}), "(accepted)");
}

}  // namespace
}  // namespace pimlow
