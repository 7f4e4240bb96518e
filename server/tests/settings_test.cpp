// The account settings: defaults, what is stored, and what is refused.
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

// What GET /api/settings returns for an account that has saved nothing.
const json kDefaults = {
    {"defaultLevel", 1}, {"iterationsPerLevel", 10}, {"responseTimeSeconds", 10}, {"noteNomenclature", "latin"}};

TEST_F(ServerTest, SettingsStartAtTheDefaultsAndKeepWhatIsSaved) {
    ApiClient anna = signedIn("Anna");
    ApiClient ben = signedIn("Ben");
    EXPECT_EQ(anna.call("GET", "/api/settings").parsed(), kDefaults);

    // The first three rows reach the accepted limits: levels 1 to 5, 1 to 100 iterations, and 3 to
    // 120 seconds. The last row lists the keys in another order, which json equality ignores.
    const json saved[] = {
        {{"defaultLevel", 3}, {"iterationsPerLevel", 25}, {"responseTimeSeconds", 30}, {"noteNomenclature", "anglo"}},
        {{"defaultLevel", 5},
         {"iterationsPerLevel", 100},
         {"responseTimeSeconds", 120},
         {"noteNomenclature", "latinMono"}},
        {{"defaultLevel", 1}, {"iterationsPerLevel", 1}, {"responseTimeSeconds", 3}, {"noteNomenclature", "latin"}},
        {{"noteNomenclature", "anglo"}, {"responseTimeSeconds", 7}, {"iterationsPerLevel", 8}, {"defaultLevel", 4}},
    };
    for (const json& settings : saved) {
        SCOPED_TRACE(settings.dump());
        Reply put = anna.call("PUT", "/api/settings", settings);
        // Any 2xx status counts as a successful save.
        EXPECT_EQ(put.status / 100, 2) << put.body;
        Reply get = anna.call("GET", "/api/settings");
        EXPECT_EQ(get.status, 200);
        EXPECT_EQ(get.parsed(), settings);
    }
    // Each account has its own.
    EXPECT_EQ(ben.call("GET", "/api/settings").parsed(), kDefaults);
}

TEST_F(ServerTest, SettingsRefusalsNameTheFieldAndChangeNothing) {
    ApiClient client = signedIn("Anna");
    // Differs from kDefaults, so a refusal that reset the settings would show at the last GET.
    const json stored = {
        {"defaultLevel", 2}, {"iterationsPerLevel", 20}, {"responseTimeSeconds", 15}, {"noteNomenclature", "anglo"}};
    ASSERT_EQ(client.call("PUT", "/api/settings", stored).status / 100, 2);

    const json missing = json::value_t::discarded;  // the field left out
    // Each field is paired with values just outside its range, fractions, wrong types, a
    // differently cased name and a missing entry. The theme row checks that an unknown extra key
    // is refused too.
    const std::pair<const char*, std::vector<json>> cases[] = {
        {"iterationsPerLevel", {0, 101, 10.5, "10", nullptr, missing}},
        {"responseTimeSeconds", {2, 121, 2.999, true, missing}},
        {"defaultLevel", {0, 6, -1, 1e300, json::array({1}), missing}},
        {"noteNomenclature", {"solfege", "Latin", 1, missing}},
        {"theme", {"dark"}},  // an unknown extra field
    };
    for (const auto& [field, values] : cases) {
        for (const json& value : values) {
            // Starts from the stored body each time, so each request has exactly one wrong field.
            json body = stored;
            // A discarded value makes the loop erase the field rather than set it.
            if (value.is_discarded()) {
                body.erase(field);
            } else {
                body[field] = value;
            }
            SCOPED_TRACE(body.dump());
            Reply reply = client.call("PUT", "/api/settings", body);
            EXPECT_EQ(reply.status, 400);
            // The error message must name the offending field.
            EXPECT_NE(reply.error().find(field), std::string::npos) << reply.body;
        }
    }
    // Bodies that are not a settings object at all go out as raw text through callText.
    for (const json& body : {json::array(), json("settings"), json(42), json(nullptr), json::object()}) {
        SCOPED_TRACE(body.dump());
        Reply reply = client.callText("PUT", "/api/settings", body.dump());
        EXPECT_EQ(reply.status, 400);
        EXPECT_FALSE(reply.error().empty());
    }
    // After every refusal, the settings first saved are still the ones returned.
    EXPECT_EQ(client.call("GET", "/api/settings").parsed(), stored);
}

}  // namespace
}  // namespace pimlow::test
