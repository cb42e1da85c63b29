/*
 * The running state of one glintmarch match on one client. It turns the map and settings into one
 * PlayerState per player and feeds each frame's decoded orders to them. It steps the players,
 * counts marchlings that reach the team exits, and draws the world with its heads-up display. The
 * local player runs delayFrames steps ahead: the constructor takes those steps, and afterwards
 * frameAdvance numbers the local player's steps by frame_ and the others' by frame_ less the
 * delay. Input seen by handleEvent, updateWith and render is held as a pending click or walk speed
 * until takeLocalOrders encodes it, and result folds world and players into a checksum with
 * per-team scores.
 */
#include "glintmarch/RunningGlintmarch.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <SDL3/SDL.h>
#include <imgui.h>

#include "AssertCondition.h"
#include "Fonts.h"
#include "GameStartInfo.h"
#include "ImGuiGuards.h"
#include "ImGuiHelpers.h"
#include "Palette.h"
#include "SDL3App.h"
#include "TeamColours.h"
#include "WrapInto.h"
#include "WrapView.h"
#include "XXHashHasher.h"
#include "glintmarch/GlintmarchGame.h"
#include "glintmarch/GlintmarchSettings.h"

namespace {

// Passed as the radius to collectExited for every exit, on every player's step.
constexpr int exitRadius = 30;
// Every zoom change goes through changeZoom, which clamps to this range.
constexpr float minZoom = 0.5f;
constexpr float maxZoom = 3.0f;
// World pixels that stay in view on an axis that does not wrap.
constexpr float viewMargin = 150.0f;
// Divided by the zoom in updateWith, so the pan covers the same screen distance per second at any
// zoom; at zoom 2 it is 250 world pixels a second.
constexpr float panSpeed = 500.0f;
// Applied once per updateWith call while no pan key is held, so the glide fades by a tenth per
// update whatever the frame rate.
constexpr float panDecay = 0.9f;

// Loaded in the constructor when there is an app, and played only when app_ is set.
constexpr const char* orderGivenSound = "order_given.wav";
constexpr const char* exitSound = "exit.wav";
constexpr const char* metalHitSound = "metal_hit.wav";
// The one type of tutorial condition.
constexpr const char* orderAppliesCondition = "order_applies";

// The selected activity's button, at rest, hovered and pressed.
const ImVec4 selectedButton(0.3f, 0.5f, 0.8f, 1.0f);
const ImVec4 selectedButtonHovered(0.4f, 0.6f, 0.9f, 1.0f);
const ImVec4 selectedButtonActive(0.2f, 0.4f, 0.7f, 1.0f);
// Translucent white over an image button under the mouse.
constexpr ImU32 hoveredImageFill = 0x28FFFFFF;

// An image that acts as a button and shows whether its choice is the current one.
bool imageToggleButton(SDL_Texture* texture, const char* label, ImVec2 size, bool selected)
{
    // Taken before the image is placed, so the outline or fill covers exactly the item's
    // rectangle.
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // Without a texture, Dummy reserves the same room, so the layout holds and the spot still
    // answers clicks.
    if (texture)
        ImGui::Image(ImTextureRef(static_cast<ImTextureID>(reinterpret_cast<intptr_t>(texture))), size);
    else
        ImGui::Dummy(size);
    const bool hovered = ImGui::IsItemHovered();
    if (hovered)
        ImGui::SetTooltip("%s", label);
    // The click is read from hover and the mouse state, not from a button widget, so it fires on
    // press and needs no item id.
    const bool clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    const ImVec2 end(start.x + size.x, start.y + size.y);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // The selected outline takes precedence over the hover fill.
    if (selected)
        drawList->AddRect(start, end, ImGui::ColorConvertFloat4ToU32(palette::white), 0.0f, 0, 2.5f);
    else if (hovered)
        drawList->AddRectFilled(start, end, hoveredImageFill);
    return clicked;
}

// The heads-up display's windows: the activity selector centred on the display's top edge,
// the bottom line centred on its bottom edge.
constexpr const char* activitySelectorWindow = "##ActivitySelector";
constexpr const char* teamInfoWindow = "##TeamInfo";

// A null texture gives 0 by 0, so a missing speed icon takes no room.
ImVec2 textureSize(SDL_Texture* texture)
{
    float width = 0.0f;
    float height = 0.0f;
    if (texture)
        SDL_GetTextureSize(texture, &width, &height);
    return ImVec2(width, height);
}

// The selected activity's trigger icons, in a row below its button.
const ImVec2 triggerIconSize(20.0f, 20.0f);

// The room of one activity's group: its button and count on a line, and below them, for the
// selected activity, the row of trigger icons. The count's figures are measured as zeros, so
// that the groups keep their lines while orders are used.
float activityGroupWidth(const char* label, const char* count, bool withTriggers)
{
    // Button text plus its frame padding on both sides, the gap to the count and the count's
    // width; when the trigger row is shown, the group is as wide as whichever is wider, the line
    // or triggerCount icons of 20 pixels.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float line =
        ImGui::CalcTextSize(label).x + 2.0f * style.FramePadding.x + style.ItemSpacing.x + widthForFigures(count);
    return withTriggers ? std::max(line, static_cast<float>(triggerCount) * triggerIconSize.x) : line;
}

// Texts that belong together, drawn on one line at the default spacing.
using TextGroup = std::vector<TextPiece>;

// Draws the groups on one line, `gap` apart; a group that would run past the display starts
// the next line. Figures are measured as zeros, so that the lines keep still while they count.
void drawTextGroups(const std::vector<TextGroup>& groups, float gap)
{
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // The first group is never tested for room and starts wherever the cursor is.
    for (size_t g = 0; g < groups.size(); ++g) {
        const TextGroup& group = groups[g];
        if (g > 0) {
            // Measured with the default spacing between a group's pieces, the same spacing
            // SameLine puts between them below.
            float width = spacing * static_cast<float>(group.size() - 1);
            for (const TextPiece& piece : group)
                width += widthForFigures(piece.text);
            sameLineIfRoom(width, gap);
        }
        for (size_t i = 0; i < group.size(); ++i) {
            if (i > 0)
                ImGui::SameLine();
            // Each piece pushes and pops its own colour, so the style stack is balanced after
            // every piece.
            ImGui::PushStyleColor(ImGuiCol_Text, group[i].colour);
            // Given an explicit end, so the text is not run through a format and needs no
            // terminator.
            ImGui::TextUnformatted(group[i].text.data(), group[i].text.data() + group[i].text.size());
            ImGui::PopStyleColor();
        }
    }
}

}  // namespace

