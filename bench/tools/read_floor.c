/* The read floor of header inspection: open each file named on the command line, read its first
 * 64 KiB, close it. No parsing; this is what any reader of the headers must at least pay. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
    static char buffer[65536];
    unsigned long long bytes = 0;
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            perror(argv[i]);
            failed = 1;
            continue;
        }
        size_t got = 0;
        while (got < sizeof buffer) {
            ssize_t n = read(fd, buffer + got, sizeof buffer - got);
            if (n <= 0) break;
            got += (size_t)n;
        }
        bytes += got;
        close(fd);
    }
    fprintf(stderr, "read %llu bytes from %d files\n", bytes, argc - 1);
    return failed;
}
