/*
 * Loads and saves tutorial progress as a small INI-style text file. A [tutorial] section holds
 * index=completed or index=skipped lines, and an [attempts] section holds index=count lines.
 * Loading tracks the current section and skips any line it cannot use. Saving builds the whole
 * text in memory, writes it to a temporary file and renames that over the real one.
 */
#include "TutorialProgress.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path progressFolder(const std::string& dataDirectory)
{
    return fs::path(dataDirectory) / "userdata";
}

// Reads a number the way the standard string-to-int conversion does: leading white space
// and a sign are accepted and anything after the digits is ignored.
std::optional<int32_t> readNumber(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno only on failure, so a stale ERANGE must be cleared first.
    errno = 0;
    long value = std::strtol(begin, &end, 10);
    // "12abc" gives 12, "abc" leaves end at begin and fails, and a value outside int32_t fails
    // even where long is wider.
    if (end == begin || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::string trimLeft(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string trimRight(const std::string& text)
{
    size_t last = text.find_last_not_of(" \t");
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

}  // namespace

TutorialProgress loadTutorialProgress(const std::string& dataDirectory)
{
    TutorialProgress progress;
    std::ifstream file(progressFolder(dataDirectory) / "progress.ini", std::ios::binary);
    if (!file)
        return progress;

    enum class Section { None, Tutorial, Attempts } section = Section::None;
    std::string line;
    while (std::getline(file, line)) {
        line = trimLeft(line);
        if (line.empty())
            continue;
        if (line[0] == '[') {
            // Headers are matched whole after left trimming only. An unknown header, or one with
            // trailing spaces, selects None, and its keys are skipped until the next known header.
            section = line == "[tutorial]" ? Section::Tutorial
                : line == "[attempts]"     ? Section::Attempts
                                           : Section::None;
            continue;
        }
        if (section == Section::None)
            continue;
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // For "3 = completed" the key is "3" and, after left trimming, the value is "completed". A
        // repeated index overwrites the earlier one.
        std::optional<int32_t> index = readNumber(trimRight(line.substr(0, equals)));
        if (!index)
            continue;
        std::string value = trimLeft(line.substr(equals + 1));
        if (section == Section::Tutorial) {
            // Any other value leaves the index out of states.
            if (value == "completed")
                progress.states[*index] = Completed;
            else if (value == "skipped")
                progress.states[*index] = Skipped;
        } else {
            std::optional<int32_t> count = readNumber(value);
            // Unparsable, zero and negative counts are dropped, matching the saver, which writes
            // only positive counts.
            if (count && *count > 0)
                progress.attempts[*index] = *count;
        }
    }
    return progress;
}

void saveTutorialProgress(const std::string& dataDirectory, const TutorialProgress& progress)
{
    fs::path folder = progressFolder(dataDirectory);
    std::error_code error;
    fs::create_directories(folder, error);
    // Only a failure to create the folder throws. Write and rename failures below are logged, and
    // the function returns normally.
    if (error)
        throw fs::filesystem_error("create_directories", folder, error);

    std::ostringstream text;
    text << "[tutorial]\n";
    for (const auto& [index, state] : progress.states) {
        // NotDone entries are left out, so they read back as absent from states.
        if (state == NotDone)
            continue;
        text << index << "=" << (state == Skipped ? "skipped" : state == Completed ? "completed" : "to_do") << "\n";
    }
    // States {1: Completed} with attempts {1: 3} produce
    // "[tutorial]\n1=completed\n\n[attempts]\n1=3\n".
    text << "\n[attempts]\n";
    for (const auto& [index, count] : progress.attempts) {
        if (count > 0)
            text << index << "=" << count << "\n";
    }

    // Written beside the real file and renamed over it, so that a failed write never
    // leaves a truncated file behind.
    fs::path target = folder / "progress.ini";
    fs::path temporary = folder / "progress.ini.tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (file)
            file << text.str();
        // On an open or write failure the temporary file is removed and the existing progress.ini
        // is left untouched.
        if (!file || !file.flush()) {
            std::cerr << "Failed to save tutorial progress to " << target.string() << std::endl;
            fs::remove(temporary, error);
            return;
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        std::cerr << "Failed to save tutorial progress to " << target.string() << std::endl;
        fs::remove(temporary, error);
    }
}
