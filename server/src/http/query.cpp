/*
 * Scans a target's query by hand, without percent-decoding, and gathers every value of one named
 * parameter; the public lookups only decide what to make of that list, and integers are parsed
 * separately under a digit cap.
 */
#include "http/query.h"

#include <vector>

namespace pimlow::server {

namespace {

// The raw values of the parameter, in order.
std::vector<std::string_view> parameterValues(std::string_view target, std::string_view name) {
    std::vector<std::string_view> values;
    const auto mark = target.find('?');
    if (mark == std::string_view::npos) return values;
    std::string_view query = target.substr(mark + 1);
    if (const auto hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
    while (!query.empty()) {
        const auto end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        const auto equals = pair.find('=');
        // A pair without '=' is a bare name, so "?a" matches "a" and yields an empty value.
        if (pair.substr(0, equals) != name) continue;
        values.push_back(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
    }
    return values;
}

}  // namespace

std::optional<std::string> queryParameter(std::string_view target, std::string_view name) {
    const auto values = parameterValues(target, name);
    // Repeated: neither value is taken.
    if (values.size() != 1) return std::nullopt;
    return std::string(values.front());
}

bool hasQueryParameter(std::string_view target, std::string_view name) {
    return !parameterValues(target, name).empty();
}

std::optional<int> parseSmallInteger(std::string_view text, std::size_t maxDigits) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // At most nine digits keep the value below 10^9, so the sum below cannot overflow an int; ""
    // and a lone "-" are refused.
    if (text.empty() || text.size() > maxDigits || maxDigits > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // The leading '-' is not counted against the cap, so "-123456" passes with the default of six.
    return negative ? -value : value;
}

}  // namespace pimlow::server
