#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameRecord.h"
#include "TempDir.h"

// A fixture with a data directory of its own that holds an empty "recordings" folder,
// removed with everything in it after the test.
class RecordingFolder : public ::testing::Test {
protected:
    RecordingFolder() { std::filesystem::create_directories(dataDirectory_ / "recordings"); }

    // Writes the bytes as the file of that name in the recordings folder; returns its path.
    std::filesystem::path writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        const std::filesystem::path path = dataDirectory_ / "recordings" / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // The smallest record a recording can carry: one player of a completed game, without
    // id, name or result.
    static GameRecord onePlayerRecord()
    {
        GameRecord info;
        info.completed = true;
        info.ids = {{}};
        info.names = {""};
        info.slots = {0};
        info.reportedResults = {{}};
        return info;
    }

    TempDir dir_;
    const std::filesystem::path dataDirectory_ = dir_.path();
};
