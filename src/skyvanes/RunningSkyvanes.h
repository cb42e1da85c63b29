#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChunkedWorld.h"
#include "CollisionBitmap.h"
#include "IRunningGame.h"
#include "MapInfo.h"
#include "skyvanes/MissileState.h"
#include "skyvanes/ShipState.h"
#include "skyvanes/TargetSearch.h"

class SkyvanesGame;
class WrapView;
struct GameSettings;
struct SkyvanesOrder;

// One Skyvanes game in progress on this client. The shared ships and missiles take every
// player's orders delayFrames frames after they were given, alike on every client; the
// local player's own ship and shots also run ahead as a prediction from its orders of
// this frame, which never feeds back into the shared state. Without an application
// (headless checks) it simulates silently and draws nothing.
class RunningSkyvanes : public IRunningGame {
public:
    // Throws std::out_of_range for a missing setting and std::runtime_error for a setting
    // outside its range, both before the world's errors (missing image, digest mismatch),
    // and std::runtime_error for other start data it cannot play: a frame period of 0, a
    // player without a spawn point or heading. Map images are read from dataFolder.
    RunningSkyvanes(std::shared_ptr<SkyvanesGame> game, const GameStartInfo& start, const MapInfo& map,
                    const std::string& dataFolder = "data/");
    ~RunningSkyvanes() override;

    IGame* game() override;
    void handleEvent(const SDL_Event& event) override;
    void render() override;
    void result(GameResult& out) override;
    PlayerOrders takeLocalOrders() override;
    void frameAdvance(const FrameOrders& ordersPerPlayer, PlayerOrders localOrderEcho) override;
    // Skyvanes has no tutorial conditions: always false.
    bool evaluateCondition(const std::string& condition) const override;
    // Skyvanes takes no order texts: calling it is a fault of the client.
    void injectOrder(const std::string& order) override;

    void updateWith(const bool* keys, uint64_t nowMillis) override;

    // One step of a ship (shared or predicted): reloading, flight and bounce damage, with
    // their sounds when withSounds.
    void advanceShip(ShipState& ship, bool withSounds);
    // One frame of every missile of the shared list or of the predicted one.
    void advanceMissiles(std::vector<MissileState>& list, bool predicted);
    // Where every ship is for a lock search: as the shared state was delayFrames frames
    // ago (useHistory) or as it is now; dead ships are excluded.
    TargetCandidates collectTargets(bool useHistory) const;

    // For the display, tests and benchmarks.
    int32_t missileThrust() const { return missileThrust_; }
    const CollisionBitmap& terrain() const { return terrain_; }
    const CollisionBitmap& hull() const { return hull_; }
    const std::vector<ShipState>& ships() const { return ships_; }
    const ShipState& predictedShip() const { return predictedShip_; }
    const std::vector<MissileState>& missiles() const { return missiles_; }
    const std::vector<MissileState>& predictedMissiles() const { return predictedMissiles_; }
    const std::deque<FixedVector>& positionHistory() const { return positionHistory_; }
    const std::optional<FixedVector>& lockSearchPoint() const { return lockSearchPoint_; }
    const std::optional<uint32_t>& lockSearchFrame() const { return lockSearchFrame_; }
    const Camera& camera() const { return camera_; }
    uint8_t heldKeys() const { return heldKeys_; }
    // Arranging a scene for tests and benchmarks: any change here parts this client from
    // the others.
    std::vector<ShipState>& arrangeShips() { return ships_; }
    ShipState& arrangePredictedShip() { return predictedShip_; }
    std::vector<MissileState>& arrangeMissiles() { return missiles_; }
    std::vector<MissileState>& arrangePredictedMissiles() { return predictedMissiles_; }

private:
    // Checks the settings, sets the end frame from "Duration" and returns "Missile speed";
    // called before the world is built, so that a settings error comes before the map's.
    int32_t readSettings(const GameSettings& settings);
    void applySharedOrder(size_t player, const SkyvanesOrder& order);
    void applyLocalOrder(const SkyvanesOrder& order);
    void sharedLockSearch(size_t player);
    void localLockSearch();
    void sharedFire(size_t player);
    void localFire();
    // A missile of the given ship as it leaves it, without its target.
    MissileState launch(const ShipState& ship, size_t player, uint32_t jitterFrame) const;
    // Whether the missile ends this frame in the terrain or outside it.
    bool hitsTerrain(const MissileState& missile) const;
    void playSound(const char* name, float volume) const;
    void keepViewOnWorld();
    void drawShip(WrapView& view, const ShipState& ship, uint16_t slot) const;
    void drawExplosion(WrapView& view, const ShipState& ship, uint16_t slot) const;
    void drawMissiles(WrapView& view, const std::vector<MissileState>& list, bool predicted) const;
    void drawHud() const;

    std::shared_ptr<SkyvanesGame> game_;
    int32_t missileThrust_;
    ChunkedWorld world_;
    CollisionBitmap terrain_;
    CollisionBitmap hull_;
    std::vector<int32_t> slotTeams_;
    // The ships' positions of the last delayFrames frames, oldest first, in ship order
    // within a frame.
    std::deque<FixedVector> positionHistory_;
    std::vector<ShipState> ships_;
    ShipState predictedShip_;
    std::vector<MissileState> missiles_;
    std::vector<MissileState> predictedMissiles_;
    std::optional<FixedVector> lockSearchPoint_;
    std::optional<uint32_t> lockSearchFrame_;

    Camera camera_;
    uint8_t heldKeys_ = 0;
    bool fireRequested_ = false;
    bool lockRequested_ = false;
    bool viewWrapX_ = false;
    bool viewWrapY_ = false;
};
