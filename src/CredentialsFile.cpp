#include "CredentialsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <stdexcept>
#include <string_view>

#include "ByteReader.h"
#include "ByteWriter.h"

namespace {

constexpr uint32_t labelLimit = 30;
constexpr uint32_t idLimit = 32;
constexpr uint32_t secretLimit = 64;
// The largest file the reader takes: three lengths and their fields at their limits.
constexpr size_t largestFile = 3 * sizeof(uint32_t) + labelLimit + idLimit + secretLimit;
constexpr std::string_view fileLabel = "Anon";

std::vector<uint8_t> readField(ByteReader& in, uint32_t limit)
{
    uint32_t length = 0;
    if (!in.readU32(length))
        throw std::runtime_error("Failed to read complete credentials from file");
    if (length > limit)
        throw std::runtime_error("Unexpected data format in credentials file");
    std::vector<uint8_t> bytes(length);
    if (!in.readRaw(bytes.data(), length))
        throw std::runtime_error("Failed to read complete credentials from file");
    return bytes;
}

void writeField(std::span<const uint8_t> bytes, ByteWriter& out)
{
    out.writeU32(static_cast<uint32_t>(bytes.size()));
    out.writeRaw(bytes);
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
    // One byte past the largest file tells trailing data without reading all of it.
    std::vector<uint8_t> contents(largestFile + 1);
    file.read(reinterpret_cast<char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
    contents.resize(static_cast<size_t>(file.gcount()));

    ByteReader in(contents);
    readField(in, labelLimit);
    Credentials credentials;
    credentials.id = readField(in, idLimit);
    credentials.secret = readField(in, secretLimit);
    if (in.remaining() != 0)
        throw std::runtime_error("Unexpected trailing data in credentials file");
    credentials.id.resize(playerIdSize);
    credentials.secret.resize(credentialsSecretSize);
    return credentials;
}

// The file holds the account's secret, so it is created readable by its owner alone, and
// it is written beside the old file and renamed over it, so a failed write leaves the old
// account in place.
void writeCredentialsFile(const Credentials& credentials, const std::string& path)
{
    ByteWriter out;
    writeField({reinterpret_cast<const uint8_t*>(fileLabel.data()), fileLabel.size()}, out);
    writeField(credentials.id, out);
    writeField(credentials.secret, out);
    const std::vector<uint8_t> contents = out.take();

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
