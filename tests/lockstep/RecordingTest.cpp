/*
 * Tests the recording file format byte by byte: an eight-byte little-endian header size, then the
 * header, then an eight-byte chunk count, then each chunk as an eight-byte length followed by its
 * bytes. The header starts with the magic as length-prefixed text and a u32 version, then the game
 * record fields. The tests build files from these pieces, check that serialize produces them
 * exactly, load them back, and check that each kind of damage gives its own reason. They also cut
 * the file at every offset and show that only a cut inside the chunk count loads, and then with no
 * chunks.
 */
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "Recording.h"
#include "RecordingFiles.h"
#include "RecordingFolder.h"
#include "WireWriter.h"

namespace fs = std::filesystem;

namespace {

class RecordingTest : public RecordingFolder {
protected:
    // Writes the bytes as a recording file and returns the load error; errorOf yields "no error"
    // when nothing throws.
    std::string loadError(const std::vector<uint8_t>& bytes) const
    {
        const fs::path path = writeFile("recording1.bin", bytes);
        return errorOf([&] { loadRecording(path); });
    }
};

std::vector<uint8_t> le64(uint64_t value)
{
    return WireWriter().u64(value).bytes();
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
    return WireWriter()
        .text(magic)
        .u32(version)
        .raw({
            0, 0, 0, 0, 0, 0, 0, 0,                          // gameConfig
            1,                                               // completed
            0, 0, 0, 0, 0, 0, 0, 0,                          // time
            1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // ids
            1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // names
            1, 0, 0, 0, 0, 0, 0, 0, 0, 0,                    // slots
            1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // reportedResults
        })
        .bytes();
}

// Chunk count 2, then chunk {0} with length 1, then chunk {2,7,9} with length 3: 8+8+1+8+3 = 28
// bytes.
const std::vector<uint8_t> chunkPart = {
    2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 2, 7, 9,
};

// A full file: the header size, the header, then the chunk section.
std::vector<uint8_t> fileWith(const std::vector<uint8_t>& header, const std::vector<uint8_t>& chunks = chunkPart)
{
    return concat({le64(header.size()), header, chunks});
}

TEST_F(RecordingTest, WritesTheFileFormatByteForByteAndReadsItBack)
{
    Recording recording({{0}, {2, 7, 9}}, onePlayerRecord());
    std::vector<uint8_t> bytes = recording.serialize();
    // Serialize must produce exactly the hand-built layout.
    EXPECT_EQ(bytes, fileWith(headerBytes()));

    Recording loaded = loadRecording(writeFile("recording4.bin", bytes));
    EXPECT_EQ(loaded.chunks(), recording.chunks());
    EXPECT_EQ(loaded.info(), recording.info());
}

TEST_F(RecordingTest, RoundTripsARecordWithEveryField)
{
    GameRecord info;
    info.gameConfig = {1, 2, 3};
    info.time = 1700000000123ull;
    info.ids = {{1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2}};
    info.names = {"Ann", "Bo"};
    info.slots = {1, 0};
    info.reportedResults = {{9, 9, 9}, {}};
    Recording recording({{1, 4, 0}, {}, {0, 2, 5, 6}}, info);
    // Round trip through the file writer, so the loader reads the written path.
    Recording loaded = loadRecording(writeRecordingFile(dataDirectory_, 3, recording.serialize()));
    EXPECT_EQ(loaded.chunks(), recording.chunks());
    EXPECT_EQ(loaded.info(), info);
    // Chunk {0,2,5,6} unpacks as player 0 empty and player 1 {5,6}.
    EXPECT_EQ(loaded.frameOrders(2), (FrameOrders{{}, {5, 6}}));
}

TEST_F(RecordingTest, FramesPastTheEndAreEmpty)
{
    Recording recording({{0}, {2, 7, 9}}, onePlayerRecord());
    EXPECT_EQ(recording.frameOrders(1), (FrameOrders{{7, 9}}));
    // A frame past the last chunk gives one empty entry per player, not an error.
    EXPECT_EQ(recording.frameOrders(5), FrameOrders{{}});
    EXPECT_EQ(recording.playerOrders(1, 0), (PlayerOrders{7, 9}));
    EXPECT_EQ(recording.playerOrders(2, 0), PlayerOrders{});
    // A player index beyond the record's one player also gives empty orders.
    EXPECT_EQ(recording.playerOrders(1, 1), PlayerOrders{});
}

TEST_F(RecordingTest, DamagedFilesAreRefusedWithTheirReason)
{
    GameRecord empty;
    GameRecord uneven = onePlayerRecord();
    uneven.names.push_back("extra");
    GameRecord moreIds = onePlayerRecord();
    moreIds.ids.push_back({1});
    // Drops the leading 8-byte header size and the trailing 8-byte chunk count (zero chunks),
    // leaving only the header.
    auto headerOf = [](const GameRecord& info) {
        std::vector<uint8_t> bytes = Recording({}, info).serialize();
        return std::vector<uint8_t>(bytes.begin() + 8, bytes.end() - 8);
    };
    const std::vector<uint8_t> header = headerBytes();
    // Cases in turn: a short size field, a header larger than the file, headers too short, a wrong
    // or longer magic, version 2, a cut version field, a header cut inside the record fields, no
    // players, player lists of unequal length, fewer chunks than counted, and a chunk longer than
    // the file.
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
        {fileWith(headerOf(moreIds)), "player lists differ in length"},
        {fileWith(header, concat({le64(3), std::vector<uint8_t>(chunkPart.begin() + 8, chunkPart.end())})),
         "error reading chunk 2"},
        {fileWith(header, concat({le64(1), le64(0x7FFFFFFFFFFFFFFFull), {1, 2}})), "error reading chunk 0"},
    };
    for (const auto& [bytes, reason] : cases)
        EXPECT_EQ(loadError(bytes), "Failed to load recording, " + reason);

