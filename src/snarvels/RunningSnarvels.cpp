/*
 * Runs one Snarvels game: heads bounce through the map's hull, each trailing a body that grows on
 * food, shrinks on bounces and crashes, and scores by pouring into its team's exit. The
 * constructor seats every player and runs the predicted head ahead. frameAdvance applies the
 * delayed orders to the shared heads in a fixed order of steps (move, eat, self-crash, exit or
 * append, pour, crash with others) that every client repeats alike. Input sets steering and zoom,
 * updateWith moves the camera after the predicted head, and render draws the shared bodies and the
 * predicted head.
 */
#include "snarvels/RunningSnarvels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include <SDL3/SDL.h>

#include "AssertCondition.h"
#include "CollisionHull.h"
#include "GameStartInfo.h"
#include "SDL3App.h"
#include "SineTable.h"
#include "TeamColours.h"
#include "WrapInto.h"
#include "WrapView.h"
#include "XXHashHasher.h"
#include "snarvels/SegmentEntersSquare.h"
#include "snarvels/SnarvelsGame.h"
#include "snarvels/SnarvelsOrders.h"
#include "snarvels/SnarvelsScoreboard.h"

namespace {

// Fixed-point units per world pixel: the values below are in 1/256 pixel, so minSpeed 768 is 3 px
// and maxSpeed 2560 is 10 px per frame.
constexpr int32_t pixel = 256;
constexpr int hullRadius = 10;
constexpr int32_t bounceFactor = 200;
constexpr int32_t bounceCooldownFrames = 2;
constexpr int32_t minSpeed = 768;
constexpr int32_t maxSpeed = 2560;
// From this speed on a bounce costs the whole collision penalty.
constexpr int32_t fullPenaltySpeed = 3072;
constexpr int32_t startSpeed = 1024;
// A head that moved less than this since its body's head point counts as still.
constexpr int32_t stillDistance = 512;
// Half sides of the squares a head's path must enter to eat food (25 px) or to reach an exit (30
// px).
constexpr int32_t foodHalfSize = 6400;
constexpr int32_t exitHalfSize = 7680;
// Food is placed on frames divisible by 180, and only while fewer than 15 pieces lie on the map.
constexpr uint32_t foodInterval = 180;
constexpr size_t maxFood = 15;
// Body length that flows into an exit per frame, and the points it scores before the multiplier.
constexpr int32_t pourPerFrame = 1536;
// pourPerFrame in whole pixels (1536 / 256), so a full frame scores at the same rate per pixel as
// the final partial pour.
constexpr int64_t pourPixelsPerFrame = 6;
constexpr float otherPlayersVolume = 0.4f;

constexpr const char* smallHitSound = "small_hit.wav";
constexpr const char* explosionSound = "explosion.wav";
constexpr const char* eatSound = "target_lock_succeeded.wav";
constexpr const char* exitLoopSound = "snarvel_exit_loop.wav";

constexpr float bodyThickness = 12.0f;
constexpr float headCircleRadius = 12.0f;
constexpr float headShipScale = 32.0f / 63.0f;
constexpr float dimming = 0.3f;
constexpr float viewMargin = 150.0f;
constexpr float foodPulsePerFrame = 0.104719765f;
// The zoom stays at most the window's shorter side / 600 and at least the larger of 0.43 and that
// side / 1800; a game starts at side / 1000.
constexpr float maxZoomDivisor = 600.0f;
constexpr float minZoomDivisor = 1800.0f;
constexpr float minZoom = 0.43f;
constexpr float startZoomDivisor = 1000.0f;
constexpr float wheelZoomStep = 0.1f;

// Scales red, green and blue by 0.3 and keeps alpha, e.g. 200 becomes 60.
Rgba dimmed(Rgba colour)
{
    for (size_t c = 0; c < 3; ++c)
        colour[c] = static_cast<uint8_t>(static_cast<float>(colour[c]) * dimming);
    return colour;
}

// One xorshift32 step; 0 maps to 0 and any other seed to a nonzero value.
uint32_t xorshift(uint32_t seed)
{
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
}

// Wraps in 32 bits for points beyond the fixed-point range, as every client does.
FixedVector pixelCentre(MapPoint p)
{
    return cellCentre(Cell{p.x, p.y});
}

// Every player needs a spawn point, a heading (when the map has headings), a team of its
// own and that team's exit; the slots come from the lobby or a recording.
void checkSeating(const MapInfo& map, const std::vector<uint16_t>& slots)
{
    std::vector<int32_t> teams;
    for (size_t player = 0; player < slots.size(); ++player) {
        const uint16_t slot = slots[player];
        // The constructor reads both spawn points and slot teams by slot, so the slot must index
        // both.
        if (slot >= map.spawnPoints.size() || slot >= map.slotTeams.size())
            throw std::runtime_error("Player slot " + std::to_string(slot) + " does not exist on the map " + map.name);
        // Headings are indexed by player, not by slot, matching the constructor.
        if (!map.spawnHeadings.empty() && player >= map.spawnHeadings.size())
            throw std::runtime_error("Player " + std::to_string(player) + " has no start heading on the map " +
                                     map.name);
        const int32_t team = map.slotTeams[slot];
        // The slot's team indexes the exit points.
        if (team < 0 || static_cast<size_t>(team) >= map.exitPoints.size())
            throw std::runtime_error("Player slot " + std::to_string(slot) + " has no exit on the map " + map.name);
        // teams holds the teams seated so far; a second player on one of them throws.
        if (std::find(teams.begin(), teams.end(), team) != teams.end())
            throw std::runtime_error("Players share team " + std::to_string(team) + " on the map " + map.name +
                                     ", but every snarvel needs an exit of its own");
        teams.push_back(team);
    }
}

}  // namespace

