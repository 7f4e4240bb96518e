// The program's operator new, counting. Kept in a file of its own: where the compiler sees it
// beside a std::free it warns of a mismatch that is none.
#include "allocation_count.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t allocations = 0;
}  // namespace

namespace pimlow {
std::size_t allocationCount() {
    return allocations;
}
}  // namespace pimlow

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Ours too, or it would be the library's (or AddressSanitizer's), whose blocks our delete may not free:
// std::stable_sort asks for its buffer this way.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