// Throws runtime_error when a player's slot is beyond the map's spawn, facing or team lists. With
// no app, the world gets a null renderer and no sounds are loaded.
RunningGlintmarch::RunningGlintmarch(std::shared_ptr<GlintmarchGame> game, const GameStartInfo& start,
                                     const MapInfo& map, const std::string& dataFolder)
    : IRunningGame(start), game_(std::move(game)),
      world_(start.app ? start.app->renderer_ : nullptr, static_cast<int>(start.playerSlots.size()), start.localPlayer,
             start.delayFrames, map, dataFolder),
      slotTeams_(map.slotTeams), viewWrapX_(map.viewWrapX), viewWrapY_(map.viewWrapY)
{
    // Checked before any of the map lists are indexed by slot below.
    for (uint16_t slot : playerSlots_) {
        if (slot >= map.spawnPoints.size() || slot >= map.spawnFacing.size() || slot >= map.slotTeams.size())
            throw std::runtime_error("Player slot " + std::to_string(slot) + " does not exist on the map " + map.name);
    }
    // Every team must name an exit, because the remap below indexes by team.
    for (int32_t team : map.slotTeams)
        BV_ASSERT(team >= 0 && static_cast<size_t>(team) < map.exitPoints.size());

    // Each activity starts with its default trigger; the selector and parseOrderText read these
    // per-activity choices.
    activityTriggers_ = {};
    for (uint8_t activity = 0; activity < activityCount; ++activity)
        activityTriggers_[activity] = activityInfos[activity].defaultTrigger;

    if (app_) {
        for (const char* sound : {orderGivenSound, exitSound, metalHitSound})
            app_->soundPlayer_->load(sound);
    }

    // Teams without players lose their exits; the rest are numbered densely in map order.
    std::vector<int32_t> remap(map.exitPoints.size(), 0);
    // Example: three exits, players only on teams 0 and 2: remap becomes {0, 1, 1} and exits_
    // holds the exits of teams 0 and 2. exits_, exitedCounts_ and exitTimes_ grow together, so all
    // three are indexed by the dense team number.
    int32_t kept = 0;
    for (size_t team = 0; team < map.exitPoints.size(); ++team) {
        remap[team] = kept;
        bool inPlay = false;
        for (uint16_t slot : playerSlots_)
            inPlay = inPlay || map.slotTeams[slot] == static_cast<int32_t>(team);
        if (inPlay) {
            exits_.push_back(resolve(map.exitPoints[team]));
            exitedCounts_.push_back(0);
            exitTimes_.push_back(0);
            ++kept;
        }
    }
    // slotTeams_ is a copy of the map's list for every slot, rewritten so that its values index
    // exits_ and exitedCounts_.
    for (int32_t& team : slotTeams_)
        team = remap[static_cast<size_t>(team)];

    const GameSettings& settings = start.settings;
    const int32_t toSpawn = checkedSetting(*game_, settings, numberToSpawnSetting);
    const int32_t spawnInterval = checkedSetting(*game_, settings, spawnIntervalSetting);
    std::array<int32_t, activityCount> orderCounts{};
    for (uint8_t activity = 0; activity < activityCount; ++activity)
        orderCounts[activity] = checkedSetting(*game_, settings, activityInfos[activity].supplySetting);
    const int32_t duration = checkedSetting(*game_, settings, durationSetting);

    // Without an app the window size is taken as zero, and the camera corner then sits on the
    // spawn itself.
    const float windowWidth = app_ ? static_cast<float>(app_->width_) : 0.0f;
    const float windowHeight = app_ ? static_cast<float>(app_->height_) : 0.0f;
    players_.reserve(playerSlots_.size());
    for (size_t p = 0; p < playerSlots_.size(); ++p) {
        const uint16_t slot = playerSlots_[p];
        const MapPoint spawn = resolve(map.spawnPoints[slot]);
        // Centres the camera on the local spawn: spawn x 800 in a 1280-wide window gives camera x
        // 160.
        if (slot == playerSlots_[static_cast<size_t>(localPlayer_)]) {
            camera_.x = static_cast<float>(spawn.x) - windowWidth * 0.5f;
            camera_.y = static_cast<float>(spawn.y) - windowHeight * 0.5f;
        }
        PlayerState::Setup setup;
        setup.player = static_cast<int32_t>(p);
        setup.spawnX = spawn.x;
        setup.spawnY = spawn.y;
        setup.remainingToSpawn = toSpawn;
        // The setting counts tenths of a second: 15 gives 1 500 000 microseconds.
        setup.spawnIntervalMicros = static_cast<uint64_t>(spawnInterval) * 100000;
        setup.framePeriodMicros = framePeriodMicros_;
        setup.nextFacing = map.spawnFacing[slot] ? 1 : 0;
        // Marchling colour is chosen by slot, not by team.
        setup.colour = teamColourBytes(slot);
        setup.worldWidth = world_.width();
        setup.worldHeight = world_.height();
        setup.wrapX = map.viewWrapX;
        setup.wrapY = map.viewWrapY;
        setup.orderCounts = orderCounts;
        players_.emplace_back(setup);
    }
    // Both lists run parallel to players_ and are indexed by player index.
    stepsTaken_.assign(players_.size(), 0);
    doneAfterSteps_.assign(players_.size(), std::nullopt);

    // The duration's end frame; endWhenAllPlayersAreDone can only bring it earlier.
    endFrame_ = framesIn(duration, framePeriodMicros_);

    // The local player runs delayFrames steps ahead of everybody else's. These steps are
    // the same steps that the other clients take in frameAdvance, so they end the same way.
    const auto local = static_cast<size_t>(localPlayer_);
    // During these steps frame_ equals the local step count, so it is the step number passed to
    // collectExits. The end check already runs here, so a player with nothing to spawn is marked
    // done at step 0.
    for (uint8_t i = 0; i < delayFrames_; ++i) {
        bool hit = false;
        players_[local].tick(world_, hit);
        ++stepsTaken_[local];
        collectExits(local, frame_);
        world_.frameAdvance();
        ++frame_;
        endWhenAllPlayersAreDone();
    }
}

