/*
 * Trades the game's local orders through the order source and applies the frame it hands back,
 * counting consecutive steps that got none.
 */
#include "SimulationStep.h"

#include <utility>

#include "IOrderSource.h"
#include "IRunningGame.h"

void stepRunningGame(IRunningGame& game, IOrderSource& source, int& stalledFrames)
{
    if (game.isFinishedAfterDelay())
        return;
    PlayerOrders localOrders;
    // A finished game still exchanges, with empty orders.
    if (!game.isFinished())
        localOrders = game.takeLocalOrders();
    FrameOrders frame;
    PlayerOrders echo;
    if (source.exchange(game.isFinished(), std::move(localOrders), frame, echo)) {
        stalledFrames = 0;
        game.frameAdvance(frame, std::move(echo));
    } else {
        ++stalledFrames;
    }
}
