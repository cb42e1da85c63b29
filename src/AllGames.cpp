#include "AllGames.h"

#include <memory>

#include "glintmarch/GlintmarchGame.h"

void prepareGames(SDL3App& app)
{
    GlintmarchGame::createCursors(app);
}

GameRegistry makeGameRegistry()
{
    return GameRegistry({std::make_shared<GlintmarchGame>()});
}
