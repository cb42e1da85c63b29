#include "AllGames.h"

#include <memory>

#include "glintmarch/GlintmarchGame.h"
#include "skyvanes/SkyvanesGame.h"

GameRegistry makeGameRegistry()
{
    return GameRegistry({std::make_shared<GlintmarchGame>(), std::make_shared<SkyvanesGame>()});
}