    // A file that ends right after the header still loads, with no chunks.
    EXPECT_EQ(loadError(fileWith(header, {})), "no error");  // a file may end before the chunk count
}

TEST_F(RecordingTest, ReportedResultsOfAnyCountLoad)
{
    // Unlike the id, name and slot lists, the number of reported results need not match the two
    // players.
    for (size_t count : {0, 1, 3}) {
        GameRecord info = onePlayerRecord();
        info.ids.push_back({7});
        info.names.push_back("second");
        info.slots.push_back(1);
        info.reportedResults.assign(count, {1, 2});
        fs::path path = writeFile("recording1.bin", Recording({{0, 0}}, info).serialize());
        EXPECT_EQ(loadRecording(path).info(), info) << count << " results";
    }
}

TEST_F(RecordingTest, TruncationAtEveryOffsetFailsOrLosesOnlyTheChunks)
{
    const std::vector<uint8_t> bytes = Recording({{0}, {2, 7, 9}}, onePlayerRecord()).serialize();
    // The offset where the eight-byte chunk count begins.
    const size_t chunkCountOffset = bytes.size() - chunkPart.size();
    for (size_t length = 0; length < bytes.size(); ++length) {
        fs::path path = writeFile("recording1.bin", std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        // Cuts at the chunk count or inside it load with no chunks; every other cut, including
        // length 0, must fail with the loader's prefix.
        if (length >= chunkCountOffset && length < chunkCountOffset + 8) {
            EXPECT_TRUE(loadRecording(path).chunks().empty()) << "length " << length;
            continue;
        }
        const std::string error = errorOf([&] { loadRecording(path); });
        EXPECT_EQ(error.rfind("Failed to load recording, ", 0), 0u) << "cut at " << length << ": " << error;
    }
}

TEST_F(RecordingTest, MissingFileIsNamed)
{
    fs::path path = dataDirectory_ / "recordings" / "recording9.bin";
    // A missing file is reported with its full path.
    EXPECT_EQ(errorOf([&] { loadRecording(path); }), "Failed to load recording, file does not exist: " + path.string());
}

}  // namespace
