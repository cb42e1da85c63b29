#pragma once

class IRunningGame;
class IOrderSource;

// One simulation step: at most one frame, and only when every player's orders for it
// are there. A step without a frame counts as stalled; there is no catching up.
void stepRunningGame(IRunningGame& game, IOrderSource& source, int& stalledFrames);
