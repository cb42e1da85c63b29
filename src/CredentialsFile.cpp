#include "CredentialsFile.h"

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

void writeField(std::ofstream& file, const std::vector<uint8_t>& bytes)
{
    uint32_t length = static_cast<uint32_t>(bytes.size());
    const char lengthBytes[4] = {static_cast<char>(length & 0xFF), static_cast<char>(length >> 8 & 0xFF),
                                 static_cast<char>(length >> 16 & 0xFF), static_cast<char>(length >> 24 & 0xFF)};
    file.write(lengthBytes, 4);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}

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

void writeCredentialsFile(const Credentials& credentials, const std::string& path)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error("Failed to open file for writing: " + path);
    // The secret is the account: only its owner may read it.
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ignored);
    writeField(file, {'A', 'n', 'o', 'n'});
    writeField(file, credentials.id);
    writeField(file, credentials.secret);
    file.close();
    if (!file)
        throw std::runtime_error("Failed to write credentials to file");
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
