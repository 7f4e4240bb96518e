/*
 * Checks and writes the account settings. A request body goes through the field reader, which
 * refuses unknown members and keeps only the first fault. Each integer is bounded by a row of one
 * range table, and that same table is handed out whole to the settings page. The nomenclature must
 * be one of three fixed names, and the JSON written back uses the same four member names the
 * parser accepts.
 */
#include "pimlow/account_settings.h"

#include <array>

#include <nlohmann/json.hpp>

#include "field_reader.h"
#include "pimlow/curriculum.h"

namespace pimlow {
namespace {

constexpr std::array<std::string_view, 3> kNomenclatures{"latin", "latinMono", "anglo"};

// One table for what the server checks and what the settings page offers; the names are literals,
// so their data() is a terminated string.
constexpr std::array<AccountSettingRange, 3> kRanges{{
    {"defaultLevel", 1, kLevelCount},
    {"iterationsPerLevel", 1, 100},
    {"responseTimeSeconds", 3, 120},
}};

}  // namespace

// Copies the whole table, so the page offers exactly the bounds the server checks.
std::vector<AccountSettingRange> accountSettingRanges() {
    return {kRanges.begin(), kRanges.end()};
}

bool isNoteNomenclature(std::string_view text) {
    for (auto n : kNomenclatures) {
        if (n == text) return true;
    }
    return false;
}

nlohmann::json toJson(const AccountSettings& s) {
    return {{"defaultLevel", s.defaultLevel},
            {"iterationsPerLevel", s.iterationsPerLevel},
            {"responseTimeSeconds", s.responseTimeSeconds},
            {"noteNomenclature", s.noteNomenclature}};
}

std::variant<AccountSettings, FieldError> parseAccountSettings(const nlohmann::json& body) {
    detail::FieldReader in(body);
    static constexpr std::string_view kFields[] = {"defaultLevel", "iterationsPerLevel", "responseTimeSeconds",
                                                   "noteNomenclature"};
    in.onlyKnown(kFields);
    // Each row gives both the member name and its bounds, so the accepted range follows the table.
    // Rows 0 to 2 must stay in the order of the struct's first three fields.
    auto ranged = [&in](const AccountSettingRange& r) { return in.integer(r.name.data(), r.low, r.high); };
    AccountSettings settings{
        ranged(kRanges[0]),
        ranged(kRanges[1]),
        ranged(kRanges[2]),
        in.identifier(
            "noteNomenclature",
            [](std::string_view text) {
                return isNoteNomenclature(text) ? std::optional<std::string>(text) : std::nullopt;
            },
            "latin, latinMono, anglo"),
    };
    // After a fault, the remaining fields were skipped and filled with defaults, so the stored
    // error replaces the whole struct.
    if (in.error()) return *in.error();
    return settings;
}

}  // namespace pimlow
