/*
 * Runs one Skyvanes match on this client. Shared ships_ and missiles_ advance with every player's
 * orders, which arrive delayFrames frames after they were given; predictedShip_ and
 * predictedMissiles_ show the local ship and the shots involving it that many frames ahead, driven
 * by the local order echo. frameAdvance applies both kinds of order, steps the ships, shifts
 * positionHistory_ so shared lock searches see targets as their issuer saw them, then steps the
 * world and both missile lists. result hashes only the shared state. Without an application,
 * sounds and drawing are skipped.
 */
#include "skyvanes/RunningSkyvanes.h"

#include <algorithm>
#include <array>
#include <numbers>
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
#include "skyvanes/SkyvanesGame.h"
#include "skyvanes/SkyvanesHud.h"
#include "skyvanes/SkyvanesOrders.h"
#include "skyvanes/SkyvanesTuning.h"

namespace {

// Played by name through the application's sound player; the constructor loads each of them once.
constexpr const char* smallHitSound = "small_hit.wav";
constexpr const char* explosionSound = "explosion.wav";
constexpr const char* lockSucceededSound = "target_lock_succeeded.wav";
constexpr const char* lockFailedSound = "target_lock_failed.wav";
constexpr const char* fireSound = "fire_missile.wav";
constexpr const char* cannotFireSound = "cannot_fire_missile.wav";

// Zoom range enforced by both the mouse wheel and the Q and E keys.
constexpr float minZoom = 0.5f;
constexpr float maxZoom = 2.0f;
// World pixels that stay in view on an axis that does not wrap.
constexpr float viewMargin = 150.0f;
// Speed at which a bounce sounds at full volume.
constexpr float loudBounceSpeed = 3072.0f;
// Ships are drawn as a disc of this radius in world pixels under the sprite.
constexpr float shipRadius = 12.0f;
constexpr float shipSpriteScale = 32.0f / 63.0f;
// An explosion ring grows by this many pixels of half width while the wreck fades.
constexpr float explosionGrowth = 48.0f;
// Only the drawn half width of the lock search ring; the search itself is findTargetAhead's.
constexpr float lockSearchRadius = 300.0f;
// Scale and alpha of the bracket sprite drawn over the locked target.
constexpr float lockBracketScale = 0.8f;
constexpr uint8_t lockBracketAlpha = 100;
// The lock search ring fades in and out over this many frames each, to this alpha.
constexpr int64_t lockRingFrames = 30;
constexpr float lockRingAlpha = 40.0f;

// Headings use the whole 16-bit range as one turn: 16384 gives π/2, 32768 gives π.
float radiansOf(uint16_t heading)
{
    return static_cast<float>(heading) * 2.0f * std::numbers::pi_v<float> / 65536.0f;
}

// Converts fixed-point simulation units to world pixels for drawing.
float worldPixels(int32_t fixed)
{
    return static_cast<float>(fixed) / static_cast<float>(unitsPerPixel);
}

// How far a dead ship has faded: 0 at its death, 1 once it is no longer drawn.
float fadeOf(const ShipState& ship, uint32_t frame)
{
    // Needs a dead ship, since deathFrame is read unchecked. Example: dead for 30 frames with
    // wreckFrames at 60 gives 0.5.
    return std::min(1.0f,
                    static_cast<float>(frame - *ship.deathFrame) / static_cast<float>(SkyvanesTuning::wreckFrames));
}

// Draws a greyscale texture centred on a world point so that its half width is
// halfWidth world pixels.
void drawScaled(WrapView& view, SDL_Texture* texture, FixedVector at, float halfWidth)
{
    if (!texture)
        return;
    float width = 0.0f;
    float height = 0.0f;
    SDL_GetTextureSize(texture, &width, &height);
    // A texture with no width is skipped, which avoids dividing by zero below.
    if (width <= 0.0f)
        return;
    // The scale turns texture pixels into the wanted width: a 64-pixel texture with halfWidth 300
    // is drawn at scale 9.375, so 600 world pixels wide.
    view.drawTexture(texture, worldPixels(at.x), worldPixels(at.y), 2.0f * halfWidth / width, 0.0f, false);
}

}  // namespace

