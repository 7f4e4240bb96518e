// Account names: which names can be registered, and the form on which two names count as one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pimlow::server {

inline constexpr std::size_t kMaxUsernameChars = 64;

// The refusal text for a name that cannot be registered: empty or too long, white space at either
// end, or characters that cannot be seen or that reorder the text around them. Names are valid UTF-8
// (the JSON parser has checked that).
std::optional<std::string> usernameRefusal(std::string_view name);

// The NFKC case-folded form: names that look alike ("alice", "ALICE", "ａｌｉｃｅ", "alice" with a
// zero-width space) fold to one, and one account may hold it.
std::string foldedUsername(std::string_view name);

}  // namespace pimlow::server
