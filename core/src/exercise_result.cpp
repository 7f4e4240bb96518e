/*
 * Writes an exercise result as ordered JSON and reads one back through the field reader. Each
 * member's range or allowed names are checked in the same order as the written form, so a refusal
 * names the first field at fault.
 */
#include "pimlow/exercise_result.h"

#include <nlohmann/json.hpp>

#include "field_reader.h"
#include "pimlow/curriculum.h"

namespace pimlow {
bool isSuccess(const ExerciseResult& result) {
    // A result counts as a success only when it is right on the first attempt; a right answer
    // after retries does not.
    return result.correct && result.attempts == 1;
}

std::string exerciseResultJson(const ExerciseResult& r) {
    nlohmann::ordered_json out;
    out["level"] = r.level;
    out["lesson"] = r.lesson;
    out["note"] = degreeName(r.note);
    out["correct"] = r.correct;
    out["timedOut"] = r.timedOut;
    out["attempts"] = r.attempts;
    // A missing response time leaves the member out, and the parser accepts it either absent or
    // null.
    if (r.responseTimeMs) out["responseTimeMs"] = *r.responseTimeMs;
    out["octaves"] = octaveSpreadText(r.octaves);
    out["key"] = keyName(r.key);
    out["mode"] = modeName(r.mode);
    return out.dump();
}

std::variant<ExerciseResult, FieldError> parseExerciseResult(const nlohmann::json& body) {
    detail::FieldReader in(body);
    // Braced initialisation reads the fields in the wire form's order: the first fault is reported.
    ExerciseResult r{
        in.integer("level", 1, kLevelCount),
        in.integer("lesson", 1, kLessonCount),
        in.identifier("note", parseDegree, "Do, Re, Mi, Fa, Sol, La, Si, HighDo"),
        in.boolean("correct"),
        in.boolean("timedOut"),
        in.integer("attempts", 0, kMaxAttempts),
        in.optionalInteger("responseTimeMs", 0, kMaxResponseTimeMs),
        in.identifier("octaves", parseOctaveSpreadText, "\"1\", \"3\", \"5\", \"all\""),
        in.identifier("key", parseKey, "C, Db, D, Eb, E, F, F#, G, Ab, A, Bb, B"),
        in.identifier("mode", parseMode, "major, minor, dominant7, diminished, augmented"),
    };
    // After the first fault, later fields were skipped and filled with defaults, so only the error
    // is returned.
    if (in.error()) return *in.error();
    return r;
}

}  // namespace pimlow
