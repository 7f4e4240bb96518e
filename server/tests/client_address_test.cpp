/*
 * Tests three client-address helpers. parseAddressRanges turns a comma-separated list of addresses
 * or CIDR networks into ranges, or returns nothing. clientAddress decides which address a request
 * counts as coming from, using the peer and its X-Forwarded-For headers weighed against the
 * trusted proxies. addressKey groups addresses for throttles. Each test runs a table of cases, and
 * SCOPED_TRACE tags every row so that a failure names it.
 */
#include "http/client_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pimlow::server {
namespace {

// Each forwarded string becomes a separate X-Forwarded-For header, so passing two strings models a
// header sent twice.
HttpRequest from(const std::string& peer, const std::vector<std::string>& forwarded = {}) {
    HttpRequest request;
    request.peerAddress = peer;
    for (const std::string& value : forwarded) request.headers.emplace_back("X-Forwarded-For", value);
    return request;
}

TEST(ClientAddress, TrustedProxiesAreAddressesAndNetworks) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"127.0.0.1", true},
        {"10.0.0.0/8, ::1", true},
        {" 192.168.1.0/24 ,fd00::/8 ", true},
        {"", false},
        {"127.0.0.1,", false},
        {"10.0.0.0/33", false},
        {"::1/129", false},
        {"10.0.0.0/", false},
        {"nginx.internal", false},
        {"10.0.0.0/8x", false},
        {"fe80::1%eth0", false},
        {"1.2.3.4/-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Only success is checked. One bad entry, such as a trailing comma, a zone suffix or a
        // prefix above 32 for IPv4 or 128 for IPv6, rejects the whole list.
        EXPECT_EQ(parseAddressRanges(c.text).has_value(), c.valid);
    }
    const auto ranges = parseAddressRanges("10.1.2.3/8").value();
    EXPECT_TRUE(ranges[0].contains(parseAddressRanges("10.200.0.1")->front().bytes));
    EXPECT_FALSE(ranges[0].contains(parseAddressRanges("11.0.0.1")->front().bytes));
}

// The threat: a client that writes its own X-Forwarded-For to pass for someone else, and so takes
// the throttles of another address, or escapes its own.
TEST(ClientAddress, TheForwardedClientCountsOnlyFromATrustedProxy) {
    const auto trusted = parseAddressRanges("127.0.0.1, 10.0.0.0/8").value();
    struct Case {
        const char* threat;
        HttpRequest request;
        std::vector<AddressRange> proxies;
        const char* client;
    };
    // The rows expect the list to be read from its right end. Trusted hops are skipped and the
    // first untrusted entry wins. An entry that is not an address leaves the last trusted hop as
    // the client.
    const Case cases[] = {
        {"without trusted proxies the header is anyone's words",
         from("198.51.100.4", {"203.0.113.7"}),
         {},
         "198.51.100.4"},
        {"a client that is not a proxy names another", from("198.51.100.4", {"203.0.113.7"}), trusted, "198.51.100.4"},
        {"the proxy names its client", from("127.0.0.1", {"203.0.113.7"}), trusted, "203.0.113.7"},
        {"a client's own entry, left of what the proxy appended, is not read",
         from("127.0.0.1", {"192.0.2.66, 203.0.113.7"}), trusted, "203.0.113.7"},
        {"proxies in a row are passed over", from("127.0.0.1", {"203.0.113.7, 10.0.0.5"}), trusted, "203.0.113.7"},
        {"headers given twice read as one list", from("127.0.0.1", {"192.0.2.66", "203.0.113.7"}), trusted,
         "203.0.113.7"},
        {"a proxy without the header is its own client", from("127.0.0.1"), trusted, "127.0.0.1"},
        {"an entry that is no address stops the reading at the last trusted hop",
         from("127.0.0.1", {"203.0.113.7, unknown"}), trusted, "127.0.0.1"},
        {"IPv6 clients", from("127.0.0.1", {"2001:db8::7"}), trusted, "2001:db8::7"},
        {"an IPv4 client of an IPv6 socket", from("::ffff:198.51.100.4"), {}, "198.51.100.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threat);
        EXPECT_EQ(clientAddress(c.request, c.proxies), c.client);
    }
}

// One subscriber is given a whole IPv6 /64: counting its addresses one by one would give it 2^64 tries.
TEST(ClientAddress, ThrottlesCountIpv6ByItsSixtyFour) {
    EXPECT_EQ(addressKey("203.0.113.7"), "203.0.113.7");
    EXPECT_EQ(addressKey("2001:db8:1:2:aaaa::1"), addressKey("2001:db8:1:2:bbbb::2"));
    EXPECT_NE(addressKey("2001:db8:1:2::1"), addressKey("2001:db8:1:3::1"));
    // An IPv6 key keeps the /64 network with its prefix length, so two hosts in one /64 share a
    // throttle. An IPv4 address is its own key.
    EXPECT_EQ(addressKey("2001:db8:1:2::1"), "2001:db8:1:2::/64");
}

}  // namespace
}  // namespace pimlow::server
