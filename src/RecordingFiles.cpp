/*
 * Locates, lists, loads and writes recording files in the data directory's recordings folder.
 * Loading logs and skips each file that fails, so one bad file does not keep the others from
 * loading. Writing puts the bytes in a temporary file and renames it into place only after they
 * are all written.
 */
#include "RecordingFiles.h"

#include <exception>
#include <fstream>
#include <iomanip>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

std::filesystem::path recordingsFolder(const std::filesystem::path& dataDirectory)
{
    return dataDirectory / "recordings";
}

}  // namespace

std::filesystem::path recordingFilePath(const std::filesystem::path& dataDirectory, uint16_t id)
{
    // Example: id 7 gives recordings/recording7.bin under the data directory.
    return recordingsFolder(dataDirectory) / ("recording" + std::to_string(id) + ".bin");
}

std::vector<std::filesystem::path> listRecordingFiles(const std::filesystem::path& dataDirectory)
{
    std::vector<std::filesystem::path> files;
    std::filesystem::path folder = recordingsFolder(dataDirectory);
    // A missing folder gives an empty list instead of a directory_iterator error.
    if (!std::filesystem::exists(folder))
        return files;
    // regex_match must match the whole file name, so recording7.bin.tmp and recording.bin are not
    // listed; \d+ needs at least one digit.
    static const std::regex recordingName(R"(recording\d+\.bin)", std::regex::ECMAScript);
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && std::regex_match(entry.path().filename().string(), recordingName))
            files.push_back(entry.path());
    }
    return files;
}

std::vector<Recording> loadRecordings(const std::filesystem::path& dataDirectory, std::ostream& errorLog)
{
    std::vector<Recording> recordings;
    for (const std::filesystem::path& path : listRecordingFiles(dataDirectory)) {
        try {
            recordings.push_back(loadRecording(path));
        } catch (const std::exception& error) {
            // The message names the file and adds the loader's own error text after it.
            errorLog << "Failed to load recording from " << std::quoted(path.string()) << ", " << error.what()
                     << std::endl;
        }
    }
    return recordings;
}

std::filesystem::path writeRecordingFile(const std::filesystem::path& dataDirectory, uint16_t id,
                                         std::span<const uint8_t> bytes)
{
    std::filesystem::path path = recordingFilePath(dataDirectory, id);
    // The temporary name does not match the listing pattern, so a leftover is never loaded.
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    std::error_code ignored;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file.is_open())
            throw std::runtime_error("Failed to create recording file: " + path.string());
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        // Closing flushes the stream, so an error in either the write or the flush shows in fail()
        // here.
        if (file.fail()) {
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("Failed to write recording file: " + path.string());
        }
    }
    std::error_code renameError;
    // rename replaces an existing recording with the same id, so the old file stays in place until
    // the new bytes are complete.
    std::filesystem::rename(temporary, path, renameError);
    if (renameError) {
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error("Failed to write recording file: " + path.string());
    }
    return path;
}
