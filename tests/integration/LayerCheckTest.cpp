/*
 * Runs checkLayers on small source trees written into temporary folders and compares its list of
 * violations, in order, with the expected messages. Each case starts from a clean tree that obeys
 * the manifest and overwrites or adds the files the case names. The exact wording of every report
 * is checked: upward includes, forbidden outside headers, OS socket headers, game headers used
 * outside the game list, include loops between units, and files the manifest does not place.
 * Manifest lines name each layer or game with what it may include and which outside headers it
 * forbids, and assign every file to one of them.
 */
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LayerCheck.h"
#include "TempDir.h"

namespace {

// A tree in the client's shape: base at the bottom, net and lockstep on it, framework above,
// one game, and the app with the game list on top.
const char* const manifest = "layer base may  ;forbid SDL3 imgui\n"
                             "file base src/Bytes.h\n"
                             "file base src/Clock.h\n"
                             "file base src/Clock.cpp\n"
                             "layer net may base ;forbid SDL3 imgui\n"
                             "file net src/SocketPlatform.cpp\n"
                             "layer lockstep may net base ;forbid SDL3 imgui\n"
                             "file lockstep src/Lockstep.h\n"
                             "file lockstep src/Lockstep.cpp\n"
                             "file lockstep src/Orders.cpp\n"
                             "layer framework may lockstep base ;forbid imgui\n"
                             "file framework src/GameConfig.h\n"
                             "game kite may framework lockstep base ;forbid imgui\n"
                             "file kite src/kite/Kite.h\n"
                             "file kite src/kite/Kite.cpp\n"
                             "file kite src/kite/Tail.h\n"
                             "file kite src/kite/Tail.cpp\n"
                             "layer app may kite framework lockstep net base ;forbid \n"
                             "file app src/AllGames.h\n"
                             "file app src/AllGames.cpp\n"
                             "file app src/Menu.cpp\n";

// In order: downward includes in quotes, in angle brackets and through "..", system and allowed
// outside headers, the socket platform's socket header, two units of the game including each
// other, and the game list including the game.
const std::map<std::string, std::string> cleanTree = {
    {"src/Bytes.h", "#pragma once\n#include <cstddef>\n"},
    {"src/Clock.h", "#pragma once\n#include <cstdint>\n"},
    {"src/Clock.cpp", "#include \"Clock.h\"\n"},
    {"src/SocketPlatform.cpp", "#include <sys/socket.h>\n#include \"Clock.h\"\n"},
    {"src/Lockstep.h", "#include <Clock.h>\n"},
    {"src/Lockstep.cpp", "#include \"Lockstep.h\"\n  #  include \"Clock.h\"\n"},
    {"src/Orders.cpp", "#include \"Lockstep.h\"\n"},
    {"src/GameConfig.h", "#include \"Lockstep.h\"\n#include <SDL3/SDL.h>\n"},
    {"src/kite/Kite.h", "#include \"Tail.h\"\n#include \"GameConfig.h\"\n"},
    {"src/kite/Kite.cpp", "#include \"Kite.h\"\n"},
    {"src/kite/Tail.h", "#include <vector>\n"},
    {"src/kite/Tail.cpp", "#include \"Kite.h\"\n#include \"../Clock.h\"\n"},
    {"src/AllGames.h", "#pragma once\n"},
    {"src/AllGames.cpp", "#include \"AllGames.h\"\n#include \"kite/Kite.h\"\n#include <imgui.h>\n"},
    {"src/Menu.cpp", "#include \"GameConfig.h\"\n#include \"AllGames.h\"\n"},
};

// One scenario: files to overwrite or add on top of the clean tree, and the exact violation
// messages expected, in report order.
struct Case {
    const char* name;
    std::map<std::string, std::string> changedFiles;
    std::vector<std::string> violations;
};

// The clean tree must pass even though kite/Kite.h and kite/Tail.cpp make the kite units Kite and
// Tail include each other, while the same shape between Bytes and Clock in layer base is reported
// as a loop. Units are paths without extension, as in src/Bytes -> src/Clock.
const std::vector<Case> cases = {
    {"clean tree", {}, {}},
    {"upward include",
     {{"src/Bytes.h", "#include \"GameConfig.h\"\n"}},
     {"src/Bytes.h (layer base) includes \"GameConfig.h\" (src/GameConfig.h, layer framework)"}},
    {"upward include in angle brackets",
     {{"src/Orders.cpp", "#include <GameConfig.h>\n"}},
     {"src/Orders.cpp (layer lockstep) includes <GameConfig.h> (src/GameConfig.h, layer framework)"}},
    {"forbidden outside header in quotes",
     {{"src/Bytes.h", "#include \"imgui.h\"\n"}},
     {"src/Bytes.h (layer base) includes \"imgui.h\", a header its layer forbids (imgui)"}},
    {"forbidden outside header in angle brackets",
     {{"src/Orders.cpp", "#include <SDL3/SDL_events.h>\n"}},
     {"src/Orders.cpp (layer lockstep) includes <SDL3/SDL_events.h>, a header its layer forbids (SDL3)"}},
    {"socket header in angle brackets",
     {{"src/Orders.cpp", "#include <netinet/in.h>\n"}},
     {"src/Orders.cpp includes <netinet/in.h>, an OS socket header; only src/SocketPlatform.cpp may"}},
    {"socket header in quotes",
     {{"src/Menu.cpp", "#include \"sys/socket.h\"\n"}},
     {"src/Menu.cpp includes \"sys/socket.h\", an OS socket header; only src/SocketPlatform.cpp may"}},
    {"game header outside the game list",
     {{"src/Menu.cpp", "#include \"kite/Tail.h\"\n"}},
     {"src/Menu.cpp includes \"kite/Tail.h\" (src/kite/Tail.h), a header of the game kite; only src/AllGames.cpp "
      "may"}},
    {"loop between units of one layer",
     {{"src/Bytes.h", "#include \"Clock.h\"\n"}, {"src/Clock.cpp", "#include \"Clock.h\"\n#include <Bytes.h>\n"}},
     {"include loop between units: src/Bytes -> src/Clock -> src/Bytes (src/Bytes.h includes \"Clock.h\"; "
      "src/Clock.cpp includes <Bytes.h>)"}},
    {"loop between units of different folders",
     {{"src/kite/Kite.cpp", "#include \"Kite.h\"\n#include \"../AllGames.h\"\n"}},
     {"src/kite/Kite.cpp (layer kite) includes \"../AllGames.h\" (src/AllGames.h, layer app)",
      "include loop between units: src/AllGames -> src/kite/Kite -> src/AllGames (src/AllGames.cpp includes "
      "\"kite/Kite.h\"; src/kite/Kite.cpp includes \"../AllGames.h\")"}},
    {"file in no layer", {{"src/kite/Stray.h", "#pragma once\n"}}, {"src/kite/Stray.h belongs to no layer"}},
};

TEST(LayerCheck, VerdictsOnSmallTrees)
{
    // <sys/socket.h> passes in src/SocketPlatform.cpp, but a socket header anywhere else is
    // reported, whether it is quoted or in angle brackets.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::map<std::string, std::string> tree = cleanTree;
        for (const auto& [path, text] : c.changedFiles)
            tree[path] = text;
        for (const auto& [path, text] : tree)
            dir.write(path, text);
        std::istringstream layers(manifest);
        // In the expected messages, includes resolve against the including file's folder, as
        // "../AllGames.h" from src/kite, or against src, as "GameConfig.h" from src/kite/Kite.h.
        const LayerCheckReport report = checkLayers(dir.path(), layers);
        // Order matters: in the two-folder case the upward include comes before the loop it
        // creates. Menu.cpp including a kite header is reported although layer app may include
        // kite, since only src/AllGames.cpp may.
        EXPECT_EQ(report.violations, c.violations);
        // The count stays at the 15 files the manifest lists in every case, so the unlisted
        // src/kite/Stray.h is reported but not counted.
        EXPECT_EQ(report.files, cleanTree.size());
    }
}

}  // namespace