RunningGlintmarch::~RunningGlintmarch() = default;

// A negative coordinate counts back from the far edge: x -10 in a 2000-wide world becomes 1990.
// Only one width is added, so values below minus the width stay negative.
MapPoint RunningGlintmarch::resolve(MapPoint point) const
{
    if (point.x < 0)
        point.x += world_.width();
    if (point.y < 0)
        point.y += world_.height();
    return point;
}

IGame* RunningGlintmarch::game()
{
    return game_.get();
}

// At most one order leaves per call, and a pending walk speed goes before a pending click, which
// then waits for the next call. Each is reset once encoded, so it is sent once; a click that no
// marchling qualifies for encodes to empty bytes and is dropped.
PlayerOrders RunningGlintmarch::takeLocalOrders()
{
    if (pendingWalkSpeed_) {
        PlayerOrders orders = encodeOrder(WalkSpeedOrder{*pendingWalkSpeed_});
        pendingWalkSpeed_.reset();
        return orders;
    }
    if (pendingClick_) {
        PlayerOrders orders = players_[static_cast<size_t>(localPlayer_)].encodePendingClick(*pendingClick_);
        pendingClick_.reset();
        return orders;
    }
    return {};
}

// The local player's hits play at full volume and the others' at half.
void RunningGlintmarch::tickPlayer(size_t index, float hitVolume)
{
    bool hit = false;
    players_[index].tick(world_, hit);
    ++stepsTaken_[index];
    if (hit && app_)
        app_->soundPlayer_->play(metalHitSound, hitVolume, 1.0f);
}

