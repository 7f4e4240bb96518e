// A request as the handlers see it (read whole, guards not yet applied) and the answer they give.
// Plain types, so that only the connection layer includes Boost.Beast.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pimlow::server {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;       // as sent, e.g. "GET"
    std::string target;       // as sent, e.g. "/login?next=%2F"
    std::string path;         // the target's path, percent-decoded
    std::string peerAddress;  // the connection's other end: the client, or the proxy before it
    HeaderList headers;       // the header section only: trailer fields are dropped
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
    // Bytes that outlive the answer (an interface file mapped at start) are lent, not copied:
    // when `lentOwner` is set, `lentBody` is sent instead of `body`.
    std::string_view lentBody;
    std::shared_ptr<const void> lentOwner;
    bool closeConnection = false;

    std::string_view bytes() const { return lentOwner ? lentBody : std::string_view(body); }
};

// ASCII letters match without regard to case, as in header names, tokens and media types.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// An answer whose JSON body is {"error": message}, never stored by a cache.
HttpResponse errorResponse(int status, std::string_view message);

// The path of a request target with its percent-escapes decoded; "" when the target has no path.
std::string decodedPath(std::string_view target);

}  // namespace pimlow::server
