// One finished exercise as it travels to the server, and the check of its wire form.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "pimlow/field_error.h"
#include "pimlow/pitch.h"

namespace pimlow {

inline constexpr int kMaxAttempts = 1000;
inline constexpr int kMaxResponseTimeMs = 3'600'000;

struct ExerciseResult {
    int level;
    int lesson;
    Degree note;
    bool correct;
    bool timedOut;
    int attempts;
    std::optional<int> responseTimeMs;  // absent when the note had not yet sounded
    OctaveSpread octaves;
    Key key;
    Mode mode;

    bool operator==(const ExerciseResult&) const = default;
};

// A success is a correct answer at the first attempt: retrying until right is not knowing.
bool isSuccess(const ExerciseResult& result);

// The JSON text posted to "/api/results", members in the wire form's order.
std::string exerciseResultJson(const ExerciseResult& result);

// A refusal names the first field at fault, in the wire form's order.
std::variant<ExerciseResult, FieldError> parseExerciseResult(const nlohmann::json& body);

}  // namespace pimlow
