#include "CredentialsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

std::vector<uint8_t> readField(std::ifstream& file, uint32_t limit)
{
    uint8_t lengthBytes[4];
    if (!file.read(reinterpret_cast<char*>(lengthBytes), 4))
        throw std::runtime_error("Failed to read complete credentials from file");
    uint32_t length = static_cast<uint32_t>(lengthBytes[0]) | static_cast<uint32_t>(lengthBytes[1]) << 8 |
        static_cast<uint32_t>(lengthBytes[2]) << 16 | static_cast<uint32_t>(lengthBytes[3]) << 24;
    if (length > limit)
        throw std::runtime_error("Unexpected data format in credentials file");
    std::vector<uint8_t> bytes(length);
    if (length > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), length))
        throw std::runtime_error("Failed to read complete credentials from file");
    return bytes;
}

void appendField(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(length >> shift));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

}  // namespace

Credentials readCredentialsFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("Failed to open file: " + path);
    readField(file, 30);
    Credentials credentials;
    credentials.id = readField(file, 32);
    credentials.secret = readField(file, 64);
    if (file.get() != std::ifstream::traits_type::eof())
        throw std::runtime_error("Unexpected trailing data in credentials file");
    credentials.id.resize(8);
    credentials.secret.resize(16);
    return credentials;
}

// The file holds the account's secret, so it is created readable by its owner alone, and
// it is written beside the old file and renamed over it, so a failed write leaves the old
// account in place.
void writeCredentialsFile(const Credentials& credentials, const std::string& path)
{
    std::vector<uint8_t> contents;
    appendField(contents, {'A', 'n', 'o', 'n'});
    appendField(contents, credentials.id);
    appendField(contents, credentials.secret);

    const std::string temporary = path + ".tmp";
    // A leftover of an interrupted write may carry other permissions; O_EXCL below then
    // guarantees the new file is ours, made with owner-only permissions.
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw std::runtime_error("Failed to open file for writing: " + path);
    const bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw std::runtime_error("Failed to write credentials to file");
    }
}

std::string pickRandomFile(const std::string& directory)
{
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    if (files.empty())
        throw std::runtime_error("No files found in directory");
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, files.size() - 1);
    return files[pick(generator)].string();
}

std::string credentialsFilePath(const std::string& dataDirectory)
{
    return (std::filesystem::path(dataDirectory) / "credentials.bin").string();
}