RunningSnarvels::RunningSnarvels(std::shared_ptr<SnarvelsGame> game, const GameStartInfo& start, const MapInfo& map,
                                 const std::string& dataFolder)
    : IRunningGame(start), game_(std::move(game)),
      world_(start.app ? start.app->renderer_ : nullptr, static_cast<int>(start.playerSlots.size()), start.localPlayer,
             start.delayFrames, map, dataFolder),
      terrain_(world_.width(), world_.height()), hull_(world_.width(), world_.height()), viewWrapX_(map.viewWrapX),
      viewWrapY_(map.viewWrapY)
{
    // Seating is checked before the loop below indexes the map by slot, team and player.
    checkSeating(map, playerSlots_);

    const GameSettings& settings = start.settings;
    // Settings are given in pixels and kept in 1/256 pixel: a setting of 50 becomes 12800.
    growBy_ = checkedSetting(*game_, settings, SnarvelsGame::growBySetting) * pixel;
    collisionPenalty_ = checkedSetting(*game_, settings, SnarvelsGame::collisionPenaltySetting) * pixel;
    const int32_t startLength = checkedSetting(*game_, settings, SnarvelsGame::startLengthSetting) * pixel;
    const int32_t duration = checkedSetting(*game_, settings, SnarvelsGame::durationSetting);

    if (app_) {
        for (const char* sound : {smallHitSound, explosionSound, eatSound, exitLoopSound})
            app_->soundPlayer_->load(sound);
    }

    // The bitmaps sized in the initialiser list are replaced by the ones built from the world;
    // hull_ is what heads bounce on and what food is placed in.
    CollisionHull collision = buildCollisionHull(world_, localPlayer_, hullRadius);
    terrain_ = std::move(collision.terrain);
    hull_ = std::move(collision.hull);

    // Negative map coordinates count back from the far edge: x = -1 on a 1000-pixel-wide world
    // becomes 998; only one width less one is added, so -1000 or less stays negative.
    auto resolve = [this](MapPoint point) {
        if (point.x < 0)
            point.x += world_.width() - 1;
        if (point.y < 0)
            point.y += world_.height() - 1;
        return point;
    };
    // Per player, in player order: its team's exit and team, a zero score, a head at the centre of
    // its spawn pixel and a body of startLength target length starting there.
    for (size_t player = 0; player < playerSlots_.size(); ++player) {
        const uint16_t slot = playerSlots_[player];
        const int32_t team = map.slotTeams[slot];
        exits_.push_back(resolve(map.exitPoints[static_cast<size_t>(team)]));
        exitTeams_.push_back(team);
        scores_.push_back(0);

        SnarvelState snarvel;
        snarvel.position = pixelCentre(resolve(map.spawnPoints[slot]));
        if (!map.spawnHeadings.empty())
            snarvel.heading = map.spawnHeadings[player];
        snarvels_.push_back(snarvel);
        bodies_.emplace_back(snarvel.position);
        bodies_.back().setTargetLength(startLength);
    }

    endFrame_ = framesIn(duration, framePeriodMicros_);
    // Every head starts at 4 px per frame along its heading; the predicted head is copied
    // afterwards, so it starts with the local shared head's velocity.
    for (SnarvelState& snarvel : snarvels_)
        snarvel.velocity += alongHeading(snarvel.heading, startSpeed);
    predictedSnarvel_ = snarvels_[static_cast<size_t>(localPlayer_)];

    // An 800 by 600 window starts at zoom 0.6; limitZoom first applies in updateWith.
    if (app_)
        camera_.zoom = static_cast<float>(std::min(app_->width_, app_->height_)) / startZoomDivisor;

    // The predicted head starts delayFrames frames ahead; the shared heads wait.
    for (uint8_t i = 0; i < delayFrames_; ++i) {
        // The predicted head runs without a body, so its bounces cost no length; world_ and frame_
        // count these frames too, so frame_ starts at delayFrames.
        stepSnarvel(predictedSnarvel_, /*withSound=*/true, /*own=*/true, nullptr);
        world_.frameAdvance();
        ++frame_;
    }
}

