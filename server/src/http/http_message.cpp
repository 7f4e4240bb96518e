/*
 * Helpers for requests and answers: ASCII case-insensitive matching, which the header lookups use;
 * a JSON error answer; and decoding of a target's path. header returns the first match, while
 * headerCount counts every match, so a repeated header shows as a count above one.
 */
#include "http/http_message.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pimlow::server {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 marks a character that is not a hex digit.
    return -1;
}

char asciiLower(char c) {
    // Only ASCII letters fold; bytes of multi-byte UTF-8 must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [n, value] : headers) {
        if (equalsIgnoringCase(n, name)) return value;
    }
    return "";
}

bool HttpRequest::hasHeader(std::string_view name) const {
    return headerCount(name) > 0;
}

std::size_t HttpRequest::headerCount(std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(headers.begin(), headers.end(),
                                                  [&](const auto& h) { return equalsIgnoringCase(h.first, name); }));
}

HttpResponse errorResponse(int status, std::string_view message) {
    HttpResponse res;
    res.status = status;
    res.headers = {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}};
    // The replace handler substitutes invalid UTF-8 in the message instead of letting dump throw.
    res.body = nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return res;
}

std::string decodedPath(std::string_view target) {
    if (target.empty() || target.front() != '/') return "";
    // The query and fragment are cut off before decoding, so an escaped "%3F" stays in the path as
    // "?".
    target = target.substr(0, target.find_first_of("?#"));
    std::string path;
    path.reserve(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
        // Only a '%' followed by two hex digits is decoded: "%2F" becomes "/", while "%zz" and a
        // trailing "%4" stay literal. Decoded bytes are not scanned again, so "%252F" becomes
        // "%2F".
        if (target[i] == '%' && i + 2 < target.size()) {
            const int high = hexValue(target[i + 1]), low = hexValue(target[i + 2]);
            if (high >= 0 && low >= 0) {
                path.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        path.push_back(target[i]);
    }
    return path;
}

}  // namespace pimlow::server
