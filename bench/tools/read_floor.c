/* The read floor of header inspection: open each file named on the command line, read its first
 * 64 KiB (or BYTES with "-b BYTES" first), close it. No parsing; this is what any reader of the
 * headers must at least pay. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    static char buffer[65536];
    size_t size = sizeof buffer;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "-b") == 0) {
        size = (size_t)strtoul(argv[2], NULL, 10);
        if (size == 0 || size > sizeof buffer) size = sizeof buffer;
        first = 3;
    }
    unsigned long long bytes = 0;
    int failed = 0;
    for (int i = first; i < argc; ++i) {
        int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            perror(argv[i]);
            failed = 1;
            continue;
        }
        size_t got = 0;
        while (got < size) {
            ssize_t n = read(fd, buffer + got, size - got);
            if (n <= 0) break;
            got += (size_t)n;
        }
        bytes += got;
        close(fd);
    }
    fprintf(stderr, "read %llu bytes from %d files\n", bytes, argc - first);
    return failed;
}