// missileThrust_ comes from readSettings, which also sets endFrame_; terrain_ and hull_ get their
// sizes here and are replaced by the built collision data below.
RunningSkyvanes::RunningSkyvanes(std::shared_ptr<SkyvanesGame> game, const GameStartInfo& start, const MapInfo& map,
                                 const std::string& dataFolder)
    : IRunningGame(start), game_(std::move(game)), missileThrust_(readSettings(start.settings)),
      world_(start.app ? start.app->renderer_ : nullptr, static_cast<int>(start.playerSlots.size()), start.localPlayer,
             start.delayFrames, map, dataFolder),
      terrain_(world_.width(), world_.height()), hull_(world_.width(), world_.height()), slotTeams_(map.slotTeams),
      viewWrapX_(map.viewWrapX), viewWrapY_(map.viewWrapY)
{
    // Each player's slot must index both spawnPoints and slotTeams, and map spawnHeadings, when
    // given, need one entry per player; a failure throws before sounds or collision data are
    // prepared.
    for (size_t player = 0; player < playerSlots_.size(); ++player) {
        const uint16_t slot = playerSlots_[player];
        if (slot >= map.spawnPoints.size() || slot >= map.slotTeams.size())
            throw std::runtime_error("Player slot " + std::to_string(slot) + " has no spawn point on the map " +
                                     map.name);
        // Start headings are taken by player index, not by slot.
        if (!map.spawnHeadings.empty() && player >= map.spawnHeadings.size())
            throw std::runtime_error("Player " + std::to_string(player) + " has no start heading on the map " +
                                     map.name);
    }

    if (app_) {
        for (const char* sound :
             {smallHitSound, explosionSound, lockSucceededSound, lockFailedSound, fireSound, cannotFireSound})
            app_->soundPlayer_->load(sound);
    }

    // terrain_ answers missile hits per pixel in hitsTerrain, and hull_ is what ShipState::advance
    // moves ships against.
    CollisionHull collision = buildCollisionHull(world_, localPlayer_, SkyvanesTuning::hullRadius);
    terrain_ = std::move(collision.terrain);
    hull_ = std::move(collision.hull);

    for (uint16_t slot : playerSlots_) {
        // Example for the negative case below: on a world 1000 pixels wide, x = -10 becomes 989.
        MapPoint spawn = map.spawnPoints[slot];
        // Negative coordinates count from the far edge.
        if (spawn.x < 0)
            spawn.x += world_.width() - 1;
        if (spawn.y < 0)
            spawn.y += world_.height() - 1;
        // Pixel coordinates scaled into fixed-point units.
        const FixedVector position{wrappingMultiply(spawn.x, unitsPerPixel), wrappingMultiply(spawn.y, unitsPerPixel)};
        ships_.push_back(ShipState::spawned(position, SkyvanesTuning::startHeading));
    }
    // Map headings are read by player index and replace startHeading.
    if (!map.spawnHeadings.empty())
        for (size_t player = 0; player < ships_.size(); ++player)
            ships_[player].heading = map.spawnHeadings[player];
    // The predicted ship starts as a copy of the local player's shared ship.
    predictedShip_ = ships_[static_cast<size_t>(localPlayer_)];

    // The ships wait out the delay frames, so that the first frameAdvance starts with a
    // full position history.
    for (uint8_t i = 0; i < delayFrames_; ++i) {
        world_.frameAdvance();
        for (const ShipState& ship : ships_)
            positionHistory_.push_back(ship.position);
        // The world steps but the ships stay put; frame_ leaves the constructor equal to
        // delayFrames, and the history holds delayFrames positions per ship.
        ++frame_;
    }
}

RunningSkyvanes::~RunningSkyvanes() = default;

int32_t RunningSkyvanes::readSettings(const GameSettings& settings)
{
    // endFrame_ is the match duration in frames; the returned missile speed setting becomes
    // missileThrust_.
    endFrame_ = framesIn(checkedSetting(*game_, settings, SkyvanesGame::durationSetting), framePeriodMicros_);
    return checkedSetting(*game_, settings, SkyvanesGame::missileSpeedSetting);
}

IGame* RunningSkyvanes::game()
{
    return game_.get();
}

