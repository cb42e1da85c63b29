/*
 * Gives each test its own directory under the system temporary folder, named with a number from
 * std::random_device. The directory is created at construction and removed with all its contents
 * at destruction. write and read take paths relative to it.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("brassvale-test-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ignored;
        // The error_code overload keeps remove_all from throwing in a destructor, so a failed
        // removal goes unreported.
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    // With a trailing separator, for prefixes such as a data folder.
    std::string folder() const { return path_.string() + "/"; }

    void write(const std::string& relative, const std::string& contents) const
    {
        std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << contents;
    }
    std::string read(const std::string& relative) const
    {
        std::ifstream file(path_ / relative, std::ios::binary);
        // If the file cannot be opened, the stream reads nothing and an empty string is returned.
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::filesystem::path path_;
};
