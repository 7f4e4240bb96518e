#include "static_files.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>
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

bool accepts(const httplib::Request& req, std::string_view coding) {
    const std::string header = req.get_header_value("Accept-Encoding");
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(',', at);
        if (end == std::string::npos) end = header.size();
        std::string_view item(header.data() + at, end - at);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        std::string_view name = item.substr(0, item.find(';'));
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name == coding && item.find("q=0") == std::string_view::npos) return true;
        at = end + 1;
    }
    return false;
}

bool isRegularFile(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

std::shared_ptr<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream out;
    out << in.rdbuf();
    return std::make_shared<std::string>(std::move(out).str());
}

}  // namespace

StaticFiles::StaticFiles(std::filesystem::path distDir) {
    std::error_code ec;
    root_ = std::filesystem::weakly_canonical(distDir, ec);
    if (ec) root_ = std::move(distDir);
}

void StaticFiles::serve(const httplib::Request& req, httplib::Response& res) const {
    std::string relative = req.path.size() > 1 ? req.path.substr(1) : "index.html";
    std::filesystem::path file;
    bool found = false;
    if (relative.find('\0') == std::string::npos && relative.find('\\') == std::string::npos) {
        std::error_code ec;
        file = std::filesystem::weakly_canonical(root_ / relative, ec);
        // Nothing outside DIST_DIR, whatever the path says (.., symbolic links, encoded slashes).
        auto [rootEnd, fileIt] = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
        found = !ec && rootEnd == root_.end() && fileIt != file.end() && isRegularFile(file);
    }
    if (!found) file = root_ / "index.html";  // the interface shows its own not-found page

    const bool hashedAsset = found && req.path.rfind("/assets/", 0) == 0;
    res.set_header("Cache-Control", hashedAsset ? "public, max-age=31536000, immutable" : "no-cache");
    res.set_header("X-Content-Type-Options", "nosniff");

    const std::string type(contentType(file));
    for (auto [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
        std::filesystem::path variant = file;
        variant += suffix;
        if (!isRegularFile(variant)) continue;
        res.set_header("Vary", "Accept-Encoding");
        if (!accepts(req, coding)) continue;
        auto body = readFile(variant);
        if (!body) break;
        res.set_header("Content-Encoding", coding);
        // A sized content provider goes out as it is: the server does not compress it again.
        res.set_content_provider(body->size(), type,
                                 [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     sink.write(body->data() + offset, length);
                                     return true;
                                 });
        return;
    }
    auto body = readFile(file);
    if (!body) {
        res.status = 404;
        res.set_content("{\"error\":\"The interface files are missing\"}", "application/json");
        return;
    }
    res.set_content(std::move(*body), type);
}

}  // namespace pimlow::server
