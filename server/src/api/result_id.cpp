/*
 * Checks a UUID's text against a fixed 36-character shape, one character at a time. It lowers A to
 * F while copying, so each accepted id has one spelling.
 */
#include "api/result_id.h"

namespace pimlow::server {

std::optional<std::string> canonicalUuid(std::string_view text) {
    static constexpr std::string_view kShape = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    if (text.size() != kShape.size()) return std::nullopt;
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (kShape[i] == '-') {
            if (c != '-') return std::nullopt;
        } else if (c >= 'A' && c <= 'F') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace pimlow::server
