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
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
