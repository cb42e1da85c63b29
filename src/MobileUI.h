#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "IUI.h"
#include "RatingTable.h"

class Fonts;
struct PlayerRecord;

// The phone-style user interface: one column of large buttons over the online part of
// the client, offering Snarvels friendly games with the default settings only. It has
// no offline pages: it connects as soon as credentials are stored and throws without
// them. In games it shows the shared overlays in their mobile form.
class MobileUI : public IUI {
public:
    explicit MobileUI(std::shared_ptr<Fonts> fonts);
    ~MobileUI() override;

    // The banner is not used.
    void draw(IAppState& app, SDL_Texture* banner, std::vector<UIAction>& actions) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One member of the own room: name and ready box (only the own box can be changed), or
// "In Game" while the player is connected in the room's running game.
void drawMobilePlayerCard(IAppState& app, uint16_t player, const PlayerRecord& record, bool own,
                          std::vector<UIAction>& actions);
// Rank, name ("guest player" for an id without one) and the rating truncated toward zero.
void drawMobileRankings(const Fonts& fonts, IAppState& app, const std::vector<RankingEntry>& ranking);
