#include "heap_counter.h"

#include <malloc.h>

// The benchmark executable defines malloc, calloc, realloc and free itself, forwarding to glibc's own
// implementations, so it can count what the code under measurement allocates.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void __libc_free(void *pointer);
}

namespace {
bool counting = false;
long long live = 0;
long long highest = 0;

void added(void *pointer) {
    if (counting && pointer) {
        live += static_cast<long long>(malloc_usable_size(pointer));
        if (live > highest)
            highest = live;
    }
}

void removed(void *pointer) {
    if (counting && pointer)
        live -= static_cast<long long>(malloc_usable_size(pointer));
}
} // namespace

extern "C" {
void *malloc(size_t size) {
    void *pointer = __libc_malloc(size);
    added(pointer);
    return pointer;
}

void *calloc(size_t count, size_t size) {
    void *pointer = __libc_calloc(count, size);
    added(pointer);
    return pointer;
}

void *realloc(void *pointer, size_t size) {
    removed(pointer);
    void *moved = __libc_realloc(pointer, size);
    added(moved ? moved : (size == 0 ? nullptr : pointer));
    return moved;
}

void free(void *pointer) {
    removed(pointer);
    __libc_free(pointer);
}
}

namespace heapcounter {
void start() {
    live = 0;
    highest = 0;
    counting = true;
}

void stop() {
    counting = false;
}

std::size_t peak() {
    return static_cast<std::size_t>(highest);
}
} // namespace heapcounter