RunningSnarvels::~RunningSnarvels() = default;

IGame* RunningSnarvels::game()
{
    return game_.get();
}

// No condition is defined for this game, so every condition is false.
bool RunningSnarvels::evaluateCondition(const std::string&) const
{
    return false;
}

void RunningSnarvels::injectOrder(const std::string&)
{
    BV_ASSERT(false);
}

void RunningSnarvels::playSound(const char* name, float volume, float pitch)
{
    if (app_)
        app_->soundPlayer_->play(name, volume, pitch);
}

int RunningSnarvels::playLoopingSound(const char* name, float volume, float pitch)
{
    return app_ ? app_->soundPlayer_->playLooping(name, volume, pitch) : 0;
}

void RunningSnarvels::stopLoopingSound(int id)
{
    if (app_)
        app_->soundPlayer_->stopLooping(id);
}

void RunningSnarvels::stepSnarvel(SnarvelState& snarvel, bool withSound, bool own, SnarvelBody* body)
{
    // The speed before the move sets both the bounce volume and the length lost.
    const int32_t speedBefore = isqrt64(snarvel.velocity);
    bool bounced = false;
    // For bounceCooldownFrames frames after a bounce the head does not move, though its speed is
    // still clamped below.
    if (snarvel.bounceCooldown > 0) {
        --snarvel.bounceCooldown;
    } else if (moveWithCollision(hull_, snarvel.position, snarvel.velocity, bounceFactor)) {
        bounced = true;
        snarvel.bounceCooldown = bounceCooldownFrames;
    }

    const int32_t speed = isqrt64(snarvel.velocity);
    if (speed < minSpeed)
        snarvel.velocity = scaleToLength(snarvel.velocity, minSpeed);
    else if (speed > maxSpeed)
        snarvel.velocity = scaleToLength(snarvel.velocity, maxSpeed);

    if (!bounced)
        return;
    // Full volume from 12 px per frame up, scaled down below that, and 0.4 of it for other
    // players' heads.
    if (withSound) {
        const float volume = std::min(1.0f, static_cast<float>(speedBefore) / static_cast<float>(fullPenaltySpeed));
        playSound(smallHitSound, volume * (own ? 1.0f : otherPlayersVolume), 1.0f);
    }
    // Only shared heads pass a body. The loss scales with speed up to fullPenaltySpeed: a 5120
    // penalty at speed 1536 costs 2560; the length never drops below 0.
    if (body) {
        const int32_t loss =
            speedBefore <= fullPenaltySpeed ? collisionPenalty_ * speedBefore / fullPenaltySpeed : collisionPenalty_;
        body->setTargetLength(std::max(0, body->targetLength() - loss));
    }
}

