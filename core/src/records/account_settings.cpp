/*
 * Keeps one range table for the three numeric account settings and uses it both to list the limits
 * and to parse a settings body. Parsing rejects unknown members, reads each number within its
 * range and reads the nomenclature as a known identifier. The first fault the reader records is
 * returned as a FieldError.
 */
#include "pimlow/account_settings.h"

#include <array>

#include <nlohmann/json.hpp>

#include "pimlow/curriculum.h"
#include "records/json_reader.h"

namespace pimlow {
namespace {

// One table for what the server checks and what the settings page offers.
constexpr std::array<AccountSettingRange, 3> kRanges{{
    {"defaultLevel", 1, kLevelCount},
    {"iterationsPerLevel", 1, 100},
    {"responseTimeSeconds", 3, 120},
}};

}  // namespace

std::vector<AccountSettingRange> accountSettingRanges() {
    return {kRanges.begin(), kRanges.end()};
}

void to_json(WireJson& j, const AccountSettings& s) {
    j = WireJson{{"defaultLevel", s.defaultLevel},
                 {"iterationsPerLevel", s.iterationsPerLevel},
                 {"responseTimeSeconds", s.responseTimeSeconds},
                 {"noteNomenclature", s.noteNomenclature}};
}

void to_json(WireJson& j, const AccountSettingRange& range) {
    j = WireJson{{"name", range.name}, {"min", range.low}, {"max", range.high}};
}

nlohmann::json toJson(const AccountSettings& s) {
    return nlohmann::json(WireJson(s));
}

std::variant<AccountSettings, FieldError> parseAccountSettings(const nlohmann::json& body) {
    detail::MemberReader in(body, "Body");
    // Only these four member names are accepted.
    in.onlyKnown({kRanges[0].name, kRanges[1].name, kRanges[2].name, "noteNomenclature"});
    auto ranged = [&in](const AccountSettingRange& r) { return in.integer(r.name, r.low, r.high); };
    // The braced list reads the fields in order, so the kRanges order must match the member order
    // of AccountSettings.
    AccountSettings settings{
        ranged(kRanges[0]),
        ranged(kRanges[1]),
        ranged(kRanges[2]),
        in.identifier("noteNomenclature", kAllNomenclatures, nomenclatureName),
    };
    if (in.error()) return FieldError{*in.error()};
    return settings;
}

}  // namespace pimlow
