#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "IGame.h"

// One definition of each game the client has, found by the game name that room
// configurations carry. Built once with the main loop and immutable afterwards.
class GameRegistry {
public:
    // The definitions in the order the user interface lists them.
    explicit GameRegistry(std::vector<std::shared_ptr<IGame>> games);

    // Game names in the order the definitions were given.
    const std::vector<std::string>& names() const { return names_; }
    // Exact, case-sensitive; an unknown name throws std::out_of_range.
    const std::shared_ptr<IGame>& lookup(const std::string& name) const;

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::shared_ptr<IGame>> byName_;
};
