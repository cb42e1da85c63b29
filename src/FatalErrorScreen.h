#pragma once

#include <iosfwd>
#include <string>

class SDL3App;
class Fonts;
class IClock;

// Shows an error that ended the main loop until the player presses "Exit" or closes the
// window; the clock paces its frames.
void runFatalErrorScreen(SDL3App& app, const Fonts& fonts, IClock& clock, const std::string& message);

// Reports an error that ended the main loop. A quit that the player asked for before it (a
// closed window, SIGTERM, SIGINT; taken by the failing frame or still queued) is honoured:
// the message and a line end go to errors and nothing is shown. Otherwise the fatal-error
// screen shows the message until the player leaves.
void reportFatalError(SDL3App& app, const Fonts& fonts, IClock& clock, const std::string& message,
                      std::ostream& errors);

// One frame of the screen; true when "Exit" was clicked.
bool drawFatalError(const Fonts& fonts, const std::string& message);
