// Preloaded into a test program: once armed with fail_malloc_after(n), malloc lets n more calls
// through and then fails every call, as a system out of memory would. Unarmed, or armed with a
// negative count, it only forwards.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

static void* (*real_malloc)(size_t);
static long calls_left = -1;

void fail_malloc_after(long calls) { calls_left = calls; }

void* malloc(size_t size) {
    if (calls_left == 0)
        return NULL;
    if (calls_left > 0)
        --calls_left;
    if (!real_malloc) {
        void* symbol = dlsym(RTLD_NEXT, "malloc");
        memcpy(&real_malloc, &symbol,
               sizeof real_malloc); // POSIX: the object pointer is the function's
    }
    return real_malloc(size);
}
