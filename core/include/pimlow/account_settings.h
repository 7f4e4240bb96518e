// The account settings kept by the server for each user, and the check of their wire form.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "pimlow/field_error.h"
#include "pimlow/pitch.h"

namespace pimlow {

struct AccountSettings {
    int defaultLevel = 1;
    int iterationsPerLevel = 10;
    int responseTimeSeconds = 10;
    Nomenclature noteNomenclature = Nomenclature::Latin;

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

// The four fields, in their order.
void to_json(WireJson& j, const AccountSettings& settings);
// `{name, min, max}`.
void to_json(WireJson& j, const AccountSettingRange& range);
nlohmann::json toJson(const AccountSettings& settings);
// Exactly the four fields, whole numbers in range; anything else names the field at fault.
std::variant<AccountSettings, FieldError> parseAccountSettings(const nlohmann::json& body);

}  // namespace pimlow
