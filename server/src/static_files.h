// The interface's files from DIST_DIR: the page for every path that is no file, long caching
// for hashed assets, and the precompressed variant the client accepts.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "http_message.h"

namespace pimlow::server {

class StaticFiles {
public:
    explicit StaticFiles(std::filesystem::path distDir);
    HttpResponse serve(const HttpRequest& req) const;

private:
    // The file itself when it is a regular file inside DIST_DIR, after every link is followed.
    std::optional<std::filesystem::path> inside(const std::filesystem::path& candidate) const;

    std::filesystem::path root_;
};

// Whether an Accept-Encoding header allows `coding`: named (or "*") with a quality above zero.
bool acceptsEncoding(std::string_view header, std::string_view coding);

}  // namespace pimlow::server
