/*
 * Parses trusted-proxy lists into prefix ranges, and works out which client sent a request from
 * its peer address and X-Forwarded-For. Every address is first made IPv6, with IPv4 in its mapped
 * form, so ranges and lookups compare the same 16 bytes bit by bit. A range's prefix is stored
 * already counted over 128 bits. clientAddress walks the forwarded list from the right while its
 * hops are trusted. addressKey groups addresses for throttling.
 */
#include "http/client_address.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>

#include <charconv>

namespace pimlow::server {
namespace {

namespace ip = boost::asio::ip;

// Only spaces and tabs are stripped, the white space that header lists and configured lists use
// around commas.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// IPv4 as its IPv6-mapped form, so that one comparison serves both.
std::optional<ip::address_v6> parsedAddress(std::string_view text) {
    boost::system::error_code ec;
    const ip::address address = ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    if (address.is_v4()) return ip::make_address_v6(ip::v4_mapped, address.to_v4());
    // A zone ("fe80::1%eth0") names an interface of the sender's, not a client.
    if (address.to_v6().scope_id() != 0) return std::nullopt;
    return address.to_v6();
}

std::string shown(const ip::address_v6& address) {
    if (address.is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, address).to_string();
    return address.to_string();
}

bool trusted(const ip::address_v6& address, const std::vector<AddressRange>& ranges) {
    const auto bytes = address.to_bytes();
    for (const AddressRange& range : ranges) {
        if (range.contains(bytes)) return true;
    }
    return false;
}

std::optional<AddressRange> parsedRange(std::string_view text) {
    const std::size_t slash = text.find('/');
    auto address = parsedAddress(trimmed(text.substr(0, slash)));
    if (!address) return std::nullopt;
    AddressRange range;
    range.bytes = address->to_bytes();
    const int width = address->is_v4_mapped() ? 32 : 128;
    int bits = width;
    if (slash != std::string_view::npos) {
        const std::string_view digits = trimmed(text.substr(slash + 1));
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || bits < 0 || bits > width) {
            return std::nullopt;
        }
    }
    range.prefixBits = bits + (128 - width);
    // The address's bits past the prefix are not part of the network.
    for (int bit = range.prefixBits; bit < 128; ++bit) {
        range.bytes[static_cast<std::size_t>(bit / 8)] &= static_cast<std::uint8_t>(~(0x80u >> (bit % 8)));
    }
    return range;
}

}  // namespace

bool AddressRange::contains(const std::array<std::uint8_t, 16>& address) const {
    // Bits are compared from the most significant bit of byte 0 onward. A prefix of 0 matches
    // every address.
    for (int bit = 0; bit < prefixBits; ++bit) {
        const auto mask = static_cast<std::uint8_t>(0x80u >> (bit % 8));
        const auto at = static_cast<std::size_t>(bit / 8);
        if ((address[at] & mask) != (bytes[at] & mask)) return false;
    }
    return true;
}

// Any bad entry rejects the whole list. That includes the empty entry in "a,,b", one after a
// trailing comma, and an empty text.
std::optional<std::vector<AddressRange>> parseAddressRanges(std::string_view text) {
    std::vector<AddressRange> ranges;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view entry = trimmed(text.substr(0, comma));
        auto range = parsedRange(entry);
        if (!range) return std::nullopt;
        ranges.push_back(*range);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return ranges;
}

std::string clientAddress(const HttpRequest& request, const std::vector<AddressRange>& trustedProxies) {
    auto hop = parsedAddress(request.peerAddress);
    // A peer that is not an address is returned as it came. An untrusted peer makes the header
    // count for nothing.
    if (!hop) return request.peerAddress;
    if (!trusted(*hop, trustedProxies)) return shown(*hop);
    // Each proxy appends the address it was reached from: the list reads from the client on the
    // left to the last proxy on the right. Entries left of the first untrusted one may be anything
    // the client wrote.
    std::string forwarded;
    for (const auto& [name, value] : request.headers) {
        // Repeated X-Forwarded-For headers are joined in order with commas and read as one list.
        if (equalsIgnoringCase(name, "X-Forwarded-For")) forwarded += (forwarded.empty() ? "" : ",") + value;
    }
    std::string_view rest = forwarded;
    while (!trimmed(rest).empty()) {
        const std::size_t comma = rest.rfind(',');
        const std::string_view entry = trimmed(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        auto address = parsedAddress(entry);
        if (!address) break;
        hop = address;
        if (!trusted(*hop, trustedProxies)) break;
    }
    return shown(*hop);
}

std::string addressKey(std::string_view address) {
    auto parsed = parsedAddress(address);
    if (!parsed) return std::string(address);
    if (parsed->is_v4_mapped()) return shown(*parsed);
    auto bytes = parsed->to_bytes();
    // The interface half is zeroed, so "2001:db8::1" gives "2001:db8::/64". Text that does not
    // parse is its own key.
    for (std::size_t i = 8; i < 16; ++i) bytes[i] = 0;
    return ip::address_v6(bytes).to_string() + "/64";
}

}  // namespace pimlow::server
