#pragma once

#include <cstddef>

// Counts the heap bytes the process allocates through malloc, calloc and realloc (Qt's containers and
// operator new both end there) while counting is on, and the highest level reached.
namespace heapcounter {
void start();
void stop();
// Highest number of live bytes allocated since start() (usable sizes; blocks freed in between count
// only while they lived).
[[nodiscard]] std::size_t peak();
} // namespace heapcounter
