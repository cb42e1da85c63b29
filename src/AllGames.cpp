#include "AllGames.h"

GameRegistry makeGameRegistry()
{
    return GameRegistry({});
}
