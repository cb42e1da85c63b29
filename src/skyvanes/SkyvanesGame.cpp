/*
 * Defines Skyvanes for the client. The constructor registers the one built-in map, the map choice,
 * duration and missile speed settings, and two ranked challenges on that map. createRunningGame
 * resolves the start's map and hands it, with a shared pointer to this definition and the data
 * folder, to a new RunningSkyvanes. scoreText turns a team score of remaining health and survival
 * time into a line of text.
 */
#include "skyvanes/SkyvanesGame.h"

#include <cstdio>
#include <utility>

#include "GameStartInfo.h"
#include "GameTitles.h"
#include "skyvanes/RunningSkyvanes.h"

namespace {

// The bottom-left quarter of the world is the image; the other three are its mirror
// images, and every slot starts 400 pixels in from its own corner, facing the centre.
MapInfo emptyBerthMap()
{
    MapInfo map;
    map.name = SkyvanesGame::emptyBerth;
    map.imageFile = emptyBerthImageFile;
    map.expectedImageDigest = emptyBerthImageDigest;
    map.maxPlayers = 4;
    map.mirrorX = true;
    map.mirrorY = true;
    map.listedOther = true;
    map.spawnPoints = {{400, 400}, {-400, -400}, {-400, 400}, {400, -400}};
    map.spawnHeadings = {0x2000, 0xA000, 0x6000, 0xE000};
    // A distinct team per slot makes every player their own team.
    map.slotTeams = {0, 1, 2, 3};
    map.exitPoints = {{700, 70}, {700, 70}, {700, 70}, {700, 70}};
    return map;
}

}  // namespace

SkyvanesGame::SkyvanesGame(std::string dataFolder) : dataFolder_(std::move(dataFolder))
{
    MapInfo map = emptyBerthMap();
    // The name is copied first because the order in which emplace's arguments are evaluated is
    // unspecified, so reading map.name beside std::move(map) is not dependable.
    std::string mapName = map.name;
    maps_.emplace(std::move(mapName), std::move(map));

    settingDescriptors_.push_back(mapDescriptor(&MapInfo::listedOther));
    settingDescriptors_.push_back(numberSetting(durationSetting, 30, 600, 180, "Game duration (in seconds)"));
    settingDescriptors_.push_back(numberSetting(missileSpeedSetting, 35, 70, 55, "Missile thrust"));

    rankedMatches_.push_back(challengeOnMap("Two player", 2, emptyBerth));
    rankedMatches_.push_back(challengeOnMap("Four player", 4, emptyBerth));
}

std::string SkyvanesGame::name() const
{
    return skyvanesTitle;
}

std::unique_ptr<IRunningGame> SkyvanesGame::createRunningGame(const GameStartInfo& start)
{
    MapInfo map = startMap(start);
    // shared_from_this yields a pointer to the base, so it is cast back to the definition's own
    // type.
    return std::make_unique<RunningSkyvanes>(std::static_pointer_cast<SkyvanesGame>(shared_from_this()), start,
                                             std::move(map), dataFolder_);
}

std::string SkyvanesGame::scoreText(const std::vector<int64_t>& teamScore, bool teamGame, bool) const
{
    // Scores may come from the lobby server, so a short vector reads as zeros.
    const int64_t health = teamScore.empty() ? 0 : teamScore[0];
    const int64_t survivalMillis = teamScore.size() > 1 ? teamScore[1] : 0;
    char text[96];
    // 12345 milliseconds becomes 12.345 and prints as "12.3".
    const double seconds = static_cast<double>(survivalMillis) / 1000.0;
    // Any non-zero health takes precedence over the survival time.
    if (health != 0)
        std::snprintf(text, sizeof(text), "%lld health remaining", static_cast<long long>(health));
    else if (teamGame)
        std::snprintf(text, sizeof(text), "All died after %.1f seconds", seconds);
    else
        std::snprintf(text, sizeof(text), "Died after %.1f seconds", seconds);
    return text;
}
