#include "static_files.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace pimlow::server {
namespace {

std::string_view contentType(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
    if (ext == ".css") return "text/css; charset=utf-8";
    if (ext == ".json" || ext == ".map") return "application/json";
    if (ext == ".webmanifest") return "application/manifest+json";
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".png") return "image/png";
    if (ext == ".ico") return "image/x-icon";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".webp") return "image/webp";
    if (ext == ".woff2") return "font/woff2";
    if (ext == ".woff") return "font/woff";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    if (ext == ".xml" || ext == ".musicxml") return "application/xml";
    return "application/octet-stream";
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The q parameter of one list item: 1 when absent, 0 when it cannot be read.
double quality(std::string_view parameters) {
    while (!parameters.empty()) {
        const std::size_t end = std::min(parameters.find(';'), parameters.size());
        std::string_view parameter = trimmed(parameters.substr(0, end));
        parameters.remove_prefix(std::min(end + 1, parameters.size()));
        const std::size_t eq = parameter.find('=');
        if (eq == std::string_view::npos || !equalsIgnoringCase(trimmed(parameter.substr(0, eq)), "q")) continue;
        const std::string_view value = trimmed(parameter.substr(eq + 1));
        double q = 0;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), q);
        if (ec != std::errc() || ptr != value.data() + value.size() || q < 0 || q > 1) return 0;
        return q;
    }
    return 1;
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

HttpResponse filesMissing() {
    HttpResponse res;
    res.status = 404;
    res.headers = {{"Content-Type", "application/json"}};
    res.body = "{\"error\":\"The interface files are missing\"}";
    return res;
}

}  // namespace

bool acceptsEncoding(std::string_view header, std::string_view coding) {
    std::optional<double> named, wildcard;
    while (!header.empty()) {
        const std::size_t end = std::min(header.find(','), header.size());
        const std::string_view item = header.substr(0, end);
        header.remove_prefix(std::min(end + 1, header.size()));
        const std::size_t semicolon = std::min(item.find(';'), item.size());
        const std::string_view name = trimmed(item.substr(0, semicolon));
        const double q = quality(item.substr(std::min(semicolon + 1, item.size())));
        if (equalsIgnoringCase(name, coding)) named = std::max(named.value_or(0), q);
        if (name == "*") wildcard = q;
    }
    return named ? *named > 0 : wildcard.value_or(0) > 0;
}

StaticFiles::StaticFiles(std::filesystem::path distDir) {
    std::error_code ec;
    root_ = std::filesystem::weakly_canonical(distDir, ec);
    if (ec) root_ = std::move(distDir);
}

std::optional<std::filesystem::path> StaticFiles::inside(const std::filesystem::path& candidate) const {
    std::error_code ec;
    const auto file = std::filesystem::weakly_canonical(candidate, ec);
    if (ec) return std::nullopt;
    // Nothing outside DIST_DIR, whatever the path says (.., symbolic links, encoded slashes).
    auto [rootEnd, fileIt] = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
    if (rootEnd != root_.end() || fileIt == file.end() || !std::filesystem::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    return file;
}

HttpResponse StaticFiles::serve(const HttpRequest& req) const {
    const std::string relative = req.path.size() > 1 ? req.path.substr(1) : "index.html";
    std::optional<std::filesystem::path> file;
    if (relative.find('\0') == std::string::npos && relative.find('\\') == std::string::npos) {
        file = inside(root_ / relative);
    }
    const bool found = file.has_value();
    if (!found) file = inside(root_ / "index.html");  // the interface shows its own not-found page
    if (!file) return filesMissing();
    const std::filesystem::path& served = *file;

    HttpResponse res;
    const bool hashedAsset = found && req.path.rfind("/assets/", 0) == 0;
    res.setHeader("Cache-Control", hashedAsset ? "public, max-age=31536000, immutable" : "no-cache");
    res.setHeader("X-Content-Type-Options", "nosniff");
    res.setHeader("Content-Type", std::string(contentType(served)));

    const std::string acceptEncoding = req.header("Accept-Encoding");
    for (auto [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
        auto name = served;
        name += suffix;
        // The variant passes the same check as the file: a link may not lead out of DIST_DIR.
        auto variant = inside(name);
        if (!variant) continue;
        res.setHeader("Vary", "Accept-Encoding");
        if (!acceptsEncoding(acceptEncoding, coding)) continue;
        auto body = readFile(*variant);
        if (!body) break;
        res.setHeader("Content-Encoding", coding);
        res.body = std::move(*body);
        return res;
    }
    auto body = readFile(served);
    if (!body) return filesMissing();
    res.body = std::move(*body);
    return res;
}

}  // namespace pimlow::server
