// Preloaded into the program: opening a file named cookies.sqlite through SQLite waits until the
// file that TEST_HOLD_COOKIE_STORE_UNTIL names exists (a minute at most), so that a test can see
// what the program does while its cookie store is being checked.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct sqlite3 sqlite3;
typedef int (*open_v2_fn)(char const*, sqlite3**, int, char const*);

static int is_cookie_store(char const* path) {
    static char const name[] = "/cookies.sqlite";
    size_t length = path ? strlen(path) : 0;
    return length >= sizeof name - 1 && strcmp(path + length - (sizeof name - 1), name) == 0;
}

int sqlite3_open_v2(char const* path, sqlite3** db, int flags, char const* vfs) {
    char const* release = getenv("TEST_HOLD_COOKIE_STORE_UNTIL");
    if (release && is_cookie_store(path)) {
        struct timespec pause = {0, 10 * 1000 * 1000};
        for (int i = 0; i < 6000 && access(release, F_OK) != 0; ++i)
            nanosleep(&pause, NULL);
    }
    open_v2_fn real;
    void* symbol = dlsym(RTLD_NEXT, "sqlite3_open_v2");
    memcpy(&real, &symbol, sizeof real); // POSIX: dlsym's object pointer is the function's
    return real(path, db, flags, vfs);
}
