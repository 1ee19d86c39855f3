#pragma once

#include <cstddef>

namespace support {

/// Ends the process at once: "memory allocation of <size> bytes failed" on the error stream,
/// then abort; no unwinding, no exit code of the program's own.
[[noreturn]] void allocation_failed(std::size_t size) noexcept;

/// `size` bytes from malloc, never null: a failure goes to `allocation_failed`.
void* allocate(std::size_t size) noexcept;

} // namespace support
