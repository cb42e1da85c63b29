/*
 * Tests the credential helpers: CRC-16 and Base64url decoding behind the text form, the binary
 * credentials file, the random file pick, the salted login hash and the asynchronous file dialog.
 * The text form decodes to a version byte, the 8-byte id, the 16-byte secret and a two-byte
 * checksum, and parsing checks payload length, version and checksum. The dialog tests replace
 * SDL's open-file dialog with FakeDialog, whose static fields record how it was opened and whose
 * answer() calls back from another thread. The dialog state belongs to free functions and is
 * shared across tests, so TearDown polls and takes any leftover result.
 */
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <xxhash.h>

#include "CredentialsDialog.h"
#include "CredentialsFile.h"
#include "CredentialsText.h"
#include "LoginHash.h"
#include "TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes sampleId = {1, 2, 3, 4, 5, 6, 7, 8};
const Bytes sampleSecret = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                            0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
// Version 1, sampleId, sampleSecret and the CRC 0x8B65 in Base64url.
const std::string sampleText = "AQECAwQFBgcIEBESExQVFhcYGRobHB0eH4tl";

// Catches only std::runtime_error, so any other exception propagates to the test. A call that
// returns normally yields "no error".
template <typename Call>
std::string errorOf(Call call)
{
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

TEST(CredentialText, CrcCheckValue)
{
    const std::string check = "123456789";
    // 0x29B1 is the well-known check value of CRC-16/CCITT-FALSE over the ASCII digits 1 to 9.
    EXPECT_EQ(crc16CcittFalse({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0x29B1);
}

TEST(CredentialText, Base64UrlDecoding)
{
    struct Case {
        std::string text;
        Bytes bytes;
    };
    // Unpadded tails of two and three characters decode to one and two bytes, like their padded
    // forms. '-' and '_' are digits 62 and 63, so "-_-_" gives the bits 111110 111111 111110
    // 111111, which are the bytes FB FF BF.
    const Case cases[] = {
        {"", {}},
        {"TWFu", {'M', 'a', 'n'}},
        {"TWE", {'M', 'a'}},
        {"TWE=", {'M', 'a'}},
        {"TQ", {'M'}},
        {"TQ==", {'M'}},
        {"-_-_", {0xFB, 0xFF, 0xBF}},
        {"TQ==TWFu", {'M', 'M', 'a', 'n'}},  // padding does not end the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeBase64Url(c.text), c.bytes) << c.text;
}

TEST(CredentialText, Base64UrlErrors)
{
    struct Case {
        std::string text;
        std::string error;
    };
    // 4n+1 characters can never encode whole bytes. '+', '/' and space are refused by the decoder
    // itself, since whitespace is stripped only by parseCredentialText. Padding may not cover
    // three of four characters.
    const Case cases[] = {
        {"TWFuT", "Invalid Base64url length"},   {"TW+u", "Invalid Base64url character"},
        {"TW/u", "Invalid Base64url character"}, {"TW u", "Invalid Base64url character"},
        {"T===", "Invalid Base64url padding"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { decodeBase64Url(c.text); }), c.error) << c.text;
}

TEST(CredentialText, ParsesIdAndSecretWithWhitespaceAnywhere)
{
    // The second text spreads the same 36 characters around spaces, CR, LF, tab, vertical tab and
    // form feed.
    for (const std::string& text : {sampleText, std::string(" AQECAwQFBgcI\r\nEBESExQV\tFhcYGRob HB0eH4tl\n\v\f")}) {
        Credentials credentials = parseCredentialText(text);
        EXPECT_EQ(credentials.id, sampleId);
        EXPECT_EQ(credentials.secret, sampleSecret);
    }
}

TEST(CredentialText, Errors)
{
    struct Case {
        std::string text;
        std::string error;
    };
    // sampleText is 36 characters, which decode to 27 bytes: 1 + 8 + 16 + 2. One more character
    // makes 37, an invalid length. Cutting to 35 decodes to 26 bytes and the empty text to 0, both
    // wrong payload lengths. The version-2 text carries a matching CRC so only its version can
    // fail, and the changed secret byte leaves the old CRC in place.
    const Case cases[] = {
        {sampleText + "A", "Invalid Base64url length"},
        {"+" + sampleText.substr(1), "Invalid Base64url character"},
        {sampleText.substr(0, 35), "Decoded payload has unexpected length"},
        {"AgMGWfSRClqVCFEAIhLDJquUKXfeSJ9eF0G0", "Unsupported credential version"},  // version 2, right CRC
        {"AQBBTuVVUsvBIZVQWoAGQbrICVyrQZ8lD8nz", "Credential checksum mismatch"},    // first secret byte changed
        {"", "Decoded payload has unexpected length"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { parseCredentialText(c.text); }), c.error) << c.text;
}

std::string le32(uint32_t n)
{
    // Writes the four bytes least significant first, the order of the file's length fields.
    return {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16), static_cast<char>(n >> 24)};
}

std::string chars(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The reference 40-byte file: label "Anon", then sampleId and sampleSecret, each after its length.
const std::string sampleFile = le32(4) + "Anon" + le32(8) + chars(sampleId) + le32(16) + chars(sampleSecret);

TEST(CredentialsFile, WritesLabelIdAndSecretWithTheirLengths)
{
    TempDir dir;
    writeCredentialsFile({sampleId, sampleSecret}, (dir.path() / "credentials.bin").string());
    const std::string written = dir.read("credentials.bin");
    EXPECT_EQ(written.size(), 40u);
    EXPECT_EQ(written, sampleFile);
    Credentials back = readCredentialsFile((dir.path() / "credentials.bin").string());
    EXPECT_EQ(back.id, sampleId);
    EXPECT_EQ(back.secret, sampleSecret);
}

TEST(CredentialsFile, ShortIdAndSecretArePaddedWithZeros)
{
    TempDir dir;
    // Label length 0, a 5-byte id and a 2-byte secret; the reader must widen them to 8 and 16
    // bytes with trailing zeros.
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
    // A cut at any byte, including 0, must report an incomplete read rather than a format or
    // trailing-data error.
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
    // Full permissions on the old file and a zero umask make owner read and write the writer's own
    // choice.
    std::filesystem::permissions(path, std::filesystem::perms::all);
    const mode_t oldMask = ::umask(0);
    writeCredentialsFile({sampleId, sampleSecret}, path.string());
    ::umask(oldMask);
    EXPECT_EQ(dir.read("credentials.bin"), sampleFile);
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(dir.path()), {}),
              std::vector<std::filesystem::path>{path});
}

TEST(CredentialsFile, AFailedWriteKeepsTheOlderFile)
{
    TempDir dir;
    dir.write("credentials.bin", "older account");
    // The directory at the ".tmp" path blocks the temporary file, so the write fails before the
    // older file is touched.
    dir.write("credentials.bin.tmp/blocker", "x");
    const std::string path = (dir.path() / "credentials.bin").string();
    EXPECT_EQ(errorOf([&] {
                  writeCredentialsFile({sampleId, sampleSecret}, path);
              }),
              "Failed to open file for writing: " + path);
    EXPECT_EQ(dir.read("credentials.bin"), "older account");

    std::filesystem::remove_all(dir.path() / "credentials.bin.tmp");
    std::filesystem::remove(path);
    // A directory at the target path makes the write fail after the temporary file was made, and
    // that file must be gone afterwards.
    std::filesystem::create_directory(path);
    EXPECT_EQ(errorOf([&] {
                  writeCredentialsFile({sampleId, sampleSecret}, path);
              }),
              "Failed to write credentials to file");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "credentials.bin.tmp"));
}