// Orders are given before any step, so an order takes effect in the same frame's tick. The local
// player's own order arrives as the echo, and its entry in ordersPerPlayer is skipped. Only an
// accepted local order plays the order sound.
void RunningGlintmarch::frameAdvance(const FrameOrders& ordersPerPlayer, PlayerOrders localOrderEcho)
{
    const auto local = static_cast<size_t>(localPlayer_);
    if (giveOrder(local, localOrderEcho) && app_)
        app_->soundPlayer_->play(orderGivenSound, 1.0f, 1.0f);
    // The order source gives one entry per player; a missing entry is no order.
    for (size_t i = 0; i < players_.size() && i < ordersPerPlayer.size(); ++i) {
        if (i != local)
            giveOrder(i, ordersPerPlayer[i]);
    }

    // The local player stops stepping once isFinished() is true; the others are stepped on every
    // call.
    if (!isFinished())
        tickPlayer(local, 1.0f);
    // Each player's exits are collected right after its own step. With a delay of 3 at frame_ 10,
    // the local player's exits are timed at step 10 and the others' at step 7.
    for (size_t i = 0; i < players_.size(); ++i) {
        if (i != local)
            tickPlayer(i, 0.5f);
        // Each player's own step number, which is the same on every client.
        collectExits(i, i == local ? frame_ : frame_ - delayFrames_);
    }

    // The world advances once per frame, after every player has stepped.
    world_.frameAdvance();
    ++frame_;
    endWhenAllPlayersAreDone();
}

// Empty or undecodable bytes decode to nothing, so the player is left untouched and false is
// returned. Only one order is decoded from each frame's bytes.
bool RunningGlintmarch::giveOrder(size_t index, const PlayerOrders& bytes)
{
    ByteReader reader(bytes);
    const std::optional<GlintmarchOrder> order = decodeOrder(reader);
    return order && players_[index].giveOrder(*order);
}

// Marchlings of any player may enter any exit, and the count goes to that exit's team. Each
// exiting marchling adds its step time in milliseconds to the team's total: step 50 with a 20 000
// µs period and 2 marchlings adds 2000.
void RunningGlintmarch::collectExits(size_t index, uint64_t step)
{
    for (size_t j = 0; j < exits_.size(); ++j) {
        const int n = players_[index].collectExited(world_, exits_[j], exitRadius);
        if (n <= 0)
            continue;
        if (app_)
            app_->soundPlayer_->play(exitSound, 1.0f, 1.0f);
        exitedCounts_[j] += n;
        exitTimes_[j] += step * (framePeriodMicros_ / 1000) * static_cast<uint64_t>(n);
    }
    const PlayerState& player = players_[index];
    // Recorded once, at the first step at which the player has no marchlings left and nothing more
    // to spawn.
    if (!doneAfterSteps_[index] && player.marchlings().empty() && player.remainingToSpawn() == 0)
        doneAfterSteps_[index] = stepsTaken_[index];
}

// Each client learns that a player is done at a different frame (the local player runs
// ahead), so the end cannot be the frame at which this client noticed. The last player's
// own step count plus the delay is the same everywhere, and no client has passed it yet:
// the local player's step count is the frame, the others' the frame less the delay.
void RunningGlintmarch::endWhenAllPlayersAreDone()
{
    // With no players the game ends at once.
    if (players_.empty()) {
        endNow();
        return;
    }
    // Any player not yet done leaves endFrame_ unchanged. Example: players done after 120 and 140
    // steps with a delay of 3 give min(endFrame_, 143).
    uint32_t lastDone = 0;
    for (const std::optional<uint32_t>& done : doneAfterSteps_) {
        if (!done)
            return;
        lastDone = std::max(lastDone, *done);
    }
    endFrame_ = std::min(endFrame_, lastDone + delayFrames_);
}

// World and players are hashed separately, players in index order, and the two digests are XORed
// into one checksum.
void RunningGlintmarch::result(GameResult& out)
{
    out.frame = frame_;
    XXHashHasher worldHasher;
    world_.hash(worldHasher);
    XXHashHasher playerHasher;
    for (const PlayerState& player : players_)
        player.hash(playerHasher);
    out.stateChecksum = worldHasher.digest() ^ playerHasher.digest();
    out.teamScores.clear();
    // Each team's score pairs its exit count with its total exit time negated, so a larger second
    // value means less total time.
    for (size_t team = 0; team < exits_.size(); ++team)
        out.teamScores.push_back({exitedCounts_[team], -static_cast<int64_t>(exitTimes_[team])});
}

