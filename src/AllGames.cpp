#include "AllGames.h"

#include <memory>

#include "glintmarch/GlintmarchGame.h"

GameRegistry makeGameRegistry()
{
    return GameRegistry({std::make_shared<GlintmarchGame>()});
}
