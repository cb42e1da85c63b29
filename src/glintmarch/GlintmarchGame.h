#pragma once

class SDL3App;

// Glintmarch: a crowd of marchlings directed across destructible terrain to their exit.
class GlintmarchGame {
public:
    // The plain and direction cursors, each also stacked over the three trigger icons.
    static void createCursors(SDL3App& app);
};