// Reads "x,y activity" followed by optional words: a trigger's text name overrides the activity's
// current trigger, and a direction name narrows the filter. Unknown words are ignored, and a later
// match overrides an earlier one. stream extraction skips blanks, so "120 , 45" parses too. A
// missing part or an unknown activity gives nothing.
std::optional<ClickOrder> RunningGlintmarch::parseOrderText(const std::string& text,
                                                            const std::array<uint8_t, activityCount>& activityTriggers)
{
    std::istringstream in(text);
    ClickOrder click;
    char comma = 0;
    std::string activityWord;
    if (!(in >> click.x) || !(in >> comma) || comma != ',' || !(in >> click.y) || !(in >> activityWord))
        return std::nullopt;
    const auto activity = std::find_if(activityInfos.begin(), activityInfos.end(),
                                       [&](const ActivityInfo& info) { return activityWord == info.textName; });
    if (activity == activityInfos.end())
        return std::nullopt;
    click.activity = static_cast<uint8_t>(activity - activityInfos.begin());
    click.trigger = activityTriggers[click.activity];
    click.directionFilter = anyFacing;
    std::string word;
    while (in >> word) {
        for (uint8_t trigger = 0; trigger < triggerCount; ++trigger) {
            if (word == triggerInfos[trigger].textName)
                click.trigger = trigger;
        }
        for (int32_t filter : {facingLeftOnly, facingRightOnly}) {
            if (word == directionNames[filter])
                click.directionFilter = filter;
        }
    }
    return click;
}

// Replaces any click not yet sent; it leaves with the next takeLocalOrders unless a walk speed is
// pending first.
void RunningGlintmarch::injectOrder(const std::string& order)
{
    std::optional<ClickOrder> click = parseOrderText(order, activityTriggers_);
    BV_ASSERT(click.has_value());
    pendingClick_ = click;
}

// The condition has the form "order_applies <order text>": it is split at the first blank, and any
// further blanks are skipped. It is true when the local player has a marchling that this order
// would reach right now.
bool RunningGlintmarch::evaluateCondition(const std::string& condition) const
{
    const size_t blank = condition.find(' ');
    BV_ASSERT(blank != std::string::npos);
    const size_t argumentStart = condition.find_first_not_of(' ', blank);
    BV_ASSERT(argumentStart != std::string::npos);
    BV_ASSERT(condition.compare(0, blank, orderAppliesCondition) == 0);
    std::optional<ClickOrder> click = parseOrderText(condition.substr(argumentStart), activityTriggers_);
    BV_ASSERT(click.has_value());
    return players_[static_cast<size_t>(localPlayer_)].wouldOrderApply(*click).has_value();
}

// A trigger forced by a held key takes precedence over the trigger chosen for the selected
// activity.
uint8_t RunningGlintmarch::currentTrigger() const
{
    return triggerOverride_ ? *triggerOverride_ : activityTriggers_[selectedActivity_];
}

// Keeps the world point under the mouse fixed: at mouse x 400, zooming 1 to 2 moves the camera by
// 400 - 200 = 200. The clamp comes first, so a request beyond the limit at the limit leaves the
// camera still.
void RunningGlintmarch::changeZoom(float requested, float mouseX, float mouseY)
{
    const float zoom = std::max(std::min(requested, maxZoom), minZoom);
    camera_.x += mouseX / camera_.zoom - mouseX / zoom;
    camera_.y += mouseY / camera_.zoom - mouseY / zoom;
    camera_.zoom = zoom;
}

// The hover point is recomputed on every event, folded into the world on wrapping axes, and
// cleared when the mouse is outside the window.
void RunningGlintmarch::handleEvent(const SDL_Event& event)
{
    if (!app_)
        return;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    bool inside = false;
    app_->getMousePosition(mouseX, mouseY, inside);
    MapPoint point{static_cast<int32_t>(mouseX / camera_.zoom + camera_.x),
                   static_cast<int32_t>(mouseY / camera_.zoom + camera_.y)};
    if (viewWrapX_)
        point.x = wrapInto(point.x, world_.width());
    if (viewWrapY_)
        point.y = wrapInto(point.y, world_.height());
    hoverPoint_ = inside ? std::optional<MapPoint>(point) : std::nullopt;

    switch (event.type) {
    case SDL_EVENT_MOUSE_WHEEL:
        // Each wheel notch scales the zoom by a tenth: y = 1 gives ×1.1.
        changeZoom(camera_.zoom * (1.0f + 0.1f * event.wheel.y), mouseX, mouseY);
        break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            // A newer click overwrites one not yet taken, so only the last click before
            // takeLocalOrders is sent.
            pendingClick_ = ClickOrder{point.x, point.y, selectedActivity_, currentTrigger(), directionFilter_};
        } else if (event.button.button == SDL_BUTTON_MIDDLE) {
            // The world point under the mouse at the press; motion then sets the camera so that
            // this point stays under the cursor.
            dragging_ = true;
            dragMouseX_ = mouseX;
            dragMouseY_ = mouseY;
            dragAnchor_ = point;
        }
        break;
    case SDL_EVENT_MOUSE_BUTTON_UP:
        if (event.button.button == SDL_BUTTON_MIDDLE)
            dragging_ = false;
        break;
    case SDL_EVENT_MOUSE_MOTION:
        if (dragging_) {
            camera_.x = static_cast<float>(dragAnchor_.x) - mouseX / camera_.zoom;
            camera_.y = static_cast<float>(dragAnchor_.y) - mouseY / camera_.zoom;
        }
        break;
    case SDL_EVENT_KEY_DOWN: {
        const SDL_Scancode key = event.key.scancode;
        // F1 to F3 ask for speeds 1 to 3, and only a change from the current speed is queued.
        if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F3) {
            const auto speed = static_cast<uint8_t>(key - SDL_SCANCODE_F1 + 1);
            if (speed != players_[static_cast<size_t>(localPlayer_)].walkSpeed())
                pendingWalkSpeed_ = speed;
        } else if (key >= SDL_SCANCODE_F4 && key <= SDL_SCANCODE_F10) {
            // F4 onward selects activities from 0, in scancode order.
            selectedActivity_ = static_cast<uint8_t>(key - SDL_SCANCODE_F4);
        } else if (key == SDL_SCANCODE_KP_MINUS) {
            changeZoom(camera_.zoom * 0.7f, mouseX, mouseY);
        } else if (key == SDL_SCANCODE_KP_PLUS) {
            changeZoom(camera_.zoom * 1.3f, mouseX, mouseY);
        }
        break;
    }
    default:
        break;
    }
}

