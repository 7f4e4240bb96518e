/*
 * Checks the Transfer-Encoding and Expect values of a request; both first split every value into
 * trimmed, comma-separated elements, so "gzip, chunked" sent in one header or in two is judged the
 * same.
 */
#include "http/request_framing.h"

#include "http/http_message.h"

namespace pimlow::server {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The non-empty elements of comma-separated lists, across every value given.
std::vector<std::string_view> listElements(const std::vector<std::string_view>& values) {
    std::vector<std::string_view> elements;
    for (std::string_view value : values) {
        for (std::size_t start = 0;;) {
            const std::size_t comma = value.find(',', start);
            // When no comma is left, comma - start wraps to a huge count and substr takes the rest
            // of the value.
            const std::string_view element = trimmed(value.substr(start, comma - start));
            if (!element.empty()) elements.push_back(element);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    return elements;
}

}  // namespace

std::optional<FramingRefusal> transferCodingRefusal(const std::vector<std::string_view>& values, unsigned version) {
    if (values.empty()) return std::nullopt;
    if (version < 11) return FramingRefusal{400, "Transfer-Encoding is not allowed in HTTP/1.0"};
    const auto codings = listElements(values);
    // A header with only empty elements, such as ", ", counts as given but names no coding, and is
    // refused like any list not ending in chunked.
    if (codings.empty() || !equalsIgnoringCase(codings.back(), "chunked")) {
        return FramingRefusal{400, "Transfer-Encoding must end with chunked"};
    }
    for (std::size_t i = 0; i + 1 < codings.size(); ++i) {
        if (equalsIgnoringCase(codings[i], "chunked")) return FramingRefusal{400, "chunked may be applied only once"};
    }
    // Reached only when chunked is last and appears once, so "gzip, chunked" gets 501 while
    // "chunked, chunked" has already got 400.
    if (codings.size() > 1) return FramingRefusal{501, "Only the chunked transfer coding is supported"};
    return std::nullopt;
}

Expectation expectation(const std::vector<std::string_view>& values) {
    const auto elements = listElements(values);
    // An Expect header that is given but empty is not treated as absent.
    if (elements.empty()) return values.empty() ? Expectation::None : Expectation::Unsupported;
    for (std::string_view element : elements) {
        if (!equalsIgnoringCase(element, "100-continue")) return Expectation::Unsupported;
    }
    return Expectation::Continue;
}

}  // namespace pimlow::server
