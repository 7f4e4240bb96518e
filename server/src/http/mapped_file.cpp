/*
 * Opens a regular file, maps it read-only and closes the descriptor at once, since a mapping stays
 * valid without it; the object unmaps the pages when its last owner lets go.
 */
#include "http/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pimlow::server {

std::shared_ptr<const MappedFile> MappedFile::open(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* data = nullptr;
    // An empty file cannot be mapped, and needs no mapping.
    if (size > 0) {
        data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) data = nullptr;
    }
    ::close(fd);
    // Only a failed mapping of a non-empty file is an error; an empty file yields a null view of
    // size zero.
    if (size > 0 && data == nullptr) return nullptr;
    return std::shared_ptr<const MappedFile>(new MappedFile(data, size));
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) ::munmap(data_, size_);
}

}  // namespace pimlow::server