// keys is indexed by scancode. The direction filter and trigger override follow the keys held at
// this update, not key events.
void RunningGlintmarch::updateWith(const bool* keys, uint64_t nowMillis)
{
    if (!app_)
        return;
    const float dt = secondsSinceLastUpdate(nowMillis);

    const bool left = keys[SDL_SCANCODE_LEFT];
    const bool right = keys[SDL_SCANCODE_RIGHT];
    // With both arrows held the one pressed first keeps its filter.
    if (left && (!right || directionFilter_ == facingLeftOnly))
        directionFilter_ = facingLeftOnly;
    else if (right)
        directionFilter_ = facingRightOnly;
    else
        directionFilter_ = anyFacing;

    // Cleared and rebuilt on every update: up takes precedence over down, and down over both
    // arrows held together.
    triggerOverride_.reset();
    if (keys[SDL_SCANCODE_UP])
        triggerOverride_ = triggerBlocked;
    else if (keys[SDL_SCANCODE_DOWN])
        triggerOverride_ = triggerFalling;
    else if (left && right)
        triggerOverride_ = triggerTurned;

    // The cursor name joins the direction name and the trigger name with "_". The immediate
    // trigger adds nothing, and an empty direction name takes no underscore.
    std::string cursor = directionNames[static_cast<size_t>(directionFilter_)];
    if (triggerOverride_ && *triggerOverride_ != triggerImmediate) {
        if (!cursor.empty())
            cursor += "_";
        cursor += triggerInfos[*triggerOverride_].textName;
    }
    app_->setCursor(cursor.c_str());

    // Held keys set the velocity outright; once they are released it decays by panDecay per
    // update.
    const float speed = panSpeed / camera_.zoom;
    if (keys[SDL_SCANCODE_A])
        panVelocityX_ = -speed;
    else if (keys[SDL_SCANCODE_D])
        panVelocityX_ = speed;
    else
        panVelocityX_ *= panDecay;
    if (keys[SDL_SCANCODE_W])
        panVelocityY_ = speed;
    else if (keys[SDL_SCANCODE_S])
        panVelocityY_ = -speed;
    else
        panVelocityY_ *= panDecay;

    // Q zooms out and E zooms in, by one unit of zoom per second; Q takes precedence when both are
    // held.
    if (keys[SDL_SCANCODE_Q] || keys[SDL_SCANCODE_E]) {
        float mouseX = 0.0f;
        float mouseY = 0.0f;
        bool inside = false;
        app_->getMousePosition(mouseX, mouseY, inside);
        changeZoom(keys[SDL_SCANCODE_Q] ? camera_.zoom - dt : camera_.zoom + dt, mouseX, mouseY);
    }

    // The camera moves first and is then clamped, so a pan cannot carry the view off the world.
    camera_.x += dt * panVelocityX_;
    camera_.y += dt * panVelocityY_;
    keepViewOnWorld();
}

// On a wrapping axis the camera is folded back into the world, losing its fraction. On any other
// axis it is clamped so that at least viewMargin world pixels stay in view: with a 1280-wide
// window at zoom 2, x runs from 150 - 640 = -490 up to width - 150. It reads app_, so it must only
// run when there is an app.
void RunningGlintmarch::keepViewOnWorld()
{
    const auto width = static_cast<float>(world_.width());
    const auto height = static_cast<float>(world_.height());
    if (viewWrapX_) {
        camera_.x = static_cast<float>(wrapInto(static_cast<int>(camera_.x), world_.width()));
    } else {
        camera_.x = std::min(camera_.x, width - viewMargin);
        camera_.x = std::max(camera_.x, viewMargin - static_cast<float>(app_->width_) / camera_.zoom);
    }
    if (viewWrapY_) {
        camera_.y = static_cast<float>(wrapInto(static_cast<int>(camera_.y), world_.height()));
    } else {
        camera_.y = std::min(camera_.y, height - viewMargin);
        camera_.y = std::max(camera_.y, viewMargin - static_cast<float>(app_->height_) / camera_.zoom);
    }
}

