#include "snarvels/SnarvelsGame.h"

#include <string>
#include <utility>

#include "GameStartInfo.h"
#include "GameTitles.h"
#include "snarvels/RunningSnarvels.h"

namespace {

// The image is the bottom-left quarter of the world; the other three quarters are its
// mirror images. Every slot starts 500 pixels in from its own corner and has its exit
// 300 pixels in from it; negative coordinates count from the far edge. The start
// headings are mirror images too: unsteered, the heads of slots 0 and 2 (and of 1 and 3)
// meet on the centre line, which the image size puts more than three seconds away.
MapInfo emptyBerthMap()
{
    MapInfo map;
    map.name = SnarvelsGame::emptyBerth;
    map.imageFile = emptyBerthImageFile;
    map.expectedImageDigest = emptyBerthImageDigest;
    map.maxPlayers = 4;
    map.mirrorX = true;
    map.mirrorY = true;
    map.listedOther = true;
    map.spawnPoints = {{500, 500}, {-500, -500}, {-500, 500}, {500, -500}};
    map.spawnHeadings = {0x1000, 0x9000, 0x7000, 0xF000};
    map.exitPoints = {{300, 300}, {-300, -300}, {-300, 300}, {300, -300}};
    map.slotTeams = {0, 1, 2, 3};
    return map;
}

}  // namespace

SnarvelsGame::SnarvelsGame(std::string dataFolder) : dataFolder_(std::move(dataFolder))
{
    MapInfo map = emptyBerthMap();
    std::string mapName = map.name;
    maps_.emplace(std::move(mapName), std::move(map));

    settingDescriptors_.push_back(mapDescriptor(&MapInfo::listedOther));
    settingDescriptors_.push_back(numberSetting(durationSetting, 30, 600, 120, "Game duration (in seconds)"));
    settingDescriptors_.push_back(
        numberSetting(startLengthSetting, 300, 1200, 500, "Start length for snarvels (in world pixels)"));
    settingDescriptors_.push_back(
        numberSetting(growBySetting, 50, 500, 200, "Growth on eating food (in world pixels)"));
    settingDescriptors_.push_back(numberSetting(collisionPenaltySetting, 0, 100, 60,
                                                "Tail loss on bounce (up to world pixels, speed dependent)"));

    rankedMatches_.push_back(challengeOnMap("Two player", 2, emptyBerth));
    rankedMatches_.push_back(challengeOnMap("Four player", 4, emptyBerth));
}

std::string SnarvelsGame::name() const
{
    return snarvelsTitle;
}

std::unique_ptr<IRunningGame> SnarvelsGame::createRunningGame(const GameStartInfo& start)
{
    MapInfo map = startMap(start);
    return std::make_unique<RunningSnarvels>(std::static_pointer_cast<SnarvelsGame>(shared_from_this()), start,
                                             std::move(map), dataFolder_);
}

std::string SnarvelsGame::scoreText(const std::vector<int64_t>& teamScore, bool, bool brief) const
{
    // Scores may come from the lobby server, so a short vector reads as zeros.
    const int64_t score = teamScore.empty() ? 0 : teamScore[0];
    const int64_t tailLength = teamScore.size() > 1 ? teamScore[1] : 0;
    if (brief)
        return std::to_string(score);
    return "Score " + std::to_string(score) + ", tail length " + std::to_string(tailLength);
}
