#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "program/config.h"

namespace pimlow::server {
namespace {

// PUBLIC_ORIGIN names one https origin: the form it is compared in, or a refusal of anything more
// or less than an origin.
TEST(PublicOrigin, OnlyAnHttpsOriginIsTaken) {
    struct Case {
        const char* text;
        std::optional<std::string> origin;
    };
    const Case cases[] = {
        {"https://pimlow.example.org", "https://pimlow.example.org"},
        {"https://Pimlow.Example.ORG/", "https://pimlow.example.org"},
        {"HTTPS://pimlow.example.org", "https://pimlow.example.org"},
        {"https://pimlow.example.org:443", "https://pimlow.example.org"},
        {"https://pimlow.example.org:8443", "https://pimlow.example.org:8443"},
        {"https://[2001:db8::1]:8443", "https://[2001:db8::1]:8443"},
        {"https://192.0.2.7", "https://192.0.2.7"},
        {"http://pimlow.example.org", std::nullopt},
        {"pimlow.example.org", std::nullopt},
        {"https://", std::nullopt},
        {"https://pimlow.example.org/app", std::nullopt},
        {"https://pimlow.example.org//", std::nullopt},
        {"https://pimlow.example.org?x=1", std::nullopt},
        {"https://user@pimlow.example.org", std::nullopt},
        {"https://pimlow.example.org:0", std::nullopt},
        {"https://pimlow.example.org:65536", std::nullopt},
        {"https://pimlow.example.org:", std::nullopt},
        {"https://pimlow example.org", std::nullopt},
        {"https://[2001:db8::1", std::nullopt},
        {"https://.example.org", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(httpsOrigin(c.text), c.origin);
    }
}

}  // namespace
}  // namespace pimlow::server
