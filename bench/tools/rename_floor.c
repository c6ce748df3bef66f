/* The floor of renaming in place: rename() each pair read from standard input (one
 * "SOURCE<TAB>TARGET" a line; with "-r" first, each TARGET back to its SOURCE), then one fsync of
 * each folder a file was renamed in, so the new names last. No journal, no checks; this is what
 * any durable rename of these files must at least pay. */
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* The folders met so far, in order; consecutive files usually share one, so the last is asked first. */
static char** folders;
static size_t folder_count, folder_room;

static void remember_folder(const char* path) {
    char* copy = strdup(path);
    char* folder = dirname(copy);
    for (size_t i = folder_count; i > 0; --i)
        if (strcmp(folders[i - 1], folder) == 0) {
            free(copy);
            return;
        }
    if (folder_count == folder_room) {
        folder_room = folder_room ? 2 * folder_room : 64;
        folders = realloc(folders, folder_room * sizeof *folders);
    }
    folders[folder_count++] = strdup(folder);
    free(copy);
}

int main(int argc, char** argv) {
    const int back = argc > 1 && strcmp(argv[1], "-r") == 0;
    char* line = NULL;
    size_t room = 0;
    ssize_t length;
    int failed = 0;
    while ((length = getline(&line, &room, stdin)) > 0) {
        if (line[length - 1] == '\n') line[length - 1] = '\0';
        char* tab = strchr(line, '\t');
        if (!tab) continue;
        *tab = '\0';
        const char* from = back ? tab + 1 : line;
        const char* to = back ? line : tab + 1;
        if (rename(from, to) != 0) {
            perror(from);
            failed = 1;
            continue;
        }
        remember_folder(to);
    }
    for (size_t i = 0; i < folder_count; ++i) {
        int fd = open(folders[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || fsync(fd) != 0) {
            perror(folders[i]);
            failed = 1;
        }
        if (fd >= 0) close(fd);
    }
    free(line);
    return failed;
}
