#include "CommandLine.h"

#include <exception>
#include <ostream>
#include <stdexcept>
#include <vector>

#include <argparse/argparse.hpp>

#include "EventLog.h"

const char* const defaultLobbyHost = "lobby.brassvale.example";

CommandLineResult parseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    // argparse prints help and version itself and would call exit(); we keep control of
    // the streams and the exit code instead.
    argparse::ArgumentParser parser("client", "1.0", argparse::default_arguments::none, false, out);
    parser.add_argument("-h", "--help")
        .help("shows help message and exits")
        .default_value(false)
        .implicit_value(true)
        .nargs(0);
    parser.add_argument("-v", "--version")
        .help("prints version information and exits")
        .default_value(false)
        .implicit_value(true)
        .nargs(0);
    parser.add_argument("--server-base-port")
        .help("Starting server port number (with other ports relative to this)")
        .default_value(uint16_t{6567})
        .scan<'u', uint16_t>();
    parser.add_argument("--random-credentials-from")
        .help("Choose credentials randomly from the specified directory")
        .default_value(std::string{});
    parser.add_argument("--window-width").help("Window width").default_value(1280).scan<'d', int>();
    parser.add_argument("--window-height").help("Window height").default_value(720).scan<'d', int>();
    parser.add_argument("--start-windowed").help("Start in windowed mode").flag();
    parser.add_argument("--local-server").help("Connect to a server on localhost").flag();
    parser.add_argument("--use-mobile-ui").help("Use the mobile UI").flag();
    parser.add_argument("--event-log")
        .help("Write events (replay verifications) as JSON lines to this file")
        .default_value(std::string{});

    std::vector<std::string> args(argv, argv + argc);
    try {
        parser.parse_args(args);
        if (parser.get<bool>("--help")) {
            out << parser;
            return {std::nullopt, 0};
        }
        if (parser.get<bool>("--version")) {
            out << "1.0" << std::endl;
            return {std::nullopt, 0};
        }
        CommandLine options;
        options.lobbyHost = parser.get<bool>("--local-server") ? "127.0.0.1" : defaultLobbyHost;
        options.basePort = parser.get<uint16_t>("--server-base-port");
        options.randomCredentialsDirectory = parser.get<std::string>("--random-credentials-from");
        options.windowHeight = parser.get<int>("--window-height");
        options.windowWidth = parser.get<int>("--window-width");
        options.startWindowed = parser.get<bool>("--start-windowed");
        options.useMobileUI = parser.get<bool>("--use-mobile-ui");
        const std::string eventLog = parser.get<std::string>("--event-log");
        if (!eventLog.empty() && !openEventLog(eventLog))
            throw std::runtime_error("Cannot open event log file: " + eventLog);
        return {options, 0};
    } catch (const std::exception& e) {
        // argparse reports bad numbers with std::invalid_argument or std::range_error
        // as well as its own errors: every one of them is a command-line error.
        err << e.what() << std::endl;
        err << parser;
        return {std::nullopt, 1};
    }
}
