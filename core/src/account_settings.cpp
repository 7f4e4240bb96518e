#include "pimlow/account_settings.h"

#include <array>

#include <nlohmann/json.hpp>

#include "json_value.h"
#include "pimlow/curriculum.h"

namespace pimlow {
namespace {

constexpr std::array<std::string_view, 3> kNomenclatures{"latin", "latinMono", "anglo"};

struct Range {
    const char* name;
    int low;
    int high;
    int AccountSettings::*field;
};
constexpr std::array<Range, 3> kRanges{{
    {"defaultLevel", 1, kLevelCount, &AccountSettings::defaultLevel},
    {"iterationsPerLevel", 1, 100, &AccountSettings::iterationsPerLevel},
    {"responseTimeSeconds", 3, 120, &AccountSettings::responseTimeSeconds},
}};

}  // namespace

std::vector<AccountSettingRange> accountSettingRanges() {
    std::vector<AccountSettingRange> ranges;
    for (const auto& r : kRanges) ranges.push_back({r.name, r.low, r.high});
    return ranges;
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
    if (!body.is_object()) return FieldError{"Body must be a JSON object"};
    for (const auto& [name, value] : body.items()) {
        bool known = name == "noteNomenclature";
        for (const Range& range : kRanges) known = known || name == range.name;
        if (!known) return FieldError{"Unknown field: " + name};
    }
    AccountSettings settings;
    for (const Range& range : kRanges) {
        auto value = detail::integerInRange(body, range.name, range.low, range.high);
        if (!value) {
            return FieldError{std::string(range.name) + " must be an integer from " + std::to_string(range.low) +
                              " to " + std::to_string(range.high)};
        }
        settings.*range.field = static_cast<int>(*value);
    }
    auto it = body.find("noteNomenclature");
    if (it == body.end() || !it->is_string() || !isNoteNomenclature(it->get_ref<const std::string&>())) {
        return FieldError{"noteNomenclature must be one of latin, latinMono, anglo"};
    }
    settings.noteNomenclature = it->get<std::string>();
    return settings;
}

}  // namespace pimlow
