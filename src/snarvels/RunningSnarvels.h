#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChunkedWorld.h"
#include "CollisionBitmap.h"
#include "IRunningGame.h"
#include "MapInfo.h"
#include "snarvels/ExitingBody.h"
#include "snarvels/SnarvelBody.h"
#include "snarvels/SnarvelState.h"

class SnarvelsGame;
class WrapView;

// One Snarvels game in progress on this client. Every player's snarvel moves in the
// shared state, which applies each player's steering delayFrames frames after it was
// given and is the same on every client; the local player's head also runs ahead
// without a body (the predicted head), steered at once by its own orders, for display.
// Without an application (headless checks) it simulates silently and ignores input and
// drawing.
class RunningSnarvels : public IRunningGame {
public:
    // Throws the world's errors (missing image, digest mismatch), std::out_of_range for a
    // missing setting, and std::runtime_error for a start record the map cannot seat (a
    // slot without a spawn point, slots sharing a team or a team without an exit), a
    // frame period of 0 or a setting outside its range. Map images are read from
    // dataFolder.
    RunningSnarvels(std::shared_ptr<SnarvelsGame> game, const GameStartInfo& start, const MapInfo& map,
                    const std::string& dataFolder = "data/");
    ~RunningSnarvels() override;

    IGame* game() override;
    void handleEvent(const SDL_Event& event) override;
    void render() override;
    void result(GameResult& out) override;
    PlayerOrders takeLocalOrders() override;
    void frameAdvance(const FrameOrders& ordersPerPlayer, PlayerOrders localOrderEcho) override;
    bool evaluateCondition(const std::string& condition) const override;
    void injectOrder(const std::string& order) override;

    // handleEvent() with the pointer given (window pixels, y counted from the bottom)
    // rather than read from SDL.
    void handleEventAt(const SDL_Event& event, float pointerX, float pointerY, bool pointerInside);
    void updateWith(const bool* keys, uint64_t nowMillis) override;

    // One head step: move (unless recovering from a bounce) and bounce off the hull, keep
    // the speed within 3 to 10 px per frame, and on a bounce cost the body tail in
    // proportion to the speed before the move. Sounds only when withSound.
    void stepSnarvel(SnarvelState& snarvel, bool withSound, bool own, SnarvelBody* body);

    // The zoom brought within the limits of a window of this size.
    static float limitZoom(float zoom, float windowWidth, float windowHeight);

    // For tests and the display.
    int32_t growBy() const { return growBy_; }
    int32_t collisionPenalty() const { return collisionPenalty_; }
    const ChunkedWorld& world() const { return world_; }
    const CollisionBitmap& hull() const { return hull_; }
    const std::vector<MapPoint>& exits() const { return exits_; }
    const std::vector<SnarvelState>& snarvels() const { return snarvels_; }
    const std::vector<SnarvelBody>& bodies() const { return bodies_; }
    const std::vector<ExitingBody>& exitingBodies() const { return exitingBodies_; }
    const std::vector<int64_t>& scores() const { return scores_; }
    const SnarvelState& predictedSnarvel() const { return predictedSnarvel_; }
    const std::vector<MapPoint>& food() const { return food_; }
    const Camera& camera() const { return camera_; }

    // For tests and benchmarks: the shared state, to set up a situation directly.
    std::vector<SnarvelState>& mutableSnarvels() { return snarvels_; }
    std::vector<SnarvelBody>& mutableBodies() { return bodies_; }
    std::vector<ExitingBody>& mutableExitingBodies() { return exitingBodies_; }
    std::vector<MapPoint>& mutableFood() { return food_; }

protected:
    // The game's sounds, played through the application's sound player (nothing without
    // one). Tests override them to hear what the game plays.
    virtual void playSound(const char* name, float volume, float pitch);
    // The id of the looping copy, 0 when nothing plays.
    virtual int playLoopingSound(const char* name, float volume, float pitch);
    virtual void stopLoopingSound(int id);

private:
    void placeFood();
    void enterExit(size_t player, FixedVector entry);
    void pourExitingBodies();
    void followPredictedHead(float windowWidth, float windowHeight);
    void drawBody(WrapView& view, const SnarvelBody& body) const;

    std::shared_ptr<SnarvelsGame> game_;
    ChunkedWorld world_;
    CollisionBitmap terrain_;
    CollisionBitmap hull_;
    // Per player: the exit of the player's team and its pixel, and the team's row of the colours.
    std::vector<MapPoint> exits_;
    std::vector<int32_t> exitTeams_;
    int32_t growBy_ = 0;
    int32_t collisionPenalty_ = 0;
    std::vector<SnarvelState> snarvels_;
    std::vector<SnarvelBody> bodies_;
    std::vector<ExitingBody> exitingBodies_;
    std::vector<int64_t> scores_;
    SnarvelState predictedSnarvel_;
    std::vector<MapPoint> food_;

    Camera camera_;
    float pointerX_ = 0.0f;
    float pointerY_ = 0.0f;
    bool pointerInside_ = false;
    bool steering_ = false;
    bool viewWrapX_ = false;
    bool viewWrapY_ = false;
};
