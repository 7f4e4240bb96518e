// The interface's files from DIST_DIR, indexed once at start: the page for every path that is no
// file, long caching for hashed assets, and the precompressed variant the client accepts.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "http/http_message.h"
#include "http/mapped_file.h"

namespace pimlow::server {

class StaticFiles {
public:
    // Maps every regular file inside `distDir` (after links are followed) and nothing else.
    explicit StaticFiles(const std::filesystem::path& distDir);
    // Reads no disk and resolves no path: the index has every answer.
    HttpResponse serve(const HttpRequest& req) const;

private:
    struct Variant {
        const char* coding;  // the Content-Encoding it is sent with
        std::shared_ptr<const MappedFile> file;
    };
    struct Entry {
        std::string contentType;
        const char* cacheControl;
        std::shared_ptr<const MappedFile> file;
        std::vector<Variant> variants;  // in order of preference
    };

    const Entry* find(std::string_view path) const;

    std::unordered_map<std::string, Entry> files_;  // by path relative to DIST_DIR, normalised
};

// Whether an Accept-Encoding header allows `coding`: named (or "*") with a quality above zero.
bool acceptsEncoding(std::string_view header, std::string_view coding);

// The index key of a request path: relative, with "." and ".." resolved; "" for the page itself and
// for paths that cannot name a file inside the interface (they climb out, or hold NUL or "\").
std::string fileKey(std::string_view path);

}  // namespace pimlow::server
