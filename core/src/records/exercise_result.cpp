/*
 * Validates and writes exercise results. A result counts as a melody exactly when its notes list
 * is not empty, and success is judged differently for melodies and single notes.
 * parseExerciseResult reads the single-note fields first and then, if any melody member is
 * present, checks all three melody members with readMelody. exerciseResultJson writes the fields
 * in a fixed order and adds the melody members only for melodies.
 */
#include "pimlow/exercise_result.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "pimlow/curriculum.h"
#include "records/json_reader.h"

namespace pimlow {
bool isMelody(const ExerciseResult& result) {
    return !result.notes.empty();
}

bool isSuccess(const ExerciseResult& result) {
    // A melody succeeds only when it is correct and every note is right; a single note must also
    // be right on the first attempt, so correct on attempt 2 is no success.
    if (isMelody(result)) return result.correct && result.correctNotes == static_cast<int>(result.notes.size());
    return result.correct && result.attempts == 1;
}

std::vector<NoteOutcome> noteOutcomes(const ExerciseResult& result) {
    if (!isMelody(result)) return {{result.note, isSuccess(result)}};
    std::vector<NoteOutcome> outcomes;
    for (std::size_t i = 0; i < result.notes.size(); ++i) {
        // A missing success flag for a note counts as a failure.
        outcomes.push_back({result.notes[i], i < result.noteSuccesses.size() && result.noteSuccesses[i]});
    }
    return outcomes;
}

std::string exerciseResultJson(const ExerciseResult& r) {
    nlohmann::ordered_json out;
    out["level"] = r.level;
    out["lesson"] = r.lesson;
    out["note"] = degreeName(r.note);
    out["correct"] = r.correct;
    out["timedOut"] = r.timedOut;
    out["attempts"] = r.attempts;
    // responseTimeMs is left out entirely when absent rather than written as null.
    if (r.responseTimeMs) out["responseTimeMs"] = *r.responseTimeMs;
    out["octaves"] = octaveSpreadText(r.octaves);
    out["key"] = keyName(r.key);
    out["mode"] = modeName(r.mode);
    if (isMelody(r)) {
        auto& notes = out["notes"] = nlohmann::ordered_json::array();
        for (Degree d : r.notes) notes.push_back(degreeName(d));
        auto& successes = out["noteSuccesses"] = nlohmann::ordered_json::array();
        for (bool success : r.noteSuccesses) successes.push_back(success);
        out["correctNotes"] = r.correctNotes.value_or(0);
    }
    return out.dump();
}

namespace {

// The three members of a melody, each checked against the ones before it.
void readMelody(detail::MemberReader& in, ExerciseResult& r) {
    r.notes = in.identifiers("notes", kAllDegrees, degreeName);
    if (in.error()) return;
    const auto count = static_cast<int>(r.notes.size());
    // The first melody note must repeat the note field.
    if (count < kMinMelodyNotes || count > kMaxMelodyNotes || r.notes.front() != r.note) {
        return in.refuse(mustBe("notes", "an array of 2 to 5 degrees beginning with note"));
    }
    const nlohmann::json& successes = in.value("noteSuccesses");
    bool valid = successes.is_array() && static_cast<int>(successes.size()) == count;
    for (std::size_t i = 0; valid && i < successes.size(); ++i) {
        valid = successes[i].is_boolean();
        if (valid) r.noteSuccesses.push_back(successes[i].get<bool>());
    }
    if (!valid) return in.refuse(mustBe("noteSuccesses", "an array of as many booleans as notes"));
    // The count of true flags is taken before correctNotes is read so the two can be compared:
    // flags [true, false, true] require correctNotes 2.
    const auto right = static_cast<int>(std::count(r.noteSuccesses.begin(), r.noteSuccesses.end(), true));
    r.correctNotes = in.integer("correctNotes", 0, count);
    if (!in.error() && *r.correctNotes != right) {
        in.refuse(mustBe("correctNotes", "the number of noteSuccesses that are true"));
    }
}

}  // namespace

std::variant<ExerciseResult, FieldError> parseExerciseResult(const nlohmann::json& body) {
    detail::MemberReader in(body, "Body");
    // Braced initialisation reads the fields in the wire form's order: the first fault is reported.
    ExerciseResult r{
        in.integer("level", 1, kLevelCount),
        in.integer("lesson", 1, kLessonCount),
        in.identifier("note", kAllDegrees, degreeName),
        in.boolean("correct"),
        in.boolean("timedOut"),
        in.integer("attempts", 0, kMaxAttempts),
        in.optionalInteger("responseTimeMs", 0, kMaxResponseTimeMs),
        in.identifier("octaves", kAllOctaveSpreads, octaveSpreadText),
        in.identifier("key", kAllKeys, keyName),
        in.identifier("mode", kAllModes, modeName),
    };
    if (in.error()) return FieldError{*in.error()};
    // Any one melody member makes all three required, so a partial melody is refused.
    if (in.has("notes") || in.has("noteSuccesses") || in.has("correctNotes")) readMelody(in, r);
    if (in.error()) return FieldError{*in.error()};
    return r;
}

}  // namespace pimlow
