// A request as the handlers see it (read whole, guards not yet applied) and the answer they give.
// Plain types, so that only the connection layer includes Boost.Beast.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pimlow::server {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;  // as sent, e.g. "GET"
    std::string target;  // as sent, e.g. "/login?next=%2F"
    std::string path;    // the target's path, percent-decoded
    HeaderList headers;
    std::string body;

    // The first value of a header (names match without regard to case), "" when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    std::size_t headerCount(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    HeaderList headers;  // Content-Length is added by the connection layer
    std::string body;
    bool closeConnection = false;

    void setHeader(std::string name, std::string value);  // replaces a header of that name
};

bool headerNameEquals(std::string_view a, std::string_view b);

// The path of a request target with its percent-escapes decoded; "" when the target has no path.
std::string decodedPath(std::string_view target);

}  // namespace pimlow::server
