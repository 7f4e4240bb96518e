#include "pimlow/exercise_result.h"

#include <nlohmann/json.hpp>

#include "pimlow/curriculum.h"
#include "records/json_reader.h"

namespace pimlow {
bool isSuccess(const ExerciseResult& result) {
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
    if (r.responseTimeMs) out["responseTimeMs"] = *r.responseTimeMs;
    out["octaves"] = octaveSpreadText(r.octaves);
    out["key"] = keyName(r.key);
    out["mode"] = modeName(r.mode);
    return out.dump();
}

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
    return r;
}

}  // namespace pimlow
