#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChunkedWorld.h"
#include "IRunningGame.h"
#include "MapInfo.h"
#include "glintmarch/ClickOrder.h"
#include "glintmarch/OrderCodes.h"
#include "glintmarch/PlayerState.h"

class GlintmarchGame;
class TextureCache;
struct SDL_Texture;

// One Glintmarch game in progress on this client. The local player's simulation runs
// delayFrames steps ahead of the others, so its own orders act at once; every player
// still takes the same steps with the same orders on every client. Without an
// application (headless checks) it simulates silently and ignores input and drawing.
class RunningGlintmarch : public IRunningGame {
public:
    // Throws the world's errors (missing image, digest mismatch) and std::out_of_range for
    // a missing setting. Map images are read from dataFolder.
    RunningGlintmarch(std::shared_ptr<GlintmarchGame> game, const GameStartInfo& start, const MapInfo& map,
                      const std::string& dataFolder = "data/");
    ~RunningGlintmarch() override;

    IGame* game() override;
    void handleEvent(const SDL_Event& event) override;
    void render() override;
    void result(GameResult& out) override;
    PlayerOrders takeLocalOrders() override;
    void frameAdvance(const FrameOrders& ordersPerPlayer, PlayerOrders localOrderEcho) override;
    bool evaluateCondition(const std::string& condition) const override;
    void injectOrder(const std::string& order) override;

    void updateWith(const bool* keys, uint64_t nowMillis) override;

    // The order text "x,y activity [words]", or nothing when it does not parse. Without a
    // trigger word the trigger is activityTriggers[activity].
    static std::optional<ClickOrder> parseOrderText(const std::string& text,
                                                    const std::array<uint8_t, activityCount>& activityTriggers);

    // The heads-up display's windows; each returns what the player changed through it.
    static void drawActivitySelector(const std::array<int32_t, activityCount>& orderCounts, uint8_t& selectedActivity,
                                     std::array<uint8_t, activityCount>& activityTriggers, TextureCache& textures,
                                     uint8_t& walkSpeed);
    static void drawTeamInfo(Fonts& fonts, const std::vector<int32_t>& exitedCounts, int slot, int team, int toSpawn,
                             uint64_t remainingMicroseconds);

    // For tests and the display.
    const std::vector<PlayerState>& players() const { return players_; }
    const std::vector<MapPoint>& exits() const { return exits_; }
    const std::vector<int32_t>& slotTeams() const { return slotTeams_; }
    const std::vector<int32_t>& exitedCounts() const { return exitedCounts_; }
    const std::vector<uint64_t>& exitTimes() const { return exitTimes_; }
    const Camera& camera() const { return camera_; }
    void setCamera(const Camera& camera) { camera_ = camera; }
    uint8_t selectedActivity() const { return selectedActivity_; }
    int32_t directionFilter() const { return directionFilter_; }
    std::optional<uint8_t> triggerOverride() const { return triggerOverride_; }
    const std::optional<ClickOrder>& pendingClick() const { return pendingClick_; }
    std::optional<uint8_t> pendingWalkSpeed() const { return pendingWalkSpeed_; }
    const std::optional<MapPoint>& hoverPoint() const { return hoverPoint_; }
    // The trigger the next click carries.
    uint8_t currentTrigger() const;

private:
    MapPoint resolve(MapPoint point) const;
    void tickPlayer(size_t index, float hitVolume);
    void changeZoom(float requested, float mouseX, float mouseY);
    void keepViewOnWorld();
    // The order at the start of a player's bytes for the frame, if they hold a well-formed
    // one; the rest of the bytes is ignored. True when the order was applied.
    bool giveOrder(size_t index, const PlayerOrders& bytes);
    // After the player's step `step` (its own step number, the same on every client): its
    // marchlings at any exit score for that exit's team, and a player with nothing left
    // to spawn or walk is noted as done.
    void collectExits(size_t index, uint64_t step);
    void endWhenAllPlayersAreDone();

    std::shared_ptr<GlintmarchGame> game_;
    ChunkedWorld world_;
    Camera camera_;
    float panVelocityX_ = 0.0f;
    float panVelocityY_ = 0.0f;
    std::vector<PlayerState> players_;
    // Steps each player has taken, and how many it had taken when its last marchling was
    // out: both count the player's own steps and so agree on every client.
    std::vector<uint32_t> stepsTaken_;
    std::vector<std::optional<uint32_t>> doneAfterSteps_;
    uint8_t selectedActivity_ = 0;
    int32_t directionFilter_ = 0;
    std::optional<ClickOrder> pendingClick_;
    std::optional<uint8_t> pendingWalkSpeed_;
    std::optional<MapPoint> hoverPoint_;
    std::vector<int32_t> slotTeams_;
    std::vector<MapPoint> exits_;
    std::vector<int32_t> exitedCounts_;
    std::vector<uint64_t> exitTimes_;
    bool dragging_ = false;
    MapPoint dragAnchor_;
    float dragMouseX_ = 0.0f;
    float dragMouseY_ = 0.0f;
    bool viewWrapX_ = false;
    bool viewWrapY_ = false;
    std::array<uint8_t, activityCount> activityTriggers_{};
    std::optional<uint8_t> triggerOverride_;
};
