/*
 * Builds the registry of the three games in listing order and runs the only preparation step,
 * Glintmarch's cursor creation.
 */
#include "AllGames.h"

#include <memory>

#include "glintmarch/GlintmarchGame.h"
#include "skyvanes/SkyvanesGame.h"
#include "snarvels/SnarvelsGame.h"

void prepareGames(SDL3App& app)
{
    GlintmarchGame::createCursors(app);
}

GameRegistry makeGameRegistry()
{
    return GameRegistry(
        {std::make_shared<GlintmarchGame>(), std::make_shared<SkyvanesGame>(), std::make_shared<SnarvelsGame>()});
}
