// Preloaded into the program: refuses to create a thread with an 8 MiB stack, as a system out of
// resources would, and lets every other thread through.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <string.h>

int pthread_create(pthread_t* thread, pthread_attr_t const* attributes, void* (*start)(void*),
                   void* argument) {
    size_t stack_size = 0;
    if (attributes && pthread_attr_getstacksize(attributes, &stack_size) == 0 &&
        stack_size == 0x800000)
        return EAGAIN;
    typedef int (*create_fn)(pthread_t*, pthread_attr_t const*, void* (*)(void*), void*);
    create_fn real;
    void* symbol = dlsym(RTLD_NEXT, "pthread_create");
    memcpy(&real, &symbol, sizeof real); // POSIX: dlsym's object pointer is the function's

    return real(thread, attributes, start, argument);
}
