/*
 * Checks a command's folder arguments in order and describes the first unusable one as a JSON
 * document.
 */
#include "tools/vesk-cli/folder_arguments.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/error.h"

namespace vesk::cli {

std::optional<Json> unusable_folder(const std::vector<std::filesystem::path>& folders) {
    for (const auto& folder : folders) {
        struct stat st {};
        int error = 0;
        // stat follows symbolic links, so a link to a folder passes as a folder.
        if (::stat(folder.c_str(), &st) != 0)
            error = errno;
        else if (!S_ISDIR(st.st_mode))
            error = ENOTDIR;
        if (error == 0) continue;
        Json document = json_document();
        document["error"] = Error::io(error).display();
        put_path(document, "path", folder);
        return document;
    }
    return std::nullopt;
}

}  // namespace vesk::cli