bool RunningSkyvanes::evaluateCondition(const std::string&) const
{
    // Skyvanes has no named conditions, so each one evaluates false.
    return false;
}

void RunningSkyvanes::injectOrder(const std::string&)
{
    // Text orders are not supported by this game, and reaching here is asserted against.
    BV_ASSERT(false);
}

void RunningSkyvanes::frameAdvance(const FrameOrders& ordersPerPlayer, PlayerOrders localOrderEcho)
{
    // The echo is this client's own order of this frame and drives the predicted ship at once; it
    // is ignored after the end frame and while the predicted ship is not active.
    if (frame_ < endFrame_ && predictedShip_.isActive(frame_))
        if (std::optional<SkyvanesOrder> order = decodeSkyvanesOrder(localOrderEcho))
            applyLocalOrder(*order);
    // ordersPerPlayer hold each player's order from delayFrames frames ago, including the local
    // one, and update the shared ships; the min keeps either container from being indexed past its
    // end.
    const size_t players = std::min(ordersPerPlayer.size(), ships_.size());
    for (size_t player = 0; player < players; ++player)
        if (ships_[player].isActive(frame_))
            if (std::optional<SkyvanesOrder> order = decodeSkyvanesOrder(ordersPerPlayer[player]))
                applySharedOrder(player, *order);

    // The predicted ship stops at the end frame while the shared ships keep stepping, so wrecks go
    // on fading.
    if (frame_ < endFrame_) {
        advanceShip(predictedShip_, true);
        predictedShip_.updateTargetLock(ships_);
    }
    const auto local = static_cast<size_t>(localPlayer_);
    size_t alive = 0;
    for (size_t k = 0; k < ships_.size(); ++k) {
        // The local shared ship steps silently, because its sounds were played on the predicted
        // ship.
        advanceShip(ships_[k], k != local);
        if (ships_[k].health != 0)
            ++alive;
        ships_[k].updateTargetLock(ships_);
    }
    // The match ends when no ship has health left, or when at most one is left among two or more;
    // a lone ship ends the match only by dying.
    const bool end = alive == 0 || (ships_.size() >= 2 && alive <= 1);

    // Each frame drops the oldest positions, one per ship, and appends the current ones, so the
    // front entries are from delayFrames frames ago; with 2 ships and 3 delay frames the history
    // holds 6 positions.
    for (const ShipState& ship : ships_) {
        positionHistory_.pop_front();
        positionHistory_.push_back(ship.position);
    }
    world_.frameAdvance();
    // Missiles move after the ships, so hits are checked against this frame's ship positions.
    advanceMissiles(missiles_, false);
    advanceMissiles(predictedMissiles_, true);
    ++frame_;
    // An early end can only move endFrame_ earlier, to the frame just reached.
    if (end && endFrame_ > frame_)
        endFrame_ = frame_;
}

void RunningSkyvanes::applyLocalOrder(const SkyvanesOrder& order)
{
    // Keys replace the held ones; the lock is handled before the fire, so one order can lock on
    // and fire at the new target.
    predictedShip_.keys = order.keys;
    if (order.lock)
        localLockSearch();
    if (order.fire)
        localFire();
}

void RunningSkyvanes::applySharedOrder(size_t player, const SkyvanesOrder& order)
{
    // The same steps as applyLocalOrder, on the player's shared ship.
    ships_[player].keys = order.keys;
    if (order.lock)
        sharedLockSearch(player);
    if (order.fire)
        sharedFire(player);
}

TargetCandidates RunningSkyvanes::collectTargets(bool useHistory) const
{
    TargetCandidates candidates;
    for (size_t k = 0; k < ships_.size(); ++k) {
        // Dead ships stay in the list, marked excluded, so indices remain player indices; the
        // history entries used are the oldest, delayFrames frames old.
        candidates.positions.push_back(useHistory ? positionHistory_[k] : ships_[k].position);
        candidates.excluded.push_back(ships_[k].isDead());
    }
    return candidates;
}

void RunningSkyvanes::sharedLockSearch(size_t player)
{
    ShipState& ship = ships_[player];
    // The targets as they were when the player gave the order, delayFrames frames ago.
    const TargetSearch search =
        findTargetAhead(static_cast<int>(player), ship.position, ship.heading, collectTargets(true));
    // A failed search keeps any earlier lock; a new lock clears lockFarFrames.
    if (search.found) {
        ship.lockTarget = search.target;
        ship.lockFarFrames = 0;
    }
}

