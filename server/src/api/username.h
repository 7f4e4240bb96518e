// Account names: which names can be registered, and the forms on which two names count as one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pimlow/request_limits.h"

namespace pimlow::server {

// Why a name cannot be registered, in English and as the text key that says it in the interface's
// language.
struct NameRefusal {
    std::string message;
    const char* code;
};

// The refusal for a name that cannot be registered: empty or longer than kMaxUsernameChars, white
// space at either end, characters that cannot be seen or that reorder the text around them, no letter
// or digit, characters outside the identifier profile of Unicode (plus space and ASCII punctuation),
// or letters of more than one script. Names are valid UTF-8 (the JSON parser has checked that).
std::optional<NameRefusal> usernameRefusal(std::string_view name);

// The NFKC case-folded form: names that differ only in case or width ("alice", "ALICE", "ａｌｉｃｅ")
// fold to one. It finds the account at log-in.
std::string foldedUsername(std::string_view name);

// The confusable skeleton (UTS #39) of the name as shown: names that can pass for one another
// ("alice" and "aIice" with a capital I, "ace" in Latin and in Cyrillic letters) share it, and one
// account may hold it.
std::string usernameSkeleton(std::string_view name);

// The ICU version whose data the folded form and the skeleton come from: stored forms made with
// another version are made again.
std::string usernameFormsVersion();

}  // namespace pimlow::server
