/*
 * Builds the per-request log line and the two escapers that put client text into the log: one
 * turns every non-printable byte into \xHH, the other quotes UTF-8 as JSON does.
 */
#include "http/request_log.h"

#include <spdlog/fmt/fmt.h>

namespace pimlow::server {
namespace {

constexpr std::size_t kMaxLoggedPath = 200;
constexpr std::size_t kMaxLoggedMethod = 16;
constexpr char kHex[] = "0123456789abcdef";

void appendEscapedByte(std::string& out, unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
}

}  // namespace

std::string printableForLog(std::string_view text, std::size_t maxBytes) {
    const bool cut = text.size() > maxBytes;
    if (cut) text = text.substr(0, maxBytes);
    std::string out;
    out.reserve(text.size() + 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // The backslash is escaped too, so every "\x" in the output starts an escape and none was
        // sent literally.
        if (c < 0x20 || c > 0x7e || c == '\\') {
            appendEscapedByte(out, c);
        } else {
            out += ch;
        }
    }
    // The reserve above leaves room for these three bytes when nothing needed escaping.
    if (cut) out += "...";
    return out;
}

std::string quotedForLog(std::string_view text, std::size_t maxBytes) {
    const bool cut = text.size() > maxBytes;
    if (cut) {
        std::size_t end = maxBytes;
        // Back to the first byte of a character: continuation bytes are 10xxxxxx.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
        text = text.substr(0, end);
    }
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += text[i];
        } else if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\u{:04x}", c);
        } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
            // C1 controls (U+0080 to U+009F), which a terminal may take as commands.
            out += fmt::format("\\u{:04x}", next);
            ++i;
        } else {
            out += text[i];
        }
    }
    out += cut ? "...\"" : "\"";
    return out;
}

std::string requestLogLine(std::string_view method, std::string_view target, int status,
                           std::chrono::microseconds took) {
    const std::string_view path = target.substr(0, target.find_first_of("?#"));
    // Microseconds are divided by 1000 and printed with one decimal: 1400 µs becomes "1.4 ms".
    return fmt::format("{} {} {} {:.1f} ms", method.empty() ? "-" : printableForLog(method, kMaxLoggedMethod),
                       path.empty() ? "-" : printableForLog(path, kMaxLoggedPath), status,
                       static_cast<double>(took.count()) / 1000.0);
}

}  // namespace pimlow::server
