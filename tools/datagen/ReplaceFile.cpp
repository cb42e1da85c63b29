/*
 * Writes a file through a temporary beside it and renames that over the target, removing the
 * temporary and rethrowing if writing or renaming throws.
 */
#include "ReplaceFile.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

void replaceFile(const std::string& path, const std::function<void(const std::string& temporary)>& write)
{
    const std::filesystem::path target(path);
    std::filesystem::path temporary = target;
    // For maps/a.png in process 42 the temporary is maps/a.writing-42.png.
    temporary.replace_filename(target.stem().string() + ".writing-" + std::to_string(getpid()) +
                               target.extension().string());
    try {
        write(temporary.string());
        std::filesystem::rename(temporary, target);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}
