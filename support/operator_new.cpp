// Replaces the global allocation functions so that a failed allocation ends the process at once
// with one line naming the size: no exception, no unwinding, no exit code of the program's own.

#include "support/alloc.hpp"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// posix_memalign needs a power-of-two multiple of sizeof(void*), so smaller alignments are raised
// to it; an alignment of 4 becomes 8 where pointers are 8 bytes.
void* allocate_aligned(std::size_t size, std::align_val_t alignment) noexcept {
    auto align = static_cast<std::size_t>(alignment);
    if (align < sizeof(void*))
        align = sizeof(void*);
    void* p = nullptr;
    // Zero bytes are requested as one so that a non-null pointer comes back; a failure reports the
    // size the caller asked for.
    if (posix_memalign(&p, align, size == 0 ? 1 : size) != 0)
        support::allocation_failed(size);
    return p;
}

} // namespace

void* operator new(std::size_t size) { return support::allocate(size); }
void* operator new[](std::size_t size) { return support::allocate(size); }
// The nothrow forms never return null either: allocate ends the process on failure, as the
// throwing forms do.
void* operator new(std::size_t size, std::nothrow_t const&) noexcept {
    return support::allocate(size);
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept {
    return support::allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) { return allocate_aligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate_aligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, std::nothrow_t const&) noexcept {
    return allocate_aligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, std::nothrow_t const&) noexcept {
    return allocate_aligned(size, a);
}

// Every form releases with std::free, which takes storage from both malloc and posix_memalign;
// size and alignment arguments are ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::nothrow_t const&) noexcept { std::free(p); }
void operator delete[](void* p, std::nothrow_t const&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, std::nothrow_t const&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, std::nothrow_t const&) noexcept { std::free(p); }
