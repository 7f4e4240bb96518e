// Who sent a request: the connection's remote address or, behind a reverse proxy that the server
// trusts (TRUSTED_PROXIES), the client that proxy names in X-Forwarded-For. Anyone can write that
// header, so it counts only when the connection itself comes from a trusted proxy.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/http_message.h"

namespace pimlow::server {

// An address or a network ("10.0.0.0/8", "::1"); IPv4 is kept in its IPv6-mapped form.
struct AddressRange {
    std::array<std::uint8_t, 16> bytes{};
    int prefixBits = 128;

    bool contains(const std::array<std::uint8_t, 16>& address) const;
    bool operator==(const AddressRange&) const = default;
};

// A comma-separated list of addresses and networks; none when any entry is not one.
std::optional<std::vector<AddressRange>> parseAddressRanges(std::string_view text);

// The client's address as text ("203.0.113.7", "2001:db8::1"). From a trusted proxy: the nearest
// address in X-Forwarded-For (read from the right) that is not itself a trusted proxy; the
// proxy's own when the header is missing or its last entry is not an address.
std::string clientAddress(const HttpRequest& request, const std::vector<AddressRange>& trustedProxies);

// What one client holds of the address space, as throttles count it: an IPv4 address whole, an
// IPv6 one by its /64, a subscriber's usual share (anyone given one holds all its addresses).
std::string addressKey(std::string_view address);

}  // namespace pimlow::server