void RunningSkyvanes::localLockSearch()
{
    // The local search uses the shared ships' current positions, which is what this client draws,
    // and records where and when it looked so render can show the fading ring.
    const TargetSearch search =
        findTargetAhead(localPlayer_, predictedShip_.position, predictedShip_.heading, collectTargets(false));
    lockSearchPoint_ = search.lookAhead;
    lockSearchFrame_ = frame_;
    if (search.found) {
        predictedShip_.lockTarget = search.target;
        predictedShip_.lockFarFrames = 0;
        playSound(lockSucceededSound, 1.0f);
    } else {
        playSound(lockFailedSound, 1.0f);
    }
}

MissileState RunningSkyvanes::launch(const ShipState& ship, size_t player, uint32_t jitterFrame) const
{
    MissileState missile;
    missile.position = ship.position;
    // The jitter depends only on the frame passed in and the player's slot, so both copies of a
    // shot get the same offset on every client; the ship must hold a lock target.
    missile.velocity = ship.velocity + hashPair(jitterFrame, playerSlots_[player]);
    missile.heading = ship.heading;
    missile.owner = static_cast<int16_t>(player);
    missile.target = static_cast<int16_t>(*ship.lockTarget);
    // launchFrame is the current frame even when jitterFrame lies ahead.
    missile.launchFrame = frame_;
    missile.drawPosition = ship.position;
    missile.drawHeading = ship.heading;
    return missile;
}

void RunningSkyvanes::sharedFire(size_t player)
{
    ShipState& ship = ships_[player];
    // Without a lock or missiles, the shared order does nothing and plays nothing.
    if (!ship.lockTarget || ship.missiles <= 0)
        return;
    --ship.missiles;
    const MissileState missile = launch(ship, player, frame_);
    missiles_.push_back(missile);
    const auto local = static_cast<size_t>(localPlayer_);
    // A shot at the local player is also shown ahead, arriving at the predicted ship.
    if (missile.target == localPlayer_ && player != local)
        predictedMissiles_.push_back(missile);
    // The local player's own shot was heard already when the predicted ship fired it.
    if (player != local)
        playSound(fireSound, 1.0f);
}

void RunningSkyvanes::localFire()
{
    if (!predictedShip_.lockTarget || predictedShip_.missiles <= 0) {
        playSound(cannotFireSound, 1.0f);
        return;
    }
    // Example: fired at frame 100 with 5 delay frames, this copy uses jitter frame 105, the frame
    // in which sharedFire launches the shared copy from the same order.
    --predictedShip_.missiles;
    // The shared copy of this shot is fired delayFrames frames later with the same jitter.
    predictedMissiles_.push_back(
        launch(predictedShip_, static_cast<size_t>(localPlayer_), frame_ + uint32_t{delayFrames_}));
    playSound(fireSound, 1.0f);
}

void RunningSkyvanes::advanceShip(ShipState& ship, bool withSounds)
{
    // Bounces and deaths come back from ShipState::advance; only ships stepped with sounds play
    // them.
    const ShipStep step = ship.advance(hull_, frame_);
    if (!withSounds)
        return;
    // Volume grows with impact speed: speedBefore 1536 plays at 0.5, and 3072 or more at full
    // volume.
    if (step.bounced)
        playSound(smallHitSound, std::min(1.0f, static_cast<float>(step.speedBefore) / loudBounceSpeed));
    if (step.died)
        playSound(explosionSound, 1.0f);
}

bool RunningSkyvanes::hitsTerrain(const MissileState& missile) const
{
    // A missile hits terrain when the pixel holding its position is solid.
    const Cell pixel = cellOf(missile.position);
    return terrain_.isSolid(pixel.x, pixel.y);
}

