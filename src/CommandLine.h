#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

// The client's whole configuration: there is no configuration file.
struct CommandLine {
    std::string lobbyHost;
    uint16_t basePort = 6567;
    std::string randomCredentialsDirectory;
    int windowWidth = 1280;
    int windowHeight = 720;
    bool startWindowed = false;
    bool useMobileUI = false;
};

// The window's width and height in pixels are each within these bounds.
constexpr int minWindowSide = 1;
constexpr int maxWindowSide = 16384;

// The option that names a folder of credentials files to pick from at random.
extern const char* const randomCredentialsOption;

// The lobby host used unless --local-server is given.
extern const char* const defaultLobbyHost;

// Parses the arguments. Returns the options, or the exit code when the program ends
// here: 0 after printing help or version to out, 1 after a parse error (error text,
// line end and full help on err). --event-log opens the event log's file here, so a file
// that cannot be opened is a command-line error too.
struct CommandLineResult {
    std::optional<CommandLine> options;
    int exitCode = 0;
};
CommandLineResult parseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
