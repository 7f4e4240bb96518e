// A request as the handlers see it (read whole, guards not yet applied) and the answer they give.
// Plain types, so that only the connection layer includes Boost.Beast.
#pragma once

#include <chrono>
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

struct Dispatch;  // http_server.h

struct HttpResponse {
    int status = 200;
    HeaderList headers;  // Content-Length is added by the connection layer
    std::string body;
    // Bytes that outlive the answer (an interface file mapped at start) are lent, not copied:
    // when `lentOwner` is set, `lentBody` is sent instead of `body`.
    std::string_view lentBody;
    std::shared_ptr<const void> lentOwner;
    bool closeConnection = false;
    // Work that must go on on another lane before anything is sent (a password's hash, once its
    // account has been read): its answer is sent instead of this one.
    std::shared_ptr<Dispatch> next;
    // Sent no sooner than this: a refusal that must take as long as the answers it could be told from.
    std::chrono::steady_clock::time_point notBefore{};

    std::string_view bytes() const { return lentOwner ? lentBody : std::string_view(body); }
};

// ASCII letters match without regard to case, as in header names, tokens and media types.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// An answer whose JSON body is {"error": message}, never stored by a cache; with a `code`,
// {"error": message, "code": code}, the code naming the interface's text that says it in the user's
// language (a key of web/src/i18n/catalogue.ts starting with "serverError").
HttpResponse errorResponse(int status, std::string_view message, std::string_view code = {});

// The path of a request target with its percent-escapes decoded; "" when the target has no path.
std::string decodedPath(std::string_view target);

}  // namespace pimlow::server
