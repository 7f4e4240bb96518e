// Account names: which names can be registered, and the forms on which two names count as one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pimlow/request_limits.h"

namespace pimlow::server {

// Names that others read: a user name, and a class's (once the core has trimmed it and bounded its
// length). One rule for both; only the subject of its texts differs.
enum class NameKind { Username, ClassName };

// Why a name cannot be taken, in English and as the text key that says it in the interface's language.
struct NameRefusal {
    std::string message;
    std::string code;
};

// Why a name cannot be taken: empty or longer than kMaxUsernameChars, white space at either end,
// characters that cannot be seen or that reorder the text around them, no letter or digit, characters
// outside the identifier profile of Unicode (plus space and ASCII punctuation), letters of more than
// one script, or accents stacked on one letter. Names are valid UTF-8 (the JSON parser has checked that).
std::optional<NameRefusal> nameRefusal(std::string_view name, NameKind kind);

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
