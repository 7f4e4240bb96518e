// What the server keeps of classes: each has one teacher, a name, a join code and its members.
// The queries are one group of the store (store.h), in each dialect.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pimlow/class_roster.h"

namespace pimlow::server {

struct ClassRecord {
    std::int64_t id;
    std::int64_t teacherId;
    std::string teacherName;
    std::string name;
    std::string joinCode;
};

struct TaughtClass {
    std::int64_t id;
    std::string name;
    std::string joinCode;
    std::int64_t students;
};

struct JoinedClass {
    std::int64_t id;
    std::string name;
    std::string teacher;
};

struct ClassesOf {
    std::vector<TaughtClass> teaching;  // oldest first
    std::vector<JoinedClass> memberOf;  // in the order joined
};

// Gone: the class was deleted after its code was looked up.
enum class JoinOutcome { Joined, AlreadyMember, Full, Gone };

// Bounds that keep one account from growing the database or a roster without end.
inline constexpr int kMaxClassesTaught = 100;
inline constexpr int kMaxClassMembers = 1000;

// With 30^8 codes a clash is already rare; this many in a row means the draw is broken.
inline constexpr int kJoinCodeDraws = 16;

// Gives a fresh random join code; asked again when the one it gave is taken.
using JoinCodeDraw = std::function<std::string()>;

// Draws codes until `useCode` takes one: it answers false for a code already taken, and keeps what it
// made of a free one. Throws after kJoinCodeDraws taken codes in a row.
void drawFreeJoinCode(const JoinCodeDraw& draw, const std::function<bool(const std::string& code)>& useCode);

}  // namespace pimlow::server