// Draws the world, then each player's reachable marchlings in full colour and the rest dimmed,
// selection brackets for the local hover target, the exits tinted by dense team number, and the
// HUD.
void RunningGlintmarch::render()
{
    if (!app_)
        return;
    const int viewWidth = app_->width_;
    const int viewHeight = app_->height_;
    TextureCache& textures = *app_->textureCache_;
    WrapView view(app_->renderer_, &textures, viewWidth, viewHeight, world_.width(), world_.height(), viewWrapX_,
                  viewWrapY_, camera_);
    world_.draw(camera_, viewWidth, viewHeight);

    const auto local = static_cast<size_t>(localPlayer_);
    const uint8_t trigger = currentTrigger();
    for (size_t i = 0; i < players_.size(); ++i) {
        const PlayerState& player = players_[i];
        // A copy, so dimming it below leaves the player's colour as it was.
        Rgba colour = player.colour();
        textures.setColourMod(packColourMod(colour));
        player.drawMarchlings(view, directionFilter_, trigger);
        if (i == local && hoverPoint_) {
            const ClickOrder hover{hoverPoint_->x, hoverPoint_->y, selectedActivity_, trigger, directionFilter_};
            if (std::optional<MapPoint> target = player.wouldOrderApply(hover))
                view.drawSelectionBrackets(*target);
        }
        // Only red, green and blue are scaled, to 40%, so 200 becomes 80 and alpha is kept.
        for (size_t c = 0; c < 3; ++c)
            colour[c] = static_cast<uint8_t>(colour[c] * 0.4f);
        textures.setColourMod(packColourMod(colour));
        player.drawOtherMarchlings(view, directionFilter_, trigger);
    }
    for (size_t team = 0; team < exits_.size(); ++team) {
        textures.setColourMod(packColourMod(teamColourBytes(team)));
        view.drawExit(exits_[team]);
    }

    const PlayerState& localState = players_[local];
    // The HUD selector is hidden once isFinishedAfterDelay() is true.
    if (!isFinishedAfterDelay()) {
        // The selector edits a copy; a speed clicked there is queued as a pending walk speed and
        // is only applied when it comes back as an order.
        uint8_t walkSpeed = localState.walkSpeed();
        drawActivitySelector(localState.orderCounts(), selectedActivity_, activityTriggers_, textures, walkSpeed);
        if (walkSpeed != localState.walkSpeed())
            pendingWalkSpeed_ = walkSpeed;
    }
    // The bottom line gets the local player's slot and that slot's dense team number.
    const uint16_t slot = playerSlots_[local];
    if (fonts_)
        drawTeamInfo(*fonts_, exitedCounts_, slot, slotTeams_[slot], localState.remainingToSpawn(), remainingMicros());
}

