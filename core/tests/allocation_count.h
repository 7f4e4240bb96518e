// Counts every allocation of the test program, so that a test can show that a piece of code
// allocates nothing.
#pragma once

#include <cstddef>

namespace pimlow {
std::size_t allocationCount();
}  // namespace pimlow
