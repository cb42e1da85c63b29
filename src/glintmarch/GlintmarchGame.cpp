#include "glintmarch/GlintmarchGame.h"

#include <string>

#include "SDL3App.h"

void GlintmarchGame::createCursors(SDL3App& app)
{
    const SDL3App::HotSpot tip{0, 0};
    app.addCursor("cursor.png", tip, "");
    app.addCursor("cursor_left.png", tip, "left");
    app.addCursor("cursor_right.png", tip, "right");

    struct Base {
        const char* prefix;
        const char* file;
    };
    const Base bases[] = {{"", "cursor.png"}, {"left_", "cursor_left.png"}, {"right_", "cursor_right.png"}};
    struct Trigger {
        const char* name;
        const char* icon;
    };
    const Trigger triggers[] = {
        {"blocked", "blocked_icon.png"}, {"falling", "falling_icon.png"}, {"turned", "turned_icon.png"}};
    for (const Base& base : bases) {
        for (const Trigger& trigger : triggers) {
            std::string name = std::string(base.prefix) + trigger.name;
            // A cursor pointing left carries its icon mirrored, so the icon faces the same way.
            bool flip = std::string(base.prefix) == "left_";
            app.addStackedCursor(base.file, trigger.icon, tip, name.c_str(), flip);
        }
    }
    app.setCursor("");
}
