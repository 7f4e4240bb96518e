// The account settings kept by the server for each user, and the check of their wire form.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "pimlow/exercise_result.h"

namespace pimlow {

struct AccountSettings {
    int defaultLevel = 1;
    int iterationsPerLevel = 10;
    int responseTimeSeconds = 10;
    std::string noteNomenclature = "latin";

    bool operator==(const AccountSettings&) const = default;
};

// A whole-number field and the values it may take, both ends included.
struct AccountSettingRange {
    std::string_view name;
    int low;
    int high;
};

// The ranges the server enforces, which the settings page also offers its form.
std::vector<AccountSettingRange> accountSettingRanges();

bool isNoteNomenclature(std::string_view text);
nlohmann::json toJson(const AccountSettings& settings);
// Exactly the four fields, whole numbers in range; anything else names the field at fault.
std::variant<AccountSettings, FieldError> parseAccountSettings(const nlohmann::json& body);

}  // namespace pimlow