TEST(PickRandomFile, DrawsOnlyRegularFilesOfTheDirectory)
{
    TempDir dir;
    // Only regular files directly in the folder count, so a nested file still leaves nothing to
    // pick.
    dir.write("sub/deep.bin", "x");
    EXPECT_EQ(errorOf([&] { pickRandomFile(dir.string()); }), "No files found in directory");
    dir.write("a.bin", "a");
    dir.write("b.bin", "b");
    std::set<std::string> drawn;
    for (int i = 0; i < 200; ++i)
        drawn.insert(pickRandomFile(dir.string()));
    EXPECT_EQ(drawn, (std::set<std::string>{(dir.path() / "a.bin").string(), (dir.path() / "b.bin").string()}));
    EXPECT_THROW(pickRandomFile((dir.path() / "missing").string()), std::filesystem::filesystem_error);
}

TEST(LoginHash, HashesNonceSecretAndSalt)
{
    const Bytes nonce = {0xA0, 0xA1, 0xA2};
    const std::string salt = "Abc def";
    std::string joined = chars(nonce) + chars(sampleSecret) + salt;
    // The hash is XXH3-64 over nonce, secret and salt joined in that order. The two-argument form
    // hashes with loginSalt().
    EXPECT_EQ(saltedLoginHash(nonce, sampleSecret, salt), XXH3_64bits(joined.data(), joined.size()));
    EXPECT_EQ(saltedLoginHash(nonce, sampleSecret), saltedLoginHash(nonce, sampleSecret, loginSalt()));
}

TEST(LoginHash, SaltSettingFallsBackToTheDefault)
{
    // Null and empty settings both fall back to the 25-character default, and any other text is
    // used as given.
    EXPECT_EQ(defaultLoginSalt.size(), 25u);
    EXPECT_EQ(loginSaltSetting(nullptr), defaultLoginSalt);
    EXPECT_EQ(loginSaltSetting(""), defaultLoginSalt);
    EXPECT_EQ(loginSaltSetting("Other salt"), "Other salt");
}

// Stands in for SDL's dialog: records how it was asked and lets the test answer.
struct FakeDialog {
    static inline int shown = 0;
    static inline SDL_DialogFileCallback callback = nullptr;
    static inline void* userdata = nullptr;
    static inline std::vector<std::pair<std::string, std::string>> filters;
    static inline bool withWindow = false;
    static inline bool withLocation = false;
    static inline bool allowMany = false;

