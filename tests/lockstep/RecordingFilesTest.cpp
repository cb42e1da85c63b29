/*
 * Tests the file helpers for recordings. listRecordingFiles picks regular files named recording,
 * then digits, then .bin, inside a recordings folder under the data directory. loadRecordings
 * loads every good file and logs each damaged one to the given stream. writeRecordingFile replaces
 * the file in full and leaves no temporary file behind, and fails with the target path when the
 * folder is missing. The RecordingFolder fixture supplies the data directory and the file-writing
 * helpers.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "Recording.h"
#include "RecordingFiles.h"
#include "RecordingFolder.h"

namespace fs = std::filesystem;

namespace {

class RecordingFilesTest : public RecordingFolder {};

TEST_F(RecordingFilesTest, ListsOnlyRegularFilesWithTheRecordingName)
{
    // Rejected names: no digits, a .tmp suffix, a capital R, and a leading extra character; the
    // match is case-sensitive and anchored at both ends.
    for (const char* name : {"recording12.bin", "recording007.bin", "recording.bin", "recording12.bin.tmp",
                             "Recording1.bin", "xrecording1.bin"})
        writeFile(name, {});
    // A directory with a matching name must not be listed.
    fs::create_directory(dataDirectory_ / "recordings" / "recording3.bin");

    std::vector<std::string> names;
    for (const fs::path& path : listRecordingFiles(dataDirectory_))
        names.push_back(path.filename().string());
    // Sorted first, since the listing order is not fixed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"recording007.bin", "recording12.bin"}));

    // A data directory without a recordings folder gives an empty list instead of throwing.
    EXPECT_TRUE(listRecordingFiles(dataDirectory_ / "elsewhere").empty());
}

TEST_F(RecordingFilesTest, LoadsTheGoodFilesAndLogsTheDamagedOnes)
{
    writeRecordingFile(dataDirectory_, 5, Recording({{1, 3}}, onePlayerRecord()).serialize());
    // Three bytes cannot hold the eight-byte header size, so this file fails to load.
    fs::path damaged = writeFile("recording6.bin", {1, 2, 3});

    std::ostringstream log;
    std::vector<Recording> recordings = loadRecordings(dataDirectory_, log);
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recordings[0].frameOrders(0), FrameOrders{{3}});
    // The log line quotes the path, then adds the loader's own message.
    EXPECT_EQ(log.str(),
              "Failed to load recording from \"" + damaged.string() +
                  "\", Failed to load recording, error reading header size\n");
}

TEST_F(RecordingFilesTest, WritingReplacesTheFileAndLeavesNoTemporary)
{
    fs::path path = writeRecordingFile(dataDirectory_, 17, std::vector<uint8_t>{1, 2, 3, 4});
    EXPECT_EQ(path, dataDirectory_ / "recordings" / "recording17.bin");
    // Writing the same number again replaces the content; it does not append.
    writeRecordingFile(dataDirectory_, 17, std::vector<uint8_t>{9});

    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(content, std::vector<uint8_t>{9});
    // Only the final file remains, so no temporary file is left behind.
    std::vector<fs::path> entries{fs::directory_iterator(dataDirectory_ / "recordings"), fs::directory_iterator()};
    EXPECT_EQ(entries, std::vector<fs::path>{path});
}

TEST_F(RecordingFilesTest, WritingIntoAMissingFolderFailsWithThePath)
{
    fs::path elsewhere = dataDirectory_ / "missing";
    // The missing folder is not created, and the error names the full target path.
    EXPECT_EQ(errorOf([&] { writeRecordingFile(elsewhere, 2, std::vector<uint8_t>{1}); }),
              "Failed to create recording file: " + (elsewhere / "recordings" / "recording2.bin").string());
}

}  // namespace
