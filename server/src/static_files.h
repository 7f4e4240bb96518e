// The interface's files from DIST_DIR: the page for every path that is no file, long caching
// for hashed assets, and the precompressed variant the client accepts.
#pragma once

#include <filesystem>

#include <httplib.h>

namespace pimlow::server {

class StaticFiles {
public:
    explicit StaticFiles(std::filesystem::path distDir);
    void serve(const httplib::Request& req, httplib::Response& res) const;

private:
    std::filesystem::path root_;
};

}  // namespace pimlow::server
