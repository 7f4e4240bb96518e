// How a request's body is delimited, decided from its header before any of the body is read. A
// body whose end is in doubt is never read: what a proxy or a browser takes for its end might
// differ, and the rest would run as a request of its own.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace pimlow::server {

struct FramingRefusal {
    int status;  // 400, or 501 for a coding this server does not decode
    const char* message;
};

// Every Transfer-Encoding value of a request, in order. Only "chunked" alone is read: a coding
// other than chunked, chunked anywhere but last or twice, or any coding on HTTP/1.0 is refused.
std::optional<FramingRefusal> transferCodingRefusal(const std::vector<std::string_view>& values, unsigned version);

enum class Expectation { None, Continue, Unsupported };
// The Expect values of a request: "100-continue" is met, anything else cannot be.
Expectation expectation(const std::vector<std::string_view>& values);

}  // namespace pimlow::server
