// What the log says of a request: one line per answer for whoever runs the server, and the texts a
// client chose (a path, a name) made safe to put in it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace pimlow::server {

// "GET /api/results 200 1.4 ms": the method, the target's path without its query (which may carry
// what a link should not spread), the status and the time from the request's header to its answer.
// Never a header: cookies stay out of the log.
std::string requestLogLine(std::string_view method, std::string_view target, int status,
                           std::chrono::microseconds took);

// `text` with every byte outside printable ASCII, and the backslash, written as \xHH, cut to
// `maxBytes` with "..." after it: a client cannot start a line of its own in the log nor fill it.
std::string printableForLog(std::string_view text, std::size_t maxBytes);

// `text` (valid UTF-8) in double quotes, control characters, quotes and backslashes escaped as in
// JSON, cut at a character's boundary to `maxBytes` with "..." after it.
std::string quotedForLog(std::string_view text, std::size_t maxBytes);

}  // namespace pimlow::server