void RunningSkyvanes::advanceMissiles(std::vector<MissileState>& list, bool predicted)
{
    // hitDistance is compared squared, as distanceSquared returns.
    constexpr int64_t hitDistance = SkyvanesTuning::hitRadius + SkyvanesTuning::hitBase;
    constexpr auto straight = static_cast<int32_t>(SkyvanesTuning::straightFrames);
    const int32_t delay = delayFrames_;
    size_t i = 0;
    while (i < list.size()) {
        MissileState& m = list[i];
        bool flagged = false;
        bool removed = false;
        if (predicted && m.age < SkyvanesTuning::straightFrames) {
            // The local player's own shot is shown slowed, so that it ends its straight
            // flight together with its shared copy; a shot at the local player is shown
            // ahead, and with 30 or more delay frames it catches up at once.
            int32_t scale = straight + delay;
            if (m.target == localPlayer_)
                scale = m.owner == localPlayer_ ? straight : std::max(1, straight - delay);
            // elapsed counts the current frame, so it is 1 in the frame of launch.
            const auto elapsed = static_cast<int32_t>(frame_ - m.launchFrame + 1);
            // Say straightFrames were 30 and delay 5: an own shot has scale 35 and reaches 30
            // steps at elapsed 35, the frame in which its shared copy, launched 5 frames later,
            // ends its straight flight; a shot at the local player has scale 25 and reaches 30
            // steps by elapsed 25.
            const int32_t steps = wrappingMultiply(elapsed, straight) / scale;
            // Several steps may be taken in one frame, so terrain is tested after each.
            while (static_cast<uint32_t>(steps) > m.age) {
                m.position += m.velocity;
                ++m.age;
                flagged = flagged || hitsTerrain(m);
            }
            // rest is the part of a step left over, in units of 1/scale, and the missile is drawn
            // that far along its velocity; with elapsed 1, straight 30 and scale 35 no step is
            // taken yet and it is drawn 30/35 of a step ahead.
            const int32_t rest = wrappingMultiply(elapsed, straight) - wrappingMultiply(steps, scale);
            m.drawPosition = m.position;
            if (rest != 0)
                m.drawPosition += FixedVector{static_cast<int32_t>(wrappingMultiply64(m.velocity.x, rest) / scale),
                                              static_cast<int32_t>(wrappingMultiply64(m.velocity.y, rest) / scale)};
            m.drawHeading = m.heading;
        } else if (m.age < SkyvanesTuning::straightFrames) {
            m.position += m.velocity;
            ++m.age;
            m.drawPosition = m.position;
            m.drawHeading = m.heading;
            flagged = hitsTerrain(m);
        } else {
            BV_ASSERT(predicted || (m.target >= 0 && static_cast<size_t>(m.target) < ships_.size()));
            // A predicted missile homes on predictedShip_; a shared one homes on its target's
            // shared ship.
            ShipState& target = predicted ? predictedShip_ : ships_[static_cast<size_t>(m.target)];
            // The missile is dropped once its target's wreck has finished fading.
            if (target.isDead() && frame_ - *target.deathFrame >= SkyvanesTuning::wreckFrames) {
                m.drawPosition = m.position;
                m.drawHeading = m.heading;
                removed = true;
            } else {
                // The aim point is leadFrames of the target's velocity ahead of the target.
                const FixedVector lead{wrappingMultiply(target.velocity.x, SkyvanesTuning::leadFrames),
                                       wrappingMultiply(target.velocity.y, SkyvanesTuning::leadFrames)};
                m.steer(target.position + lead, missileThrust_);
                m.drawPosition = m.position;
                m.drawHeading = m.heading;
                // A hit pushes the target by a quarter of the missile's velocity and takes
                // missileDamage of health, never below zero.
                if (distanceSquared(target.position, m.position) < hitDistance * hitDistance) {
                    target.velocity += FixedVector{m.velocity.x / 4, m.velocity.y / 4};
                    target.health = std::max(0, target.health - SkyvanesTuning::missileDamage);
                    // A hit on the local player was heard already on its predicted ship.
                    if (predicted || m.target != localPlayer_)
                        playSound(smallHitSound, 1.0f);
                    removed = true;
                } else {
                    // Terrain is checked only when the missile did not reach its target.
                    flagged = hitsTerrain(m);
                }
            }
        }
        // Once an own shot's straight flight is over, its predicted copy ends and the shared copy
        // in missiles_, no longer hidden by drawMissiles, takes over.
        if (!removed) {
            // The predicted copy of an own shot gives way to its shared copy.
            if (predicted && m.age >= SkyvanesTuning::straightFrames && m.target != localPlayer_)
                removed = true;
            else
                removed = flagged;
        }
        // Removal swaps in the last element, so list order changes; the order of missiles_ feeds
        // the checksum in result and must come out the same on every client.
        if (removed) {
            // The last missile takes this place and is advanced next.
            if (i + 1 != list.size())
                list[i] = list.back();
            list.pop_back();
        } else {
            ++i;
        }
    }
}

