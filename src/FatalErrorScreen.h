#pragma once

#include <string>

class SDL3App;
class Fonts;
class IClock;

// Shows an error that ended the main loop until the player presses "Exit" or closes the
// window; the clock paces its frames.
void runFatalErrorScreen(SDL3App& app, const Fonts& fonts, IClock& clock, const std::string& message);

// One frame of the screen; true when "Exit" was clicked.
bool drawFatalError(const Fonts& fonts, const std::string& message);
