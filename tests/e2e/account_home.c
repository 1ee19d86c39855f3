// Preloaded into the program: the password database gives the user the home folder named by
// TEST_ACCOUNT_HOME, so that a test can see where a program without a usable HOME keeps files.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>

typedef int (*getpwuid_r_fn)(uid_t, struct passwd*, char*, size_t, struct passwd**);

int getpwuid_r(uid_t uid, struct passwd* entry, char* buffer, size_t size, struct passwd** found) {
    getpwuid_r_fn real;
    void* symbol = dlsym(RTLD_NEXT, "getpwuid_r");
    memcpy(&real, &symbol, sizeof real); // POSIX: dlsym's object pointer is the function's
    int error = real(uid, entry, buffer, size, found);
    char const* home = getenv("TEST_ACCOUNT_HOME");
    if (error == 0 && *found && home)
        (*found)->pw_dir = (char*)home;
    return error;
}
