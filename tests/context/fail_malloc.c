// Preloaded into a test program: once armed with fail_malloc_after(n), malloc lets n more calls
// through and then fails every call, as a system out of memory would. Unarmed, or armed with a
// negative count, it only forwards.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

static void* (*real_malloc)(size_t);
static long calls_left = -1;

// Finding the real malloc may itself allocate (a sanitizer runtime does, on its first call):
// those few early blocks come from here and are never freed.
static _Alignas(16) char early_blocks[1 << 16];
static size_t early_used;
static int resolving;

static void* early_malloc(size_t size) {
    size = (size + 15) & ~(size_t)15;
    if (size > sizeof early_blocks - early_used)
        return NULL;
    void* block = early_blocks + early_used;
    early_used += size;
    return block;
}

void fail_malloc_after(long calls) { calls_left = calls; }

void* malloc(size_t size) {
    if (calls_left == 0)
        return NULL;
    if (calls_left > 0)
        --calls_left;
    if (!real_malloc) {
        if (resolving)
            return early_malloc(size);
        resolving = 1;
        void* symbol = dlsym(RTLD_NEXT, "malloc");
        memcpy(&real_malloc, &symbol,
               sizeof real_malloc); // POSIX: the object pointer is the function's
        resolving = 0;
    }
    return real_malloc(size);
}
