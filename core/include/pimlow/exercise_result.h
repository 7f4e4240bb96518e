// One finished exercise as it travels to the server, and the check of its wire form.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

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
    // A melody (two notes or more): its degrees in order, the first of them `note`, and for each
    // place whether it was named right at its first attempt, `correctNotes` of them. `correct`,
    // `timedOut`, `attempts` and `responseTimeMs` then tell of the whole melody: right when every
    // place was named right, every answer given, the time from its last note to the last answer.
    // Empty and none for a single note, whose record is the one it always was.
    std::vector<Degree> notes = {};
    std::vector<bool> noteSuccesses = {};
    std::optional<int> correctNotes = std::nullopt;

    bool operator==(const ExerciseResult&) const = default;
};

inline constexpr int kMinMelodyNotes = 2;
inline constexpr int kMaxMelodyNotes = 5;

bool isMelody(const ExerciseResult& result);

// A success is a correct answer at the first attempt: retrying until right is not knowing. A melody
// succeeds when every place was right at its first attempt.
bool isSuccess(const ExerciseResult& result);

// What a result says of each degree it asked: one exercise per note, a success when that note was
// named right at its first attempt. A single note is itself; the weights of weak notes and the
// per-degree statistics count a melody's every note this way.
struct NoteOutcome {
    Degree degree;
    bool success;
    bool operator==(const NoteOutcome&) const = default;
};
std::vector<NoteOutcome> noteOutcomes(const ExerciseResult& result);

// The JSON text posted to "/api/results", members in the wire form's order.
std::string exerciseResultJson(const ExerciseResult& result);

// A refusal names the first field at fault, in the wire form's order. A melody's members come
// together and agree: `notes` of 2 to 5 degrees beginning with `note`, `noteSuccesses` as many
// booleans, `correctNotes` the count of them that are true.
std::variant<ExerciseResult, FieldError> parseExerciseResult(const nlohmann::json& body);

}  // namespace pimlow
