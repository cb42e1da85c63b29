/*
 * Writes and reads recording files. A file holds a size-prefixed header (magic, format version,
 * game record), then a chunk count and size-prefixed chunks of packed frame orders. serialize
 * writes exactly that layout, and loadRecording reads it back. Loading fails with a runtime error
 * for a missing file, wrong magic or version, data cut short, or player lists that differ. File
 * reads go through RecordingFileReader, which tracks the bytes left, while header fields are
 * decoded from the header bytes in memory.
 */
#include "Recording.h"

#include <cstring>
#include <fstream>
#include <ios>
#include <iterator>
#include <stdexcept>
#include <string>

#include "ByteReader.h"
#include "ByteWriter.h"

namespace {

// The magic's length without its terminating null, written into the file in front of the magic.
constexpr uint64_t magicLength = 4;
constexpr char magic[] = "BVRF";
constexpr uint32_t formatVersion = 3;

[[noreturn]] void fail(const std::string& reason)
{
    throw std::runtime_error("Failed to load recording, " + reason);
}

// The ids, names and slots must name the same players, or a replay would index past one
// of them. The reported results may be fewer or more: a server may write only those it
// received, and the replay's check looks only for the result they agree on.
void checkPlayerLists(const GameRecord& info)
{
    size_t count = info.slots.size();
    if (count == 0)
        fail("recording has no players");
    if (info.ids.size() != count || info.names.size() != count)
        fail("player lists differ in length");
}

// Reads from the file only what it holds: every size is checked against the bytes left
// before anything is allocated, so a damaged size fails as a short read.
class RecordingFileReader {
public:
    explicit RecordingFileReader(std::ifstream& file) : file_(file)
    {
        file_.seekg(0, std::ios::end);
        std::streamoff size = file_.tellg();
        file_.seekg(0, std::ios::beg);
        // A failed seek or tell leaves 0 bytes, so every later read fails.
        remaining_ = size > 0 && file_ ? static_cast<uint64_t>(size) : 0;
    }

    bool readU64(uint64_t& out)
    {
        uint8_t bytes[8];
        if (!readRaw(bytes, sizeof bytes))
            return false;
        // The decode result is not checked because exactly eight bytes are present.
        ByteReader(bytes, sizeof bytes).readU64(out);
        return true;
    }

    bool readBytes(uint64_t length, std::vector<uint8_t>& out)
    {
        if (length > remaining_)
            return false;
        // Allocation happens only after the length has been checked against what remains of the
        // file.
        out.assign(static_cast<size_t>(length), 0);
        return readRaw(out.data(), out.size());
    }

private:
    bool readRaw(uint8_t* out, size_t length)
    {
        if (length > remaining_)
            return false;
        // A zero-length read succeeds without touching the stream.
        if (length > 0 && !file_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(length)))
            return false;
        remaining_ -= length;
        return true;
    }

    std::ifstream& file_;
    uint64_t remaining_ = 0;
};

}  // namespace

Recording::Recording(std::vector<PackedFrameOrders> frames, GameRecord info)
    : chunks_(std::make_move_iterator(frames.begin()), std::make_move_iterator(frames.end())), info_(std::move(info))
{
}

std::vector<uint8_t> Recording::serialize() const
{
    // The header is built on its own first, so its total size can prefix it in the file.
    ByteWriter header;
    header.writeU64(magicLength);
    header.writeRaw({reinterpret_cast<const uint8_t*>(magic), magicLength});
    header.writeU32(formatVersion);
    serializeGameRecord(info_, header);

    ByteWriter file;
    file.writeSizedBytes(header.bytes());
    file.writeU64(chunks_.size());
    for (const PackedFrameOrders& chunk : chunks_)
        file.writeSizedBytes(chunk);
    return file.take();
}

FrameOrders Recording::frameOrders(int n) const
{
    if (n < 0 || static_cast<size_t>(n) >= chunks_.size())
        return FrameOrders(numPlayers());
    return unpackFrameOrders(chunks_[static_cast<size_t>(n)], numPlayers());
}

PlayerOrders Recording::playerOrders(int n, int player) const
{
    FrameOrders frame = frameOrders(n);
    if (player < 0 || static_cast<size_t>(player) >= frame.size())
        return {};
    return std::move(frame[static_cast<size_t>(player)]);
}

Recording loadRecording(const std::filesystem::path& path)
{
    if (!std::filesystem::exists(path))
        fail("file does not exist: " + path.string());
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        fail("is_open() failed: " + path.string());
    RecordingFileReader in(file);

    uint64_t headerSize = 0;
    if (!in.readU64(headerSize))
        fail("error reading header size");
    std::vector<uint8_t> headerBytes;
    if (!in.readBytes(headerSize, headerBytes))
        fail("error reading header data");
    ByteReader header(headerBytes);

    uint64_t announcedMagicLength = 0;
    // The announced length is checked against the header's remaining bytes before any magic bytes
    // are read.
    if (!header.readU64(announcedMagicLength) || announcedMagicLength > header.remaining())
        fail("file is too small");
    char fileMagic[magicLength] = {};
    if (announcedMagicLength != magicLength || !header.readRaw(fileMagic, magicLength) ||
        std::memcmp(fileMagic, magic, magicLength) != 0)
        fail("file is not a recording file");

    uint32_t version = 0;
    if (!header.readU32(version))
        fail("ran out of data while decoding file format version");
    if (version != formatVersion)
        fail("file format version is not supported");

    GameRecord info;
    if (!readGameRecord(header, info))
        fail("ran out of data while decoding game results");
    // Runs before any chunk is read, so a record with no players or unequal lists fails early.
    checkPlayerLists(info);

    std::vector<PackedFrameOrders> chunks;
    uint64_t chunkCount = 0;
    // A file that ends right after the header, with no chunk count, loads with no chunks. Once a
    // count is read, every announced chunk must be there in full.
    if (in.readU64(chunkCount)) {
        for (uint64_t i = 0; i < chunkCount; ++i) {
            uint64_t chunkSize = 0;
            PackedFrameOrders chunk;
            if (!in.readU64(chunkSize) || !in.readBytes(chunkSize, chunk))
                fail("error reading chunk " + std::to_string(i));
            chunks.push_back(std::move(chunk));
        }
    }
    return Recording(std::move(chunks), std::move(info));
}
