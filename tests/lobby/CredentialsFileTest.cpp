/*
 * Checks the binary credentials file and the random file pick, each test working in its own
 * TempDir. The file holds a label, the id and the secret, each after a four-byte length. Reading
 * pads a short id to 8 bytes and a short secret to 16, and rejects oversize fields, truncation and
 * trailing bytes. Writing goes through a sibling ".tmp" path, so a failed write leaves an older
 * file as it was, and the result is readable and writable by the owner only.
 */
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CredentialsFile.h"
#include "CredentialsSamples.h"
#include "ErrorOf.h"
#include "TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(CredentialsFile, WritesLabelIdAndSecretWithTheirLengths)
{
    TempDir dir;
    writeCredentialsFile({sampleId, sampleSecret}, (dir.path() / "credentials.bin").string());
    const std::string written = dir.read("credentials.bin");
    // 40 bytes in all: three 4-byte lengths, a 4-byte label, the 8-byte id and the 16-byte secret.
    EXPECT_EQ(written.size(), 40u);
    EXPECT_EQ(written, sampleFile);
    Credentials back = readCredentialsFile((dir.path() / "credentials.bin").string());
    EXPECT_EQ(back.id, sampleId);
    EXPECT_EQ(back.secret, sampleSecret);
}

TEST(CredentialsFile, ShortIdAndSecretArePaddedWithZeros)
{
    TempDir dir;
    // A zero-length label, a 5-byte id and a 2-byte secret are all accepted, with zeros filling
    // the id to 8 bytes and the secret to 16.
    dir.write("c.bin", le32(0) + le32(5) + "\x01\x02\x03\x04\x05" + le32(2) + "\x09\x08");
    Credentials credentials = readCredentialsFile((dir.path() / "c.bin").string());
    EXPECT_EQ(credentials.id, (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(credentials.secret, (Bytes{9, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(CredentialsFile, ReadErrors)
{
    struct Case {
        const char* name;
        std::string contents;
        std::string error;
    };
    const std::string format = "Unexpected data format in credentials file";
    // Each of the first three cases has one field whose length is too large: a 31-byte label, a
    // 33-byte id or a 65-byte secret. A single extra byte after a valid file gets a message of its
    // own.
    const std::vector<Case> cases = {
        {"label 31", le32(31) + std::string(31, 'x') + le32(8) + chars(sampleId) + le32(16) + chars(sampleSecret),
         format},
        {"id 33", le32(4) + "Anon" + le32(33) + std::string(33, 'x') + le32(16) + chars(sampleSecret), format},
        {"secret 65", le32(4) + "Anon" + le32(8) + chars(sampleId) + le32(65) + std::string(65, 'x'), format},
        {"trailing byte", sampleFile + "x", "Unexpected trailing data in credentials file"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.write("c.bin", c.contents);
        EXPECT_EQ(errorOf([&] { readCredentialsFile((dir.path() / "c.bin").string()); }), c.error) << c.name;
    }
    // Every proper prefix of a valid file fails with the incomplete-read message, from the empty
    // file up to one byte short, so no cut point is reported as a format error.
    for (size_t length = 0; length < sampleFile.size(); ++length) {
        dir.write("c.bin", sampleFile.substr(0, length));
        EXPECT_EQ(errorOf([&] { readCredentialsFile((dir.path() / "c.bin").string()); }),
                  "Failed to read complete credentials from file")
            << "cut to " << length;
    }
    const std::string missing = (dir.path() / "missing.bin").string();
    EXPECT_EQ(errorOf([&] { readCredentialsFile(missing); }), "Failed to open file: " + missing);
}

TEST(CredentialsFile, WriteIntoMissingFolderFails)
{
    TempDir dir;
    const std::string path = (dir.path() / "no" / "credentials.bin").string();
    EXPECT_EQ(errorOf([&] {
                  writeCredentialsFile({sampleId, sampleSecret}, path);
              }),
              "Failed to open file for writing: " + path);
}

TEST(CredentialsFile, ReplacesAnOlderFileWithOwnerOnlyPermissions)
{
    TempDir dir;
    dir.write("credentials.bin", "older account");
    const std::filesystem::path path = dir.path() / "credentials.bin";
    // The old file has every permission and the umask is cleared, so the owner-only mode must come
    // from the writer, not from the old file or the mask.
    std::filesystem::permissions(path, std::filesystem::perms::all);
    const mode_t oldMask = ::umask(0);
    writeCredentialsFile({sampleId, sampleSecret}, path.string());
    ::umask(oldMask);
    EXPECT_EQ(dir.read("credentials.bin"), sampleFile);
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The folder must hold only the credentials file, so no temporary file remains after the
    // write.
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(dir.path()), {}),
              std::vector<std::filesystem::path>{path});
}

TEST(CredentialsFile, AFailedWriteKeepsTheOlderFile)
{
    TempDir dir;
    dir.write("credentials.bin", "older account");
    // A directory at the ".tmp" path makes opening the temporary file fail. The error names the
    // target path, and the older file must survive.
    dir.write("credentials.bin.tmp/blocker", "x");
    const std::string path = (dir.path() / "credentials.bin").string();
    EXPECT_EQ(errorOf([&] {
                  writeCredentialsFile({sampleId, sampleSecret}, path);
              }),
              "Failed to open file for writing: " + path);
    EXPECT_EQ(dir.read("credentials.bin"), "older account");

    std::filesystem::remove_all(dir.path() / "credentials.bin.tmp");
    std::filesystem::remove(path);
    // With a directory at the target path, the write fails later with a different message and must
    // not leave the temporary file behind.
    std::filesystem::create_directory(path);
    EXPECT_EQ(errorOf([&] {
                  writeCredentialsFile({sampleId, sampleSecret}, path);
              }),
              "Failed to write credentials to file");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "credentials.bin.tmp"));
}

TEST(CredentialsFile, PickRandomFileDrawsOnlyRegularFilesOfTheDirectory)
{
    TempDir dir;
    // A file inside a subdirectory does not count, so the folder still has no file to pick.
    dir.write("sub/deep.bin", "x");
    EXPECT_EQ(errorOf([&] { pickRandomFile(dir.string()); }), "No files found in directory");
    dir.write("a.bin", "a");
    dir.write("b.bin", "b");
    std::set<std::string> drawn;
    // 200 draws must land on both regular files and on nothing else.
    for (int i = 0; i < 200; ++i)
        drawn.insert(pickRandomFile(dir.string()));
    EXPECT_EQ(drawn, (std::set<std::string>{(dir.path() / "a.bin").string(), (dir.path() / "b.bin").string()}));
    // A missing directory surfaces as std::filesystem::filesystem_error, not as an error with its
    // own message.
    EXPECT_THROW(pickRandomFile((dir.path() / "missing").string()), std::filesystem::filesystem_error);
}

}  // namespace
