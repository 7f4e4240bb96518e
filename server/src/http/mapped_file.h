// A file's bytes mapped read-only into memory: pages are read from the page cache when first sent,
// and a file mapped once serves every request without touching the disk again.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace pimlow::server {

class MappedFile {
public:
    // None when the file cannot be opened or mapped.
    static std::shared_ptr<const MappedFile> open(const std::filesystem::path& file);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

private:
    MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}

    void* data_;
    std::size_t size_;
};

}  // namespace pimlow::server
