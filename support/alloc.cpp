// The program's one allocation-failure handler, for its own allocations and those it hands to
// C libraries through their allocator hooks.

#include "support/alloc.hpp"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace support {

void allocation_failed(std::size_t size) noexcept {
    // Nothing here may allocate: the message is assembled on the stack.
    static constexpr char head[] = "memory allocation of ";
    static constexpr char tail[] = " bytes failed\n";
    // Room for the longest size, 20 digits.
    char line[sizeof head - 1 + 20 + sizeof tail - 1];
    char* end = std::copy(head, head + sizeof head - 1, line);
    end = std::to_chars(end, line + sizeof line - (sizeof tail - 1), size).ptr;
    end = std::copy(tail, tail + sizeof tail - 1, end);
    [[maybe_unused]] auto written =
        ::write(STDERR_FILENO, line, static_cast<std::size_t>(end - line));
    std::abort();
}

void* allocate(std::size_t size) noexcept {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        allocation_failed(size);
    return p;
}

} // namespace support
