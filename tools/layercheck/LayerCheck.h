#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

// What the include check found: one line per violation, each naming the file and, where an
// include is at fault, the include as it is written; and how many files the manifest lists.
struct LayerCheckReport {
    std::vector<std::string> violations;
    std::size_t files = 0;
};

// Checks the sources under sourceRoot/src against the layer manifest that cmake/Layers.cmake
// writes ("layer|game <name> may <layers> ;forbid <header roots>" and "file <layer> <path>"
// lines, paths relative to sourceRoot), reading each file once:
//   - every source and header under src/ belongs to exactly one declared layer;
//   - an include that finds a layer file is a project include, whatever its spelling: in quotes
//     it is looked for beside the including file and then under src/, in angle brackets under
//     src/ (every layer has it on its include path). It must be of the including file's layer or
//     of one its layer may include, and a game's header is included only inside that game and by
//     the game list (src/AllGames.cpp);
//   - any other include, in quotes or angle brackets, names no header whose root (the name up to
//     a '/', '.' or '_') the file's layer forbids, and an OS socket header only in the socket
//     platform's source (src/SocketPlatform.cpp);
//   - the units (paths without their extension) form no include loop, except among the units of
//     one game.
LayerCheckReport checkLayers(const std::filesystem::path& sourceRoot, std::istream& manifest);
