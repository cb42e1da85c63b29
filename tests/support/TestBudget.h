#pragma once

#include <chrono>

#include "TCPClient.h"
#include "UDPClient.h"

// How long a test waits for a program, a game or a server to get where it is going before it
// counts as making no progress. Far beyond what a machine with every core busy needs; a wait
// for something expected returns as soon as it holds, so only a failing test waits this long.
inline constexpr std::chrono::seconds testBudget{BRASSVALE_TEST_BUDGET_SECONDS};

// The network limits of a client that plays through real sockets on the real clock: the test
// budget, so that only a server that makes no progress ends a game, never a machine too busy
// to answer within the client's own limits (those are tested on a fake clock).
inline TCPTiming budgetTcpTiming()
{
    TCPTiming timing;
    timing.connectLimit = testBudget;
    timing.sendStallLimit = testBudget;
    return timing;
}

inline ConfirmTiming budgetConfirmTiming()
{
    ConfirmTiming timing;
    timing.limit = testBudget;
    return timing;
}
