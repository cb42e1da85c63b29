#include "SoundPlayer.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

void putLe(std::vector<char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A mono 16-bit PCM WAV file of a quiet square wave.
void writeWav(const fs::path& path, uint32_t sampleRate, uint32_t sampleCount)
{
    std::vector<char> bytes;
    const uint32_t dataSize = sampleCount * 2;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    putLe(bytes, 36 + dataSize, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(bytes, 16, 4);
    putLe(bytes, 1, 2);  // PCM
    putLe(bytes, 1, 2);  // mono
    putLe(bytes, sampleRate, 4);
    putLe(bytes, sampleRate * 2, 4);
    putLe(bytes, 2, 2);
    putLe(bytes, 16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    putLe(bytes, dataSize, 4);
    for (uint32_t i = 0; i < sampleCount; ++i) {
        putLe(bytes, (i / 50) % 2 ? 0x0400 : 0xFC00, 2);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "brassvale_sound_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        writeWav(dir_ / "blip.wav", 44100, 2205);  // 50 ms
        writeWav(dir_ / "hum.wav", 22050, 33075);  // 1.5 s
        player_ = std::make_unique<SoundPlayer>(dir_.string() + "/");
    }

    void TearDown() override
    {
        player_.reset();
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::unique_ptr<SoundPlayer> player_;
};

// The tests run without a sound card; miniaudio then falls back to its null device.
TEST_F(SoundPlayerTest, EngineStartsWithoutSoundCard)
{
    EXPECT_TRUE(player_->engineStarted());
}

TEST_F(SoundPlayerTest, LoopingIdsCountUpAndFailuresUseNone)
{
    if (!player_->engineStarted()) {
        GTEST_SKIP() << "no sound engine";
    }
    EXPECT_EQ(player_->playLooping("hum.wav", 1.0f, 1.0f), 1);
    EXPECT_EQ(player_->playLooping("hum.wav", 0.5f, 2.0f), 2);
    EXPECT_EQ(player_->playLooping("missing.wav", 1.0f, 1.0f), 0);
    EXPECT_EQ(player_->playLooping("hum.wav", 1.0f, 0.0f), 3);

    player_->stopLooping(0);
    player_->stopLooping(2);
    player_->stopLooping(2);
    player_->stopLooping(99);
    EXPECT_EQ(player_->playLooping("blip.wav", 1.0f, 1.0f), 4);
    EXPECT_EQ(player_->playingCount(), 0u);
}

TEST_F(SoundPlayerTest, MissingOrUndecodableFilePlaysNothing)
{
    std::ofstream(dir_ / "broken.wav") << "not a sound";
    player_->play("missing.wav", 1.0f, 1.0f);
    player_->play("broken.wav", 1.0f, 1.0f);
    EXPECT_EQ(player_->playingCount(), 0u);
    EXPECT_EQ(player_->playLooping("broken.wav", 1.0f, 1.0f), 0);

    // A file that appears later is tried again.
    if (player_->engineStarted()) {
        writeWav(dir_ / "missing.wav", 44100, 441);
        player_->play("missing.wav", 1.0f, 1.0f);
        EXPECT_EQ(player_->playingCount(), 1u);
    }
}

TEST_F(SoundPlayerTest, OneShotCopyStaysUntilFirstUpdateAfterItEnded)
{
    if (!player_->engineStarted()) {
        GTEST_SKIP() << "no sound engine";
    }
    player_->play("hum.wav", 1.0f, 1.0f);
    player_->play("blip.wav", 1.0f, 1.0f);
    player_->play("blip.wav", 0.3f, 1.5f);
    ASSERT_EQ(player_->playingCount(), 3u);

    // The short copies end long before the long one; only update frees them.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(player_->playingCount(), 3u);
    player_->update();
    EXPECT_EQ(player_->playingCount(), 1u);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (player_->playingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        player_->update();
    }
    EXPECT_EQ(player_->playingCount(), 0u);
}

}  // namespace
