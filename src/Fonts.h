#pragma once

#include <map>

struct ImFont;

// The one font file at three sizes: 0 small, 1 the default, 2 titles.
class Fonts {
public:
    // dataFolder holds "InterVariable.ttf" ("data/" in the client).
    Fonts(bool mobile, float displayScale, const char* dataFolder = "data/");

    std::map<int, ImFont*> fonts;
};