void RunningSkyvanes::result(GameResult& out)
{
    out.frame = frame_;

    // Only shared state is hashed, since the predicted lists differ between clients; world and
    // missiles go into one digest and ships into another, combined by XOR.
    XXHashHasher missileDigest;
    world_.hash(missileDigest);
    for (const MissileState& missile : missiles_)
        missile.hash(missileDigest);

    XXHashHasher shipDigest;
    for (const ShipState& ship : ships_)
        ship.hash(shipDigest);
    out.stateChecksum = missileDigest.digest() ^ shipDigest.digest();

    out.teamScores.clear();
    for (const ShipState& ship : ships_) {
        // Each ship scores its health and how long it lived: 600 frames at 16667 microseconds a
        // frame give 10000 milliseconds.
        const auto survivedFrames = static_cast<int32_t>(ship.isDead() ? *ship.deathFrame : frame_);
        const uint64_t survivalMillis = static_cast<uint64_t>(survivedFrames) * framePeriodMicros_ / 1000;
        out.teamScores.push_back({ship.health, static_cast<int64_t>(survivalMillis)});
    }
}

void RunningSkyvanes::playSound(const char* name, float volume) const
{
    if (app_)
        app_->soundPlayer_->play(name, volume, 1.0f);
}

PlayerOrders RunningSkyvanes::takeLocalOrders()
{
    // Nothing is sent while the held keys match what the predicted ship already has and no request
    // waits, so key state goes out only when it changes.
    if (heldKeys_ == predictedShip_.keys && !fireRequested_ && !lockRequested_)
        return {};
    SkyvanesOrder order;
    order.keys = heldKeys_;
    order.fire = fireRequested_;
    order.lock = lockRequested_;
    // Requests are cleared once sent, so each key press locks or fires once.
    fireRequested_ = false;
    lockRequested_ = false;
    return encodeSkyvanesOrder(order);
}

void RunningSkyvanes::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_EVENT_MOUSE_WHEEL:
        // Each wheel notch changes zoom by 10 percent: y = 1 turns 1.0 into 1.1, kept within the
        // zoom range.
        camera_.zoom = std::clamp(camera_.zoom * (1.0f + 0.1f * event.wheel.y), minZoom, maxZoom);
        break;
    case SDL_EVENT_KEY_DOWN:
        // Key presses only set requests; takeLocalOrders turns them into an order.
        if (event.key.scancode == SDL_SCANCODE_L)
            lockRequested_ = true;
        else if (event.key.scancode == SDL_SCANCODE_SPACE)
            fireRequested_ = true;
        break;
    default:
        break;
    }
}

void RunningSkyvanes::updateWith(const bool* keys, uint64_t nowMillis)
{
    const float dt = secondsSinceLastUpdate(nowMillis);

    // Left wins over right, thrust over brake.
    heldKeys_ = keys[SDL_SCANCODE_A] ? turnLeftBit : keys[SDL_SCANCODE_D] ? turnRightBit : 0;
    heldKeys_ |= keys[SDL_SCANCODE_W] ? thrustBit : keys[SDL_SCANCODE_S] ? brakeBit : 0;

    // Q and E scale the zoom by dt of itself per update, so the zoom speed does not depend on how
    // often updates come.
    if (keys[SDL_SCANCODE_Q])
        camera_.zoom = std::max(minZoom, (1.0f - dt) * camera_.zoom);
    if (keys[SDL_SCANCODE_E])
        camera_.zoom = std::min(maxZoom, (1.0f + dt) * camera_.zoom);

    const float windowWidth = app_ ? static_cast<float>(app_->width_) : 0.0f;
    const float windowHeight = app_ ? static_cast<float>(app_->height_) : 0.0f;
    // The camera keeps the predicted ship centred: with a 1280-pixel window at zoom 2, its left
    // edge is 320 world pixels left of the ship.
    camera_.x = worldPixels(predictedShip_.position.x) - windowWidth * 0.5f / camera_.zoom;
    camera_.y = worldPixels(predictedShip_.position.y) - windowHeight * 0.5f / camera_.zoom;
    keepViewOnWorld();
}

