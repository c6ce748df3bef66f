// Preloaded into vesk-cli by the tests of drives without file locks (some network shares, NFS
// without its lock service): every open-file-description lock is refused with ENOLCK, as such
// a drive refuses it; every other fcntl goes through.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>

int fcntl(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    if (cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW || cmd == F_OFD_GETLK) {
        errno = ENOLCK;
        return -1;
    }
    static int (*real_fcntl)(int, int, ...);
    if (!real_fcntl) real_fcntl = (int (*)(int, int, ...))dlsym(RTLD_NEXT, "fcntl");
    return real_fcntl(fd, cmd, arg);
}
