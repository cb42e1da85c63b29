#include "CommandLine.h"

#include <exception>
#include <ostream>
#include <stdexcept>
#include <vector>

#include <argparse/argparse.hpp>

#include "EventLog.h"

const char* const defaultLobbyHost = "lobby.brassvale.example";
const char* const randomCredentialsOption = "--random-credentials-from";

namespace {

// A window side outside the range the video drivers take would crash inside them or make
// a useless window, so it is a command-line error like a malformed number.
int windowSide(const argparse::ArgumentParser& parser, const std::string& option, int defaultSide)
{
    const int side = parser.present<int>(option).value_or(defaultSide);
    if (side < minWindowSide || side > maxWindowSide)
        throw std::runtime_error(option + " must be between " + std::to_string(minWindowSide) + " and " +
                                 std::to_string(maxWindowSide) + ", not " + std::to_string(side));
    return side;
}

}  // namespace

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
    // Options that take a value have no default in the parser: with one, argparse would accept
    // the option without its value and silently keep the default. The defaults are CommandLine's.
    parser.add_argument("--server-base-port")
        .help("Starting server port number (with other ports relative to this)")
        .scan<'u', uint16_t>();
    parser.add_argument(randomCredentialsOption).help("Choose credentials randomly from the specified directory");
    parser.add_argument("--window-width").help("Window width").scan<'d', int>();
    parser.add_argument("--window-height").help("Window height").scan<'d', int>();
    parser.add_argument("--start-windowed").help("Start in windowed mode").flag();
    parser.add_argument("--local-server").help("Connect to a server on localhost").flag();
    parser.add_argument("--use-mobile-ui").help("Use the mobile UI").flag();
    parser.add_argument("--event-log").help("Write events (replay verifications) as JSON lines to this file");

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
        options.basePort = parser.present<uint16_t>("--server-base-port").value_or(options.basePort);
        options.randomCredentialsDirectory =
            parser.present(randomCredentialsOption).value_or(options.randomCredentialsDirectory);
        options.windowHeight = windowSide(parser, "--window-height", options.windowHeight);
        options.windowWidth = windowSide(parser, "--window-width", options.windowWidth);
        options.startWindowed = parser.get<bool>("--start-windowed");
        options.useMobileUI = parser.get<bool>("--use-mobile-ui");
        const std::string eventLog = parser.present("--event-log").value_or(std::string{});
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
