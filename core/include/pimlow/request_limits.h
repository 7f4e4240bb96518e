// What the server accepts of an account and a class, in the figures that the interface's texts
// name (a refusal in the user's language says "at least 8 characters" from these, never typed twice).
#pragma once

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

#include "pimlow/pitch.h"

namespace pimlow {

inline constexpr std::size_t kMinPasswordChars = 8;
inline constexpr std::size_t kMaxPasswordBytes = 4096;
inline constexpr std::size_t kMaxUsernameChars = 64;
inline constexpr int kMaxClassesTaught = 100;
inline constexpr int kMaxClassMembers = 1000;

// Every figure a refusal of the server names, under the placeholder its texts use: these, the class
// name's length and the join code's form (pimlow/class_roster.h), the accents a name's letter may
// carry (pimlow/printable_text.h), the statistics' days and time zone offsets (pimlow/progress_stats.h).
WireJson requestLimits();

}  // namespace pimlow
