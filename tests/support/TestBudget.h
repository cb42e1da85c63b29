#pragma once

#include <chrono>

// How long a test waits for a program, a game or a server to get where it is going before it
// counts as making no progress. Far beyond what a machine with every core busy needs; a wait
// for something expected returns as soon as it holds, so only a failing test waits this long.
inline constexpr std::chrono::seconds testBudget{BRASSVALE_TEST_BUDGET_SECONDS};
