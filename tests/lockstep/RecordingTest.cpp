#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ByteWriter.h"
#include "Recording.h"
#include "RecordingFiles.h"

namespace fs = std::filesystem;

namespace {

// A data directory of its own for each test, removed afterwards.
class RecordingFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dataDirectory_ = fs::temp_directory_path() /
            ("brassvale-recording-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDirectory_);
        fs::create_directories(dataDirectory_ / "recordings");
    }

    void TearDown() override { fs::remove_all(dataDirectory_); }

    fs::path writeFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        fs::path path = dataDirectory_ / "recordings" / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::string loadError(const std::vector<uint8_t>& bytes)
    {
        fs::path path = writeFile("recording1.bin", bytes);
        try {
            loadRecording(path);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "loaded";
    }

    fs::path dataDirectory_;
};

GameRecord onePlayerRecord()
{
    GameRecord info;
    info.completed = true;
    info.ids = {{}};
    info.names = {""};
    info.slots = {0};
    info.reportedResults = {{}};
    return info;
}

std::vector<uint8_t> le64(uint64_t value)
{
    ByteWriter out;
    out.writeU64(value);
    return out.take();
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The header of onePlayerRecord() with the given magic and version.
std::vector<uint8_t> headerBytes(const std::string& magic = "BVRF", uint32_t version = 3)
{
    ByteWriter out;
    out.writeSizedString(magic);
    out.writeU32(version);
    out.writeRaw(std::vector<uint8_t>{
        0, 0, 0, 0, 0, 0, 0, 0,                          // gameConfig
        1,                                               // completed
        0, 0, 0, 0, 0, 0, 0, 0,                          // time
        1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // ids
        1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // names
        1, 0, 0, 0, 0, 0, 0, 0, 0, 0,                    // slots
        1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // reportedResults
    });
    return out.take();
}

const std::vector<uint8_t> chunkPart = {
    2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 2, 7, 9,
};

std::vector<uint8_t> fileWith(const std::vector<uint8_t>& header, const std::vector<uint8_t>& chunks = chunkPart)
{
    return concat({le64(header.size()), header, chunks});
}

TEST_F(RecordingFilesTest, WritesTheFileFormatByteForByteAndReadsItBack)
{
    Recording recording({{0}, {2, 7, 9}}, onePlayerRecord());
    std::vector<uint8_t> bytes = recording.serialize();
    EXPECT_EQ(bytes, fileWith(headerBytes()));

    Recording loaded = loadRecording(writeFile("recording4.bin", bytes));
    EXPECT_EQ(loaded.chunks(), recording.chunks());
    EXPECT_EQ(loaded.info(), recording.info());
}

TEST_F(RecordingFilesTest, RoundTripsARecordWithEveryField)
{
    GameRecord info;
    info.gameConfig = {1, 2, 3};
    info.time = 1700000000123ull;
    info.ids = {{1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2}};
    info.names = {"Ann", "Bo"};
    info.slots = {1, 0};
    info.reportedResults = {{9, 9, 9}, {}};
    Recording recording({{1, 4, 0}, {}, {0, 2, 5, 6}}, info);
    Recording loaded = loadRecording(writeRecordingFile(dataDirectory_, 3, recording.serialize()));
    EXPECT_EQ(loaded.chunks(), recording.chunks());
    EXPECT_EQ(loaded.info(), info);
    EXPECT_EQ(loaded.frameOrders(2), (FrameOrders{{}, {5, 6}}));
}

TEST(Recording, FramesPastTheEndAreEmpty)
{
    Recording recording({{0}, {2, 7, 9}}, onePlayerRecord());
    EXPECT_EQ(recording.frameOrders(1), (FrameOrders{{7, 9}}));
    EXPECT_EQ(recording.frameOrders(5), FrameOrders{{}});
    EXPECT_EQ(recording.playerOrders(1, 0), (PlayerOrders{7, 9}));
    EXPECT_EQ(recording.playerOrders(2, 0), PlayerOrders{});
    EXPECT_EQ(recording.playerOrders(1, 1), PlayerOrders{});
}

TEST_F(RecordingFilesTest, DamagedFilesAreRefusedWithTheirReason)
{
    GameRecord empty;
    GameRecord uneven = onePlayerRecord();
    uneven.names.push_back("extra");
    auto headerOf = [](const GameRecord& info) {
        std::vector<uint8_t> bytes = Recording({}, info).serialize();
        return std::vector<uint8_t>(bytes.begin() + 8, bytes.end() - 8);
    };
    const std::vector<uint8_t> header = headerBytes();
    const std::pair<std::vector<uint8_t>, std::string> cases[] = {
        {{1, 2, 3, 4, 5, 6, 7}, "error reading header size"},
        {concat({le64(0xFFFFFFFFFFFFFFFFull), header}), "error reading header data"},
        {concat({le64(4), {4, 0, 0, 0}}), "file is too small"},
        {concat({le64(12), le64(5), {'B', 'V', 'R', 'F'}}), "file is too small"},
        {fileWith(headerBytes("BVRX")), "file is not a recording file"},
        {fileWith(headerBytes("BVRFF")), "file is not a recording file"},
        {fileWith(headerBytes("BVRF", 2)), "file format version is not supported"},
        {fileWith({4, 0, 0, 0, 0, 0, 0, 0, 'B', 'V', 'R', 'F', 3, 0, 0}),
         "ran out of data while decoding file format version"},
        {fileWith(std::vector<uint8_t>(header.begin(), header.begin() + 24)),
         "ran out of data while decoding game results"},
        {fileWith(headerOf(empty)), "recording has no players"},
        {fileWith(headerOf(uneven)), "player lists differ in length"},
        {fileWith(header, concat({le64(3), std::vector<uint8_t>(chunkPart.begin() + 8, chunkPart.end())})),
         "error reading chunk 2"},
        {fileWith(header, concat({le64(1), le64(0x7FFFFFFFFFFFFFFFull), {1, 2}})), "error reading chunk 0"},
    };
    for (const auto& [bytes, reason] : cases)
        EXPECT_EQ(loadError(bytes), "Failed to load recording, " + reason);

    EXPECT_EQ(loadError(fileWith(header, {})), "loaded");  // a file may end before the chunk count
}

TEST_F(RecordingFilesTest, TruncationAtEveryOffsetFailsOrLosesOnlyTheChunks)
{
    const std::vector<uint8_t> bytes = Recording({{0}, {2, 7, 9}}, onePlayerRecord()).serialize();
    const size_t chunkCountOffset = bytes.size() - chunkPart.size();
    for (size_t length = 0; length < bytes.size(); ++length) {
        fs::path path = writeFile("recording1.bin", std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        if (length >= chunkCountOffset && length < chunkCountOffset + 8) {
            EXPECT_TRUE(loadRecording(path).chunks().empty()) << "length " << length;
            continue;
        }
        try {
            loadRecording(path);
            ADD_FAILURE() << "loaded a file cut at " << length;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).rfind("Failed to load recording, ", 0), 0u) << error.what();
        }
    }
}

TEST_F(RecordingFilesTest, MissingFileIsNamed)
{
    fs::path path = dataDirectory_ / "recordings" / "recording9.bin";
    EXPECT_THROW(
        {
            try {
                loadRecording(path);
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), "Failed to load recording, file does not exist: " + path.string());
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(RecordingFilesTest, ListsOnlyRegularFilesWithTheRecordingName)
{
    for (const char* name : {"recording12.bin", "recording007.bin", "recording.bin", "recording12.bin.tmp",
                             "Recording1.bin", "xrecording1.bin"})
        writeFile(name, {});
    fs::create_directory(dataDirectory_ / "recordings" / "recording3.bin");

    std::vector<std::string> names;
    for (const fs::path& path : listRecordingFiles(dataDirectory_))
        names.push_back(path.filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"recording007.bin", "recording12.bin"}));

    EXPECT_TRUE(listRecordingFiles(dataDirectory_ / "elsewhere").empty());
}

TEST_F(RecordingFilesTest, LoadsTheGoodFilesAndLogsTheDamagedOnes)
{
    writeRecordingFile(dataDirectory_, 5, Recording({{1, 3}}, onePlayerRecord()).serialize());
    fs::path damaged = writeFile("recording6.bin", {1, 2, 3});

    std::ostringstream log;
    std::vector<Recording> recordings = loadRecordings(dataDirectory_, log);
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recordings[0].frameOrders(0), FrameOrders{{3}});
    EXPECT_EQ(log.str(),
              "Failed to load recording from \"" + damaged.string() +
                  "\", Failed to load recording, error reading header size\n");
}

TEST_F(RecordingFilesTest, WritingReplacesTheFileAndLeavesNoTemporary)
{
    fs::path path = writeRecordingFile(dataDirectory_, 17, std::vector<uint8_t>{1, 2, 3, 4});
    EXPECT_EQ(path, dataDirectory_ / "recordings" / "recording17.bin");
    writeRecordingFile(dataDirectory_, 17, std::vector<uint8_t>{9});

    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(content, std::vector<uint8_t>{9});
    std::vector<fs::path> entries{fs::directory_iterator(dataDirectory_ / "recordings"), fs::directory_iterator()};
    EXPECT_EQ(entries, std::vector<fs::path>{path});
}

TEST_F(RecordingFilesTest, WritingIntoAMissingFolderFailsWithThePath)
{
    fs::path elsewhere = dataDirectory_ / "missing";
    try {
        writeRecordingFile(elsewhere, 2, std::vector<uint8_t>{1});
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Failed to create recording file: " + (elsewhere / "recordings" / "recording2.bin").string());
    }
}

}  // namespace
