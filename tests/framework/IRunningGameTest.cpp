/*
 * Checks how a running game is created and timed. createRunningGame takes a start record and keeps
 * the game definition alive through a shared pointer. It refuses unknown maps, slots the map
 * lacks, and records it cannot index. framesIn and remainingMicros turn seconds and frame
 * positions into frame counts and microseconds. PositionedGame sets the current and end frames
 * directly so timing can be checked at chosen positions, and startOn builds a start record whose
 * defaults the tests override one argument at a time.
 */
#include <climits>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "FakeGame.h"
#include "GameStartInfo.h"
#include "IGame.h"

namespace {

// This is 16666 microseconds per frame, the period startOn uses unless told otherwise.
constexpr uint64_t framePeriodMicros = 16666;

// A fake running game standing at a frame and an end frame of the test's choice.
class PositionedGame : public FakeRunningGame {
public:
    // Writes the fake's frame_ and endFrame_ after construction; no game definition is passed.
    PositionedGame(const GameStartInfo& start, uint32_t frame, uint32_t endFrame)
        : FakeRunningGame(nullptr, start, MapInfo{})
    {
        frame_ = frame;
        endFrame_ = endFrame;
    }
};

// By default the record puts local player 1 of two on the given map with 15 delay frames, ann in
// slot 2 and bo in slot 0.
GameStartInfo startOn(const std::string& map, int localPlayer = 1, uint8_t delayFrames = 15,
                      std::vector<uint16_t> slots = {2, 0}, std::vector<std::string> names = {"ann", "bo"},
                      uint64_t framePeriod = framePeriodMicros)
{
    GameSettings settings;
    settings.strings[IGame::mapSetting] = map;
    return GameStartInfo(nullptr, nullptr, localPlayer, framePeriod, delayFrames, settings, std::move(slots),
                         std::move(names), false);
}

TEST(IRunningGame, IsMadeFromTheChosenMapAndKeepsItsDefinitionAlive)
{
    auto game = std::make_shared<FakeGame>();
    std::unique_ptr<IRunningGame> running = game->createRunningGame(startOn("A"));
    auto& fake = dynamic_cast<FakeRunningGame&>(*running);
    EXPECT_EQ(fake.game(), game.get());
    EXPECT_EQ(fake.map().name, "A");
    EXPECT_EQ(fake.localPlayer(), 1);
    EXPECT_EQ(fake.delayFrames(), 15);
    EXPECT_EQ(fake.playerSlots(), (std::vector<uint16_t>{2, 0}));
    EXPECT_EQ(fake.playerNames(), (std::vector<std::string>{"ann", "bo"}));

    // The running game still holds the definition, so releasing the test's own pointer leaves it
    // alive.
    std::weak_ptr<IGame> weak = game;
    game.reset();
    EXPECT_FALSE(weak.expired());
}

TEST(IRunningGame, NeedsADefinitionOwnedByASharedPointerAndAKnownMap)
{
    FakeGame unshared;
    // Creating a running game from a definition not owned by a shared pointer throws
    // std::bad_weak_ptr.
    EXPECT_THROW(unshared.createRunningGame(startOn("A")), std::bad_weak_ptr);

    auto game = std::make_shared<FakeGame>();
    EXPECT_THROW(game->createRunningGame(startOn("Nowhere")), std::out_of_range);
}

TEST(IRunningGame, RefusesAPlayerSlotTheMapDoesNotHave)
{
    auto game = std::make_shared<FakeGame>();
    // Map "A" has slots 0 to 2, so two players may share slot 2 while slot 3 is refused. On "B"
    // the largest 16-bit slot is refused.
    EXPECT_NO_THROW(game->createRunningGame(startOn("A", 0, 15, {2, 2}, {"ann", "bo"})));
    EXPECT_THROW(game->createRunningGame(startOn("A", 0, 15, {0, 3}, {"ann", "bo"})), std::runtime_error);
    EXPECT_THROW(game->createRunningGame(startOn("B", 0, 15, {0, 65535}, {"ann", "bo"})), std::runtime_error);
}

TEST(IRunningGame, RefusesStartRecordsItCannotIndexSafely)
{
    struct Case {
        const char* what;
        GameStartInfo start;
        const char* error;
    };
    // The local player must index the player lists, so with no players even index 0 is out of
    // range. Names and slots must match in number, and zero delay frames or a zero frame period is
    // refused.
    const Case cases[] = {
        {"negative local player", startOn("A", -1), "Local player index -1 is out of range"},
        {"local player past the last", startOn("A", 2), "Local player index 2 is out of range"},
        {"no players", startOn("A", 0, 15, {}, {}), "Local player index 0 is out of range"},
        {"fewer names than slots", startOn("A", 0, 15, {0, 1}, {"ann"}),
         "A game's player names and slots differ in number"},
        {"no delay frame", startOn("A", 0, 0), "A game needs at least one delay frame"},
        {"no frame period", startOn("A", 0, 15, {2, 0}, {"ann", "bo"}, 0), "A game needs a frame period"},
    };
    auto game = std::make_shared<FakeGame>();
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { game->createRunningGame(c.start); }), c.error) << c.what;
}

TEST(IRunningGame, FramesInTruncatesTheDurationToWholeFramesKeptIn32Bits)
{
    struct Case {
        int32_t seconds;
        uint64_t framePeriodMicros;
        uint32_t frames;
    };
    // 180 s is 180000000 microseconds, and dividing by 16666 gives 10800.4, kept as 10800. A
    // period above one second yields 0 frames for one second.
    const Case cases[] = {
        {180, framePeriodMicros, 10800},
        // 1000000 / 16666 is 60.0024: the part of a frame is dropped.
        {1, framePeriodMicros, 60},
        {0, framePeriodMicros, 0},
        {1, 1000001, 0},
        // 5000 * 10^6 frames of a microsecond wrap once around 2^32.
        {5000, 1, static_cast<uint32_t>(uint64_t{5000} * 1000000 - (uint64_t{1} << 32))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IRunningGame::framesIn(c.seconds, c.framePeriodMicros), c.frames)
            << c.seconds << " s of " << c.framePeriodMicros << " us";
}

TEST(IRunningGame, RemainingTimeRunsToTheEndAfterTheDelayInUnsigned64Bits)
{
    constexpr uint8_t delay = 15;
    struct Case {
        uint32_t frame;
        uint32_t endFrame;
        uint64_t framePeriod;
        uint64_t micros;
    };
    // Remaining time is (end + delay - frame) frames times the period, or 0 once the frame reaches
    // end plus delay. So frame 0 of 100 gives 115 frames, 100 of 100 gives 15, and 115 or 400 give
    // none rather than a wrapped count.
    const Case cases[] = {
        {0, 100, framePeriodMicros, (100 + delay) * framePeriodMicros},
        {100, 100, framePeriodMicros, delay * framePeriodMicros},
        {115, 100, framePeriodMicros, 0},
        {400, 100, framePeriodMicros, 0},
        // The end plus the delay is not cut to 32 bits.
        {0, UINT32_MAX, 1, uint64_t{UINT32_MAX} + delay},
        // Three frames of 2^63 microseconds wrap to 2^63.
        {112, 100, uint64_t{1} << 63, uint64_t{1} << 63},
    };
    for (const Case& c : cases) {
        const PositionedGame game(startOn("A", 1, delay, {2, 0}, {"ann", "bo"}, c.framePeriod), c.frame, c.endFrame);
        EXPECT_EQ(game.remainingMicros(), c.micros) << c.frame << " of " << c.endFrame;
    }
}

}  // namespace