void RunningSkyvanes::keepViewOnWorld()
{
    const float windowWidth = app_ ? static_cast<float>(app_->width_) : 0.0f;
    const float windowHeight = app_ ? static_cast<float>(app_->height_) : 0.0f;
    // A wrapping axis folds the camera into the world, dropping the fraction.
    if (viewWrapX_) {
        camera_.x = static_cast<float>(wrapInto(static_cast<int>(camera_.x), world_.width()));
    } else {
        // Otherwise the camera is clamped so that at least viewMargin world pixels stay on screen
        // at either edge; if the two bounds conflict, the second one wins.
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

void RunningSkyvanes::render()
{
    if (!app_)
        return;
    const int viewWidth = app_->width_;
    const int viewHeight = app_->height_;
    TextureCache& textures = *app_->textureCache_;
    WrapView view(app_->renderer_, &textures, viewWidth, viewHeight, world_.width(), world_.height(), viewWrapX_,
                  viewWrapY_, camera_);
    // Terrain first; ships, brackets, the search ring and missiles over it; the HUD last.
    world_.draw(camera_, viewWidth, viewHeight);

    const auto local = static_cast<size_t>(localPlayer_);
    for (size_t i = 0; i < ships_.size(); ++i) {
        // The local player's predicted ship stands for its shared one.
        if (i != local)
            drawShip(view, ships_[i], playerSlots_[i]);
        // Explosions are drawn for both the shared and the predicted local ship.
        drawExplosion(view, ships_[i], playerSlots_[i]);
    }
    drawShip(view, predictedShip_, playerSlots_[local]);
    drawExplosion(view, predictedShip_, playerSlots_[local]);

    // The brackets sit on the target's shared position.
    if (predictedShip_.lockTarget) {
        const size_t target = *predictedShip_.lockTarget;
        Rgba colour = teamColourBytes(playerSlots_[target]);
        colour[3] = lockBracketAlpha;
        textures.setColourMod(packColourMod(colour));
        SDL_Texture* brackets = textures.getGreyscaleTexture("selection_brackets.png");
        if (brackets)
            view.drawTexture(brackets, worldPixels(ships_[target].position.x), worldPixels(ships_[target].position.y),
                             lockBracketScale, 0.0f, false);
    }

    if (lockSearchFrame_ && lockSearchPoint_) {
        const int64_t age = frame_ - *lockSearchFrame_;
        // Alpha rises over lockRingFrames and falls over as many again: age 45 gives rising 15 and
        // alpha 20.
        const int64_t rising = age > lockRingFrames ? 2 * lockRingFrames - age : age;
        const auto alpha = static_cast<uint8_t>(
            std::clamp(static_cast<float>(rising) / lockRingFrames * lockRingAlpha, 0.0f, lockRingAlpha));
        textures.setColourMod(packColourMod({255, 255, 255, alpha}));
        drawScaled(view, textures.getGreyscaleTexture("ring.png"), *lockSearchPoint_, lockSearchRadius);
        // The ring is forgotten once it has fully faded.
        if (age >= 2 * lockRingFrames) {
            lockSearchPoint_.reset();
            lockSearchFrame_.reset();
        }
    }

    drawMissiles(view, missiles_, false);
    drawMissiles(view, predictedMissiles_, true);
    // The colour modulation left by the missiles is replaced before the HUD is drawn.
    textures.setColourMod(0xFFFFFFFF);
    drawHud();
}

void RunningSkyvanes::drawShip(WrapView& view, const ShipState& ship, uint16_t slot) const
{
    // Only called from render, so app_ is set.
    TextureCache& textures = *app_->textureCache_;
    Rgba colour = teamColourBytes(slot);
    uint8_t spriteAlpha = 255;
    float radius = shipRadius;
    if (ship.isDead()) {
        const float fade = fadeOf(ship, frame_);
        if (fade >= 1.0f)
            return;
        // A wreck glows from its colour towards a fading orange and swells.
        const Rgba glow{255, static_cast<uint8_t>((1.0f - fade) * 100.0f), static_cast<uint8_t>((1.0f - fade) * 50.0f),
                        255};
        // Example at fade 0.5: glow is (255, 50, 25), and each channel lies halfway between the
        // team colour and the glow.
        for (size_t c = 0; c < 3; ++c)
            colour[c] = static_cast<uint8_t>((glow[c] - colour[c]) * fade + colour[c]);
        // In the second half of the fade the disc and sprite turn transparent together: fade 0.75
        // gives alpha 127.
        if (fade > 0.5f) {
            colour[3] = static_cast<uint8_t>((1.0f - (fade - 0.5f) * 2.0f) * 255.0f);
            spriteAlpha = colour[3];
        }
        // The disc grows to three times its radius by the end of the fade.
        radius = shipRadius * (1.0f + 2.0f * fade);
    }
    const float x = worldPixels(ship.position.x);
    const float y = worldPixels(ship.position.y);
    textures.setColourMod(packColourMod(colour));
    // The team-coloured disc goes under the sprite.
    view.drawCircle(x, y, radius);
    textures.setColourMod(packColourMod({255, 255, 255, spriteAlpha}));
    view.drawShip(x, y, shipSpriteScale, radiansOf(ship.heading));
}

void RunningSkyvanes::drawExplosion(WrapView& view, const ShipState& ship, uint16_t slot) const
{
    if (!ship.isDead())
        return;
    const float fade = fadeOf(ship, frame_);
    if (fade >= 1.0f)
        return;
    TextureCache& textures = *app_->textureCache_;
    Rgba colour = teamColourBytes(slot);
    // The ring widens from shipRadius to shipRadius + explosionGrowth while its alpha drops from
    // 200 to 0.
    colour[3] = static_cast<uint8_t>((1.0f - fade) * 200.0f);
    textures.setColourMod(packColourMod(colour));
    drawScaled(view, textures.getGreyscaleTexture("ring.png"), ship.position, shipRadius + explosionGrowth * fade);
}

void RunningSkyvanes::drawMissiles(WrapView& view, const std::vector<MissileState>& list, bool predicted) const
{
    TextureCache& textures = *app_->textureCache_;
    const auto local = static_cast<int16_t>(localPlayer_);
    for (const MissileState& m : list) {
        // The predicted list shows the local player's young shots and every shot at it.
        if (!predicted && ((m.owner == local && m.age < SkyvanesTuning::straightFrames) || m.target == local))
            continue;
        // Missiles are white during their straight flight, then take their target's team colour.
        Rgba colour{255, 255, 255, 255};
        if (m.age >= SkyvanesTuning::straightFrames)
            colour = teamColourBytes(playerSlots_[static_cast<size_t>(m.target)]);
        textures.setColourMod(packColourMod(colour));
        const Cell pixel = cellOf(m.drawPosition);
        view.drawMissile({pixel.x, pixel.y}, radiansOf(m.drawHeading));
    }
}

void RunningSkyvanes::drawHud() const
{
    const auto local = static_cast<size_t>(localPlayer_);
    SkyvanesStatus status;
    for (size_t i = 0; i < ships_.size(); ++i) {
        // The local player's health is shown from the predicted ship.
        status.health.push_back(i == local ? predictedShip_.health : ships_[i].health);
        status.slots.push_back(playerSlots_[i]);
    }
    status.missiles = predictedShip_.missiles;
    if (predictedShip_.lockTarget)
        status.lockedSlot = playerSlots_[*predictedShip_.lockTarget];
    status.lockWarning = predictedShip_.lockFarFrames > 0;
    SkyvanesHud::drawStatusBar(status);

    const uint16_t slot = playerSlots_[local];
    // Remaining time is shown in whole seconds, rounded down.
    SkyvanesHud::drawInfoLine(slot, slotTeams_[slot], static_cast<int64_t>(remainingMicros() / 1000000));
}