void RunningSnarvels::placeFood()
{
    // The seed mixes every shared head's position with the frame number, so each client derives
    // the same food from the shared state; the predicted head takes no part.
    uint32_t seed = 0;
    for (const SnarvelState& snarvel : snarvels_)
        seed ^= (static_cast<uint32_t>(snarvel.position.y) * 0x85EBCA77u) ^
            (static_cast<uint32_t>(snarvel.position.x) * 0x9E3779B1u);
    seed ^= frame_ * 0x85EBCA77u;

    const auto width = static_cast<uint32_t>(hull_.width());
    const auto height = static_cast<uint32_t>(hull_.height());
    // A hull without a free pixel would never yield one: every client gives up at the
    // same attempt and places nothing in this frame.
    const uint64_t attempts = uint64_t{width} * height;
    // Each attempt draws x and then y from successive xorshift steps and takes the first pixel
    // that the hull leaves free.
    for (uint64_t attempt = 0; attempt < attempts; ++attempt) {
        seed = xorshift(seed);
        const auto x = static_cast<int>(seed % width);
        seed = xorshift(seed);
        const auto y = static_cast<int>(seed % height);
        if (!hull_.isSolid(x, y)) {
            food_.push_back({x, y});
            return;
        }
    }
}

void RunningSnarvels::enterExit(size_t player, FixedVector entry)
{
    SnarvelBody& body = bodies_[player];
    // The multiplier comes from the target length before the entry point is appended: a target of
    // 300000 gives 2 steps, multiplierTimesTwo 4 (score x2) and pitch 1.2.
    const int32_t steps = exitMultiplierSteps(body.targetLength());
    body.append(entry);
    const float volume = static_cast<int>(player) == localPlayer_ ? 1.0f : otherPlayersVolume;
    const int id = playLoopingSound(exitLoopSound, volume, 1.0f + 0.1f * static_cast<float>(steps));
    // The body moves into the exiting list to pour; the player goes on with a one-point body of
    // target length 0, drawn dimmed, which cannot enter an exit again until food gives it length.
    exitingBodies_.push_back(ExitingBody{std::move(body), static_cast<int>(player), steps + 2, 2, id});
    body = SnarvelBody(snarvels_[player].position);
    body.setTargetLength(0);
}

