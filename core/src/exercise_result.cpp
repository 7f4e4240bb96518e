#include "pimlow/exercise_result.h"

#include <nlohmann/json.hpp>

#include "json_value.h"
#include "pimlow/curriculum.h"

namespace pimlow {
namespace {

using nlohmann::json;

std::optional<FieldError> requireObject(const json& body) {
    if (!body.is_object()) return FieldError{"Body must be a JSON object"};
    return std::nullopt;
}

template <class T>
using Checked = std::variant<T, FieldError>;

Checked<int> integerField(const json& body, const char* name, long long low, long long high) {
    auto it = body.find(name);
    std::optional<long long> value;
    if (it != body.end()) value = detail::integerValue(*it);
    if (!value || *value < low || *value > high) {
        return FieldError{std::string(name) + " must be an integer from " + std::to_string(low) + " to " +
                          std::to_string(high)};
    }
    return static_cast<int>(*value);
}

Checked<bool> booleanField(const json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || !it->is_boolean()) return FieldError{std::string(name) + " must be true or false"};
    return it->get<bool>();
}

template <class Parse>
auto identifierField(const json& body, const char* name, Parse parse, const char* allowed)
    -> Checked<typename decltype(parse(""))::value_type> {
    auto it = body.find(name);
    if (it != body.end() && it->is_string()) {
        if (auto parsed = parse(it->get_ref<const std::string&>())) return *parsed;
    }
    return FieldError{std::string(name) + " must be one of " + allowed};
}

}  // namespace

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
    if (auto error = requireObject(body)) return *error;
    ExerciseResult r{};
    // Each check either fills its field or returns the first error, in the wire form's order.
#define PIMLOW_TAKE(target, checked)                              \
    do {                                                          \
        auto value = (checked);                                   \
        if (auto* e = std::get_if<FieldError>(&value)) return *e; \
        target = std::get<0>(std::move(value));                   \
    } while (false)
    PIMLOW_TAKE(r.level, integerField(body, "level", 1, kLevelCount));
    PIMLOW_TAKE(r.lesson, integerField(body, "lesson", 1, kLessonCount));
    PIMLOW_TAKE(r.note, identifierField(body, "note", parseDegree, "Do, Re, Mi, Fa, Sol, La, Si, HighDo"));
    PIMLOW_TAKE(r.correct, booleanField(body, "correct"));
    PIMLOW_TAKE(r.timedOut, booleanField(body, "timedOut"));
    PIMLOW_TAKE(r.attempts, integerField(body, "attempts", 0, kMaxAttempts));
    if (auto it = body.find("responseTimeMs"); it != body.end() && !it->is_null()) {
        int ms = 0;
        PIMLOW_TAKE(ms, integerField(body, "responseTimeMs", 0, kMaxResponseTimeMs));
        r.responseTimeMs = ms;
    }
    PIMLOW_TAKE(r.octaves, identifierField(body, "octaves", parseOctaveSpreadText, "\"1\", \"3\", \"5\", \"all\""));
    PIMLOW_TAKE(r.key, identifierField(body, "key", parseKey, "C, Db, D, Eb, E, F, F#, G, Ab, A, Bb, B"));
    PIMLOW_TAKE(r.mode, identifierField(body, "mode", parseMode, "major, minor, dominant7, diminished, augmented"));
#undef PIMLOW_TAKE
    return r;
}

}  // namespace pimlow
