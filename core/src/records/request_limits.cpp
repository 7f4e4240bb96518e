/*
 * Builds one JSON object from the limit constants of the roster, printable-text and progress-stats
 * headers, each under a fixed key. The join-code alphabet is converted to std::string so that it
 * is written as a JSON string. The key names form the wire contract and need not match the
 * constant names: kMaxMarksPerCharacter goes out as "maxAccents".
 */
#include "pimlow/request_limits.h"

#include <nlohmann/json.hpp>
#include <string>

#include "pimlow/class_roster.h"
#include "pimlow/printable_text.h"
#include "pimlow/progress_stats.h"

namespace pimlow {

WireJson requestLimits() {
    return WireJson{{"minPasswordChars", kMinPasswordChars},
                    {"maxUsernameChars", kMaxUsernameChars},
                    {"classNameMaxChars", kClassNameMaxChars},
                    {"maxAccents", kMaxMarksPerCharacter},
                    {"maxClassesTaught", kMaxClassesTaught},
                    {"maxClassMembers", kMaxClassMembers},
                    {"joinCodeLength", kJoinCodeLength},
                    {"joinCodeAlphabet", std::string(kJoinCodeAlphabet)},
                    {"statsDays", kStatsDays},
                    {"tzOffsetStepMinutes", kTzOffsetStepMinutes},
                    {"maxTzOffsetMinutes", kMaxTzOffsetMinutes}};
}

}  // namespace pimlow
