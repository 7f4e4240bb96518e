/*
 * Loads every regular file under a directory once, mapped into memory and keyed by its path
 * relative to the directory, and answers requests from that table. A request path is normalised
 * into a key, a missing key falls back to index.html, and a precompressed .br or .gz sibling is
 * sent in place of the file when Accept-Encoding allows it. After construction the table is only
 * read.
 */
#include "http/static_files.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <system_error>

namespace pimlow::server {
namespace {

constexpr const char* kPage = "index.html";
constexpr const char* kImmutable = "public, max-age=31536000, immutable";
constexpr const char* kRevalidate = "no-cache";

std::string_view contentType(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    // Extensions are compared exactly, so ".HTML" falls through to application/octet-stream.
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

// The q parameter of one list item: 1 when absent, 0 when it cannot be read.
double quality(std::string_view parameters) {
    while (!parameters.empty()) {
        const std::size_t end = std::min(parameters.find(';'), parameters.size());
        std::string_view parameter = trimmed(parameters.substr(0, end));
        parameters.remove_prefix(std::min(end + 1, parameters.size()));
        const std::size_t eq = parameter.find('=');
        // Parameters other than q are skipped; only the first q is read.
        if (eq == std::string_view::npos || !equalsIgnoringCase(trimmed(parameter.substr(0, eq)), "q")) continue;
        const std::string_view value = trimmed(parameter.substr(eq + 1));
        double q = 0;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), q);
        // The value must be consumed whole and lie in 0 to 1: "q=0.5" gives 0.5, while "q=abc" or
        // "q=2" gives 0, which refuses the item.
        if (ec != std::errc() || ptr != value.data() + value.size() || q < 0 || q > 1) return 0;
        return q;
    }
    return 1;
}

// Hashed file names under assets/ never change their content; everything else is checked each time.
bool isHashedAsset(std::string_view key) {
    return key.rfind("assets/", 0) == 0;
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
        // Repeats of one coding keep their highest q, and a named coding overrides "*" either way:
        // "br;q=0, *" refuses br, while "*;q=0.2" alone accepts it. An empty header accepts
        // nothing.
        if (equalsIgnoringCase(name, coding)) named = std::max(named.value_or(0), q);
        if (name == "*") wildcard = q;
    }
    return named ? *named > 0 : wildcard.value_or(0) > 0;
}

std::string fileKey(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos ||
        path.find('\\') != std::string_view::npos) {
        return "";
    }
    // Dropping the leading slash makes the path relative, and normalising folds "." and "..":
    // "/a/../b" becomes "b", while "/../x" starts with ".." and is refused.
    const auto normal = std::filesystem::path(path.substr(1)).lexically_normal();
    // The bare "/" normalises to empty and yields "", which find reads as index.html.
    if (normal.empty() || normal.is_absolute() || *normal.begin() == "..") return "";
    return normal.generic_string();
}

StaticFiles::StaticFiles(const std::filesystem::path& distDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root = fs::canonical(distDir, ec);
    // When the directory cannot be resolved the table stays empty and every request gets the 404
    // in serve.
    if (ec) return;
    // Nothing outside DIST_DIR, whatever a name says: every file is checked once, after its links.
    auto inside = [&root](const fs::path& file) {
        std::error_code error;
        const fs::path real = fs::canonical(file, error);
        if (error || !fs::is_regular_file(real, error)) return false;
        auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
        // The file's resolved path must start with every component of the root's and have at least
        // one more, so the root itself and any link leading out of it are left out.
        return rootEnd == root.end() && fileIt != real.end();
    };
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!inside(it->path())) continue;
        auto file = MappedFile::open(it->path());
        if (!file) continue;
        // The key comes from the path as walked, not as resolved, so a link inside the directory
        // is served under its own name.
        const std::string key = it->path().lexically_relative(root).generic_string();
        files_[key] = Entry{
            std::string(contentType(it->path())), isHashedAsset(key) ? kImmutable : kRevalidate, std::move(file), {}};
    }
    for (auto& [key, entry] : files_) {
        for (auto [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
            if (auto variant = files_.find(key + suffix); variant != files_.end()) {
                // br is looked for before gzip, and serve takes the first variant accepted, so br
                // wins when both are allowed; a ".br" file also stays an entry of its own.
                entry.variants.push_back({coding, variant->second.file});
            }
        }
    }
}

const StaticFiles::Entry* StaticFiles::find(std::string_view path) const {
    const std::string key = fileKey(path);
    // An empty key, from "/" or from a refused path, looks up the page itself.
    if (auto it = files_.find(key.empty() ? kPage : key); it != files_.end()) return &it->second;
    // The interface shows its own not-found page.
    auto page = files_.find(kPage);
    // Nothing is served only when index.html itself is absent.
    return page == files_.end() ? nullptr : &page->second;
}

HttpResponse StaticFiles::serve(const HttpRequest& req) const {
    const Entry* entry = find(req.path);
    if (entry == nullptr) return errorResponse(404, "The interface files are missing", "serverErrorInterfaceMissing");

    HttpResponse res;
    res.headers = {
        {"Content-Type", entry->contentType},
        {"Cache-Control", entry->cacheControl},
        {"X-Content-Type-Options", "nosniff"},
        // No other page may frame the interface and trick a click out of its user.
        {"Content-Security-Policy", "frame-ancestors 'none'"},
        {"X-Frame-Options", "DENY"},
    };
    const MappedFile* body = entry->file.get();
    // The owner is set beside the body view and switched together with it below, so lentOwner
    // holds the mapping that lentBody points into.
    res.lentOwner = entry->file;
    if (!entry->variants.empty()) {
        // Vary is sent whenever a variant exists, even if none is chosen, because the answer
        // depends on Accept-Encoding either way.
        res.headers.emplace_back("Vary", "Accept-Encoding");
        const std::string acceptEncoding = req.header("Accept-Encoding");
        for (const Variant& variant : entry->variants) {
            if (!acceptsEncoding(acceptEncoding, variant.coding)) continue;
            res.headers.emplace_back("Content-Encoding", variant.coding);
            body = variant.file.get();
            res.lentOwner = variant.file;
            break;
        }
    }
    res.lentBody = body->bytes();
    return res;
}

}  // namespace pimlow::server
