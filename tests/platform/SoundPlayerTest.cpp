/*
 * Writes small WAV files into a temporary folder and checks SoundPlayer against them. It covers
 * the engine starting without a sound card, the ids handed out for looping sounds, and files that
 * are missing or cannot be decoded. It also checks that one-shot copies are kept until the first
 * update after they end. Tests that need real playback are skipped when the engine did not start.
 */
#include "SoundPlayer.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "TestBudget.h"
#include "WireWriter.h"

namespace {

namespace fs = std::filesystem;

// A mono 16-bit PCM WAV file of a quiet square wave.
void writeWav(const fs::path& path, uint32_t sampleRate, uint32_t sampleCount)
{
    // Each 16-bit mono sample takes two bytes.
    const uint32_t dataSize = sampleCount * 2;
    WireWriter out;
    // The RIFF size is the 44-byte header less its first 8 bytes, plus the data.
    out.raw({'R', 'I', 'F', 'F'}).u32(36 + dataSize).raw({'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    out.u32(16).u16(1).u16(1);  // PCM, mono
    // Byte rate is two bytes per sample times the sample rate, with a block align of 2 and 16 bits
    // per sample.
    out.u32(sampleRate).u32(sampleRate * 2).u16(2).u16(16);
    out.raw({'d', 'a', 't', 'a'}).u32(dataSize);
    for (uint32_t i = 0; i < sampleCount; ++i)
        out.u16((i / 50) % 2 ? 0x0400 : 0xFC00);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.bytes().data()), static_cast<std::streamsize>(out.bytes().size()));
}

class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeWav(dir_ / "blip.wav", 44100, 2205);  // 50 ms
        writeWav(dir_ / "hum.wav", 22050, 33075);  // 1.5 s
        player_ = std::make_unique<SoundPlayer>(dir_.string() + "/");
    }

    TempDir tempDir_;
    const fs::path dir_ = tempDir_.path();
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
    // A failed load returns 0 and uses up no id, so the next success gets 3.
    EXPECT_EQ(player_->playLooping("missing.wav", 1.0f, 1.0f), 0);
    EXPECT_EQ(player_->playLooping("hum.wav", 1.0f, 0.0f), 3);

    // Stopping 0, an id already stopped or an id never issued is tolerated. Ids are not reused, so
    // the next one is 4.
    player_->stopLooping(0);
    player_->stopLooping(2);
    player_->stopLooping(2);
    player_->stopLooping(99);
    EXPECT_EQ(player_->playLooping("blip.wav", 1.0f, 1.0f), 4);
    // Looping sounds are not counted by playingCount.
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
        // The earlier failure is not remembered, so the new file plays.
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
    const auto deadline = std::chrono::steady_clock::now() + testBudget;
    // Waits, within the test budget, until at least both blips have ended.
    while (player_->finishedCount() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const size_t finished = player_->finishedCount();
    ASSERT_GE(finished, 2u);
    // Ended copies stay counted until update removes them.
    EXPECT_EQ(player_->playingCount(), 3u);
    player_->update();
    EXPECT_EQ(player_->playingCount(), 3u - finished);

    while (player_->playingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        player_->update();
    }
    EXPECT_EQ(player_->playingCount(), 0u);
}

}  // namespace