void RunningSnarvels::pourExitingBodies()
{
    // i advances only past a body that stays; after an erase it already names the next one.
    for (size_t i = 0; i < exitingBodies_.size();) {
        ExitingBody& exiting = exitingBodies_[i];
        int64_t& score = scores_[static_cast<size_t>(exiting.player)];
        const int32_t remaining = exiting.body.targetLength();
        // A body longer than one frame's pour loses 1536 and scores multiplierTimesTwo * 6 /
        // divisor, e.g. 12 points at x2.
        if (remaining > pourPerFrame) {
            exiting.body.setTargetLength(remaining - pourPerFrame);
            score += exiting.multiplierTimesTwo * pourPixelsPerFrame / exiting.divisor;
            ++i;
            continue;
        }
        // The rest scores its whole pixels at the multiplier, rounded down: 1000 left at x2 gives
        // 1000 * 4 / 2 / 256 = 7; the loop sound then stops and the body is removed.
        if (remaining > 0)
            score += int64_t{remaining} * exiting.multiplierTimesTwo / exiting.divisor / pixel;
        stopLoopingSound(exiting.loopSoundId);
        exitingBodies_.erase(exitingBodies_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void RunningSnarvels::frameAdvance(const FrameOrders& ordersPerPlayer, PlayerOrders localOrderEcho)
{
    const auto local = static_cast<size_t>(localPlayer_);
    if (!isFinished()) {
        // The predicted head takes the local order at once and stops when the game is finished;
        // the shared heads below always step.
        if (std::optional<SteeringOrder> order = decodeSteeringOrder(localOrderEcho))
            predictedSnarvel_.velocity += steeringVelocityChange(*order);
        stepSnarvel(predictedSnarvel_, /*withSound=*/true, /*own=*/true, nullptr);
    }
    // The order source gives one entry per player; a missing entry is no order.
    for (size_t j = 0; j < snarvels_.size() && j < ordersPerPlayer.size(); ++j) {
        if (std::optional<SteeringOrder> order = decodeSteeringOrder(ordersPerPlayer[j]))
            snarvels_[j].velocity += steeringVelocityChange(*order);
    }
    // Food is placed before the heads move, from the positions at the end of the previous frame.
    if (frame_ % foodInterval == 0 && food_.size() < maxFood)
        placeFood();

    const size_t n = snarvels_.size();
    // The local shared head is silent because its sounds come from the predicted head.
    for (size_t j = 0; j < n; ++j)
        stepSnarvel(snarvels_[j], /*withSound=*/j != local, /*own=*/j == local, &bodies_[j]);

    // A head less than 2 px from its body's last point, as during a bounce cooldown, neither eats,
    // crashes nor appends, so each appended point lies at least 2 px from the one before.
    std::vector<bool> still(n);
    for (size_t j = 0; j < n; ++j)
        still[j] = isqrt64(snarvels_[j].position - bodies_[j].head()) < stillDistance;

    for (size_t j = 0; j < n; ++j) {
        if (still[j])
            continue;
        // Food is scanned backwards so an erase skips nothing; one head may eat several pieces a
        // frame, and lower player indexes take contested food first.
        for (size_t f = food_.size(); f-- > 0;) {
            // The path tested runs from the body's last point to the new head, so a fast head
            // cannot jump over food.
            if (!segmentEntersSquare(bodies_[j].head(), snarvels_[j].position, pixelCentre(food_[f]), foodHalfSize))
                continue;
            bodies_[j].setTargetLength(bodies_[j].targetLength() + growBy_);
            food_.erase(food_.begin() + static_cast<std::ptrdiff_t>(f));
            playSound(eatSound, j == local ? 1.0f : otherPlayersVolume, 1.0f);
        }
    }

    std::vector<bool> crashed(n);
    // Self-crashes are tested before this frame's point is appended.
    for (size_t j = 0; j < n; ++j)
        crashed[j] = !still[j] && bodies_[j].hitsItself(snarvels_[j].position);

    // The body heads are saved before the appends, since the exit and crash tests need where this
    // frame's path starts.
    std::vector<FixedVector> heads(n);
    for (size_t j = 0; j < n; ++j)
        heads[j] = bodies_[j].head();

    for (size_t j = 0; j < n; ++j) {
        if (still[j])
            continue;
        const std::optional<FixedVector> entry =
            segmentEntersSquare(heads[j], snarvels_[j].position, pixelCentre(exits_[j]), exitHalfSize);
        // Only a body with length enters its team's exit; a body of length 0 passes through and
        // just appends its point.
        if (entry && bodies_[j].targetLength() > 0)
            enterExit(j, *entry);
        else
            bodies_[j].append(snarvels_[j].position);
    }

    // Pouring runs after the entries, so a body that entered this frame pours once already.
    pourExitingBodies();

    // Crashes into others are tested after every append, against each exiting body and each other
    // player's body with this frame's points.
    for (size_t j = 0; j < n; ++j) {
        if (still[j] || crashed[j])
            continue;
        for (const ExitingBody& exiting : exitingBodies_)
            crashed[j] = crashed[j] || exiting.body.intersects(heads[j], snarvels_[j].position, 0);
        for (size_t k = 0; k < n && !crashed[j]; ++k)
            crashed[j] = k != j && bodies_[k].intersects(heads[j], snarvels_[j].position, 0);
    }

    // A crash empties the target length but the head moves on; the explosion sounds only when
    // there was length to lose.
    for (size_t j = 0; j < n; ++j) {
        if (!crashed[j])
            continue;
        if (bodies_[j].targetLength() != 0)
            playSound(explosionSound, j == local ? 1.0f : otherPlayersVolume, 1.0f);
        bodies_[j].setTargetLength(0);
    }

    world_.frameAdvance();
    ++frame_;
}

void RunningSnarvels::result(GameResult& out)
{
    // Only the world and the shared heads enter the checksum; each team score pairs the player's
    // score with its target length in whole pixels.
    out.frame = frame_;
    XXHashHasher worldHasher;
    world_.hash(worldHasher);
    XXHashHasher headHasher;
    for (const SnarvelState& snarvel : snarvels_)
        snarvel.hash(headHasher);
    out.stateChecksum = worldHasher.digest() ^ headHasher.digest();
    out.teamScores.clear();
    for (size_t j = 0; j < snarvels_.size(); ++j)
        out.teamScores.push_back({scores_[j], int64_t{bodies_[j].targetLength() / pixel}});
}

float RunningSnarvels::limitZoom(float zoom, float windowWidth, float windowHeight)
{
    // The lower bound is applied last, so it wins on small windows: a 900 px side allows 0.5 to
    // 1.5, a 200 px side forces 0.43.
    const float side = std::min(windowWidth, windowHeight);
    return std::max(std::min(zoom, side / maxZoomDivisor), std::max(minZoom, side / minZoomDivisor));
}

PlayerOrders RunningSnarvels::takeLocalOrders()
{
    // Bytes are sent only while the left button is held and the pointer is inside the window.
    if (!app_ || !steering_ || !pointerInside_)
        return {};
    return encodeSteeringOrder(
        steeringFromPointer(pointerX_, pointerY_, static_cast<float>(app_->width_), static_cast<float>(app_->height_)));
}

void RunningSnarvels::handleEvent(const SDL_Event& event)
{
    if (!app_)
        return;
    float x = 0.0f;
    float y = 0.0f;
    bool inside = false;
    app_->getMousePosition(x, y, inside);
    handleEventAt(event, x, y, inside);
}

void RunningSnarvels::handleEventAt(const SDL_Event& event, float pointerX, float pointerY, bool pointerInside)
{
    // The last inside position is kept while the pointer is outside.
    pointerInside_ = pointerInside;
    if (pointerInside) {
        pointerX_ = pointerX;
        pointerY_ = pointerY;
    }
    switch (event.type) {
    case SDL_EVENT_MOUSE_WHEEL:
        // A wheel y of 1 multiplies the zoom by 1.1 and of -1 by 0.9, within limitZoom.
        if (app_)
            camera_.zoom = limitZoom(camera_.zoom * (1.0f + wheelZoomStep * event.wheel.y),
                                     static_cast<float>(app_->width_), static_cast<float>(app_->height_));
        break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            steering_ = true;
        break;
    case SDL_EVENT_MOUSE_BUTTON_UP:
        if (event.button.button == SDL_BUTTON_LEFT)
            steering_ = false;
        break;
    default:
        break;
    }
}

void RunningSnarvels::updateWith(const bool* keys, uint64_t nowMillis)
{
    if (!app_)
        return;
    const float dt = secondsSinceLastUpdate(nowMillis);
    // Q and E zoom out and in in proportion to the elapsed time: 0.016 s scales by 0.984 or 1.016,
    // before the limits apply.
    if (keys[SDL_SCANCODE_Q])
        camera_.zoom = (1.0f - dt) * camera_.zoom;
    if (keys[SDL_SCANCODE_E])
        camera_.zoom = (1.0f + dt) * camera_.zoom;
    const auto windowWidth = static_cast<float>(app_->width_);
    const auto windowHeight = static_cast<float>(app_->height_);
    camera_.zoom = limitZoom(camera_.zoom, windowWidth, windowHeight);
    followPredictedHead(windowWidth, windowHeight);
}

void RunningSnarvels::followPredictedHead(float windowWidth, float windowHeight)
{
    // The camera is the view's top-left corner in world pixels, placed to centre the predicted
    // head.
    camera_.x = static_cast<float>(predictedSnarvel_.position.x) / pixel - windowWidth * 0.5f / camera_.zoom;
    camera_.y = static_cast<float>(predictedSnarvel_.position.y) / pixel - windowHeight * 0.5f / camera_.zoom;
    if (viewWrapX_) {
        // A wrapping axis brings the corner into the world's range; otherwise it is clamped so at
        // least 150 px of world stays on screen at each side, the lower bound winning when both
        // cannot hold.
        camera_.x = static_cast<float>(wrapInto(static_cast<int>(camera_.x), world_.width()));
    } else {
        camera_.x = std::min(camera_.x, static_cast<float>(world_.width()) - viewMargin);
        camera_.x = std::max(viewMargin - windowWidth / camera_.zoom, camera_.x);
    }
    if (viewWrapY_) {
        camera_.y = static_cast<float>(wrapInto(static_cast<int>(camera_.y), world_.height()));
    } else {
        camera_.y = std::min(camera_.y, static_cast<float>(world_.height()) - viewMargin);
        camera_.y = std::max(viewMargin - windowHeight / camera_.zoom, camera_.y);
    }
}

void RunningSnarvels::drawBody(WrapView& view, const SnarvelBody& body) const
{
    const std::deque<FixedVector>& points = body.points();
    auto at = [](int32_t value) { return static_cast<float>(value) / pixel; };
    // A one-point body, as at the start or after entering an exit, draws as a circle; longer ones
    // as 12 px segments between successive points.
    if (points.size() == 1) {
        view.drawCircle(at(points.front().x), at(points.front().y), bodyThickness);
        return;
    }
    for (size_t i = 0; i + 1 < points.size(); ++i)
        view.drawSegment(at(points[i].x), at(points[i].y), at(points[i + 1].x), at(points[i + 1].y), bodyThickness);
}

void RunningSnarvels::render()
{
    if (!app_)
        return;
    const int viewWidth = app_->width_;
    const int viewHeight = app_->height_;
    TextureCache& textures = *app_->textureCache_;
    WrapView view(app_->renderer_, &textures, viewWidth, viewHeight, world_.width(), world_.height(), viewWrapX_,
                  viewWrapY_, camera_);
    world_.draw(camera_, viewWidth, viewHeight);

    // Exits are tinted by team colour, bodies below by slot colour.
    for (size_t i = 0; i < exits_.size(); ++i) {
        textures.setColourMod(packColourMod(teamColourBytes(static_cast<size_t>(exitTeams_[i]))));
        view.drawExit(exits_[i]);
    }

    const float t = static_cast<float>(frame_) * foodPulsePerFrame;
    constexpr float third = 2.0943951f;
    // The three channels pulse out of phase, each between 105 and 255, while the star's scale
    // pulses between 0.17 and 0.23.
    auto channel = [](float phase) { return static_cast<uint8_t>(std::sin(phase) * 75.0f + 180.0f); };
    textures.setColourMod(packColourMod({channel(t), channel(t + third), channel(t + 2.0f * third), 255}));
    SDL_Texture* star = textures.getGreyscaleTexture("star.png");
    const float starScale = std::sin(t) * 0.03f + 0.2f;
    for (const MapPoint& food : food_)
        view.drawTexture(star, static_cast<float>(food.x) + 0.5f, static_cast<float>(food.y) + 0.5f, starScale, 0.0f,
                         false);

    for (const ExitingBody& exiting : exitingBodies_) {
        textures.setColourMod(packColourMod(teamColourBytes(playerSlots_[static_cast<size_t>(exiting.player)])));
        drawBody(view, exiting.body);
    }
    for (size_t j = 0; j < bodies_.size(); ++j) {
        const Rgba colour = teamColourBytes(playerSlots_[j]);
        textures.setColourMod(packColourMod(bodies_[j].targetLength() == 0 ? dimmed(colour) : colour));
        drawBody(view, bodies_[j]);
    }

    // Only the predicted head is drawn as a ship, turned along its velocity.
    const float headX = static_cast<float>(predictedSnarvel_.position.x) / pixel;
    const float headY = static_cast<float>(predictedSnarvel_.position.y) / pixel;
    textures.setColourMod(packColourMod({255, 255, 255, 255}));
    view.drawShip(
        headX, headY, headShipScale,
        std::atan2(static_cast<float>(predictedSnarvel_.velocity.y), static_cast<float>(predictedSnarvel_.velocity.x)));
    textures.setColourMod(packColourMod(dimmed(teamColourBytes(playerSlots_[static_cast<size_t>(localPlayer_)]))));
    view.drawCircle(headX, headY, headCircleRadius);

    // Without fonts the scoreboard is left out.
    if (!fonts_)
        return;
    ScoreboardInput board;
    board.names = playerNames_;
    board.slots = playerSlots_;
    board.scores = scores_;
    for (const SnarvelBody& body : bodies_)
        board.targetLengths.push_back(body.targetLength());
    board.localTargetLength = bodies_[static_cast<size_t>(localPlayer_)].targetLength();
    board.remainingMicroseconds = remainingMicros();
    drawScoreboard(*fonts_, board);
}