    // Has the shape of SDL's open-file dialog function and records its arguments instead of
    // showing anything. The filter names and patterns are copied into strings so the test can
    // compare them after the call returns.
    static void SDLCALL show(SDL_DialogFileCallback cb, void* data, SDL_Window* window,
                             const SDL_DialogFileFilter* list, int count, const char* location, bool many)
    {
        ++shown;
        callback = cb;
        userdata = data;
        filters.clear();
        for (int i = 0; i < count; ++i)
            filters.emplace_back(list[i].name, list[i].pattern);
        withWindow = window != nullptr;
        withLocation = location != nullptr;
        allowMany = many;
    }

    // The player's answer, given on a thread of its own as SDL may do.
    static void answer(const std::vector<std::string>& files, bool failed = false)
    {
        std::vector<const char*> list;
        for (const std::string& file : files)
            list.push_back(file.c_str());
        list.push_back(nullptr);
        // Following SDL's convention, a null list signals failure and a list holding only the
        // terminator means nothing was chosen. join returns only once the callback is done, so
        // list and files stay alive for the whole call.
        std::thread([&] { callback(userdata, failed ? nullptr : list.data(), -1); }).join();
    }
};

class CredentialsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { FakeDialog::shown = 0; }
    // Polls and takes any outcome so that the shared dialog state starts empty for the next test.
    void TearDown() override
    {
        pollCredentialsFileDialog();
        takeCredentialsFileDialogResult();
    }
    TempDir dir_;
};

TEST_F(CredentialsDialogTest, OpensOnceUntilTheOutcomeIsPolled)
{
    // A second open while the first is still pending is refused and does not call show again.
    EXPECT_TRUE(openCredentialsFileDialog(FakeDialog::show));
    EXPECT_FALSE(openCredentialsFileDialog(FakeDialog::show));
    EXPECT_EQ(FakeDialog::shown, 1);
    EXPECT_EQ(FakeDialog::filters,
              (std::vector<std::pair<std::string, std::string>>{{"Credentials files", "bin"}, {"All files", "*"}}));
    EXPECT_FALSE(FakeDialog::withWindow);
    EXPECT_FALSE(FakeDialog::withLocation);
    EXPECT_FALSE(FakeDialog::allowMany);
    // While no answer has arrived, poll returns 1.
    EXPECT_EQ(pollCredentialsFileDialog(), 1u);

    // An empty answer still needs a poll before the dialog can open again: poll reports 3 once,
    // then 0.
    FakeDialog::answer({});
    EXPECT_FALSE(openCredentialsFileDialog(FakeDialog::show));
    EXPECT_EQ(pollCredentialsFileDialog(), 3u);
    EXPECT_EQ(pollCredentialsFileDialog(), 0u);
    EXPECT_TRUE(openCredentialsFileDialog(FakeDialog::show));
    // A failed dialog ends the same way as an empty answer, with 3.
    FakeDialog::answer({}, true);
    EXPECT_EQ(pollCredentialsFileDialog(), 3u);
}

TEST_F(CredentialsDialogTest, LoadedCredentialsAreTakenOnce)
{
    dir_.write("credentials.bin", sampleFile);
    ASSERT_TRUE(openCredentialsFileDialog(FakeDialog::show));
    FakeDialog::answer({(dir_.path() / "credentials.bin").string()});
    // A loaded file reports 2 once. One take then hands out the credentials, and the next take is
    // empty.
    EXPECT_EQ(pollCredentialsFileDialog(), 2u);
    EXPECT_EQ(pollCredentialsFileDialog(), 0u);
    std::optional<Credentials> taken = takeCredentialsFileDialogResult();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->id, sampleId);
    EXPECT_EQ(taken->secret, sampleSecret);
    EXPECT_FALSE(takeCredentialsFileDialogResult().has_value());
}

TEST_F(CredentialsDialogTest, UnreadableFileFailsAndKeepsAnEarlierResult)
{
    dir_.write("credentials.bin", sampleFile);
    ASSERT_TRUE(openCredentialsFileDialog(FakeDialog::show));
    FakeDialog::answer({(dir_.path() / "credentials.bin").string()});
    EXPECT_EQ(pollCredentialsFileDialog(), 2u);

    // One trailing byte makes this file unreadable, which reports 4, yet the result loaded earlier
    // stays in place for take.
    dir_.write("broken.bin", sampleFile + "x");
    ASSERT_TRUE(openCredentialsFileDialog(FakeDialog::show));
    FakeDialog::answer({(dir_.path() / "broken.bin").string()});
    EXPECT_EQ(pollCredentialsFileDialog(), 4u);
    EXPECT_EQ(pollCredentialsFileDialog(), 0u);
    std::optional<Credentials> taken = takeCredentialsFileDialogResult();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->id, sampleId);
}

}  // namespace
