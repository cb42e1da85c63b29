/*
 * Builds the name-to-definition map once and keeps the names in the order given, for listing.
 */
#include "GameRegistry.h"

#include "AssertCondition.h"
#include "MapLookup.h"

GameRegistry::GameRegistry(std::vector<std::shared_ptr<IGame>> games)
{
    names_.reserve(games.size());
    for (std::shared_ptr<IGame>& game : games) {
        BV_ASSERT(game != nullptr);
        std::string name = game->name();
        // For a repeated name, emplace keeps the first definition and returns false.
        bool added = byName_.emplace(name, std::move(game)).second;
        BV_ASSERT(added);
        names_.push_back(std::move(name));
    }
}

const std::shared_ptr<IGame>& GameRegistry::lookup(const std::string& name) const
{
    return ::lookup(byName_, name);
}