// Pins the activity window to the top centre. Each activity's button is disabled while its count
// is zero, and the selected activity gets highlight colours and a row of trigger icons that set
// that activity's trigger. The walk speed row is placed just below the selector.
void RunningGlintmarch::drawActivitySelector(const std::array<int32_t, activityCount>& orderCounts,
                                             uint8_t& selectedActivity,
                                             std::array<uint8_t, activityCount>& activityTriggers,
                                             TextureCache& textures, uint8_t& walkSpeed)
{
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, palette::hudBackground);
    float selectorBottom = 0.0f;
    {
        ImGui::SetNextWindowPos(
            ImVec2(io.DisplaySize.x * 0.5f, clearOfEdgeWindows(activitySelectorWindow, ScreenEdge::Top)),
            ImGuiCond_Always, ImVec2(0.5f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
        const bool visible = ImGui::Begin(activitySelectorWindow, nullptr, hudWindowFlags);
        WindowEndGuard endSelector(true, true);
        if (visible) {
            for (uint8_t activity = 0; activity < activityCount; ++activity) {
                // Captured before the button, so the three colours pushed and popped stay paired
                // even when a click changes the selection this frame.
                const bool wasSelected = activity == selectedActivity;
                const char* label = activityInfos[activity].label;
                char count[16];
                // Any int32 fits the buffer, for example "(12)".
                std::snprintf(count, sizeof count, "(%d)", orderCounts[activity]);
                if (activity > 0)
                    sameLineIfRoom(activityGroupWidth(label, count, wasSelected), ImGui::GetStyle().ItemSpacing.x);
                ImGui::PushID(activity);
                ImGui::BeginGroup();
                if (wasSelected) {
                    ImGui::PushStyleColor(ImGuiCol_Button, selectedButton);
                    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, selectedButtonHovered);
                    ImGui::PushStyleColor(ImGuiCol_ButtonActive, selectedButtonActive);
                }
                {
                    // Disabling ends before the count is drawn, so only the button is greyed.
                    DisabledWithTooltip disabled(orderCounts[activity] == 0, nullptr);
                    if (ImGui::Button(label))
                        selectedActivity = activity;
                }
                ImGui::SameLine();
                ImGui::TextUnformatted(count);
                if (wasSelected) {
                    ImGui::PopStyleColor(3);
                    for (uint8_t trigger = 0; trigger < triggerCount; ++trigger) {
                        if (trigger > 0)
                            ImGui::SameLine(0.0f, 0.0f);
                        SDL_Texture* icon = textures.getTexture(triggerInfos[trigger].icon);
                        if (imageToggleButton(icon, triggerInfos[trigger].tooltip, triggerIconSize,
                                              activityTriggers[activity] == trigger))
                            activityTriggers[activity] = trigger;
                    }
                }
                ImGui::EndGroup();
                ImGui::PopID();
            }
        }
        // Read while the window is still current; WindowEndGuard ends it at scope exit, and the
        // speed row is then placed at this bottom edge.
        selectorBottom = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y;
    }
    {
        ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, selectorBottom), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
        const bool visible = ImGui::Begin("##WalkSpeed", nullptr, hudWindowFlags);
        WindowEndGuard endSpeed(true, true);
        if (visible) {
            // Index i stands for speed i + 1, matching F1 to F3 in handleEvent.
            const char* const files[] = {"normal_speed.png", "double_speed.png", "triple_speed.png"};
            const char* const labels[] = {"Normal speed", "Double speed", "Triple speed"};
            for (uint8_t i = 0; i < 3; ++i) {
                if (i > 0)
                    ImGui::SameLine(0.0f, 2.0f);
                SDL_Texture* texture = textures.getTexture(files[i]);
                const auto speed = static_cast<uint8_t>(i + 1);
                if (imageToggleButton(texture, labels[i], textureSize(texture), walkSpeed == speed))
                    walkSpeed = speed;
            }
        }
    }
    ImGui::PopStyleColor();
}

// Pins a window to the bottom centre and lays out text groups that wrap: who you are, your team
// when it differs, one score per dense team in that team's colour, how many are still to spawn,
// and the time remaining.
void RunningGlintmarch::drawTeamInfo(Fonts& fonts, const std::vector<int32_t>& exitedCounts, int slot, int team,
                                     int toSpawn, uint64_t remainingMicroseconds)
{
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, palette::hudBackground);
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, clearOfEdgeWindows(teamInfoWindow, ScreenEdge::Bottom)),
                            ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowSize(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    {
        const bool visible = ImGui::Begin(teamInfoWindow, nullptr, hudWindowFlags);
        WindowEndGuard endWindow(true, true);
        auto title = fonts.fonts.find(2);
        // The font is pushed only when the window is visible and font 2 exists, so the later pop
        // always matches a push.
        const bool pushed = visible && title != fonts.fonts.end() && title->second;
        if (pushed)
            ImGui::PushFont(title->second, title->second->LegacySize);
        if (visible) {
            constexpr float groupGap = 15.0f;
            const auto slotIndex = static_cast<size_t>(slot);
            const auto teamIndex = static_cast<size_t>(team);
            std::vector<TextGroup> groups;
            groups.push_back({{"You are:"}, {teamColour(slotIndex).name, teamColourVec(slotIndex)}});
            // Shown only when the team number differs from the slot number.
            if (team != slot)
                groups.push_back({{"On team:"}, {teamColour(teamIndex).name, teamColourVec(teamIndex)}});
            std::vector<std::string> scores;
            for (int32_t exited : exitedCounts)
                scores.push_back(std::to_string(exited));
            TextGroup scoreGroup{{"Scores:"}};
            for (size_t j = 0; j < scores.size(); ++j)
                scoreGroup.push_back({scores[j], teamColourVec(j)});
            groups.push_back(scoreGroup);
            const std::string toSpawnText = "To Spawn: " + std::to_string(toSpawn);
            groups.push_back({{toSpawnText}});
            // Shown as minutes and seconds: 125 s gives "02:05"; minutes are not capped, so 6000 s
            // gives "100:00".
            const uint64_t seconds = remainingMicroseconds / 1000000;
            char timeText[48];
            std::snprintf(timeText, sizeof timeText, "Time remaining: %02d:%02d", static_cast<int>(seconds / 60),
                          static_cast<int>(seconds % 60));
            groups.push_back({{timeText, palette::yellow}});
            drawTextGroups(groups, groupGap);
        }
        if (pushed)
            ImGui::PopFont();
    }
    ImGui::PopStyleColor();
}
