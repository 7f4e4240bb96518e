#include "pimlow/account_settings.h"

#include <string>
#include <variant>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pimlow {
namespace {

// The ranges handed to the settings page are the very ones the server's check applies: each end
// is accepted, one step beyond it refused.
TEST(AccountSettingRanges, AreTheOnesTheCheckApplies) {
    const auto ranges = accountSettingRanges();
    ASSERT_EQ(ranges.size(), 3u);
    for (const auto& range : ranges) {
        for (int value : {range.low - 1, range.low, range.high, range.high + 1}) {
            nlohmann::json body = toJson(AccountSettings{});
            body[std::string(range.name)] = value;
            bool accepted = std::holds_alternative<AccountSettings>(parseAccountSettings(body));
            EXPECT_EQ(accepted, value >= range.low && value <= range.high) << range.name << " = " << value;
        }
    }
}

TEST(AccountSettingRanges, NameTheFieldsWithTheirBounds) {
    const auto ranges = accountSettingRanges();
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].name, "defaultLevel");
    EXPECT_EQ(ranges[1].name, "iterationsPerLevel");
    EXPECT_EQ(ranges[1].low, 1);
    EXPECT_EQ(ranges[1].high, 100);
    EXPECT_EQ(ranges[2].name, "responseTimeSeconds");
    EXPECT_EQ(ranges[2].low, 3);
    EXPECT_EQ(ranges[2].high, 120);
}

}  // namespace
}  // namespace pimlow
