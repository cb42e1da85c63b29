/*
 * Sets ImGui hover tooltips for players: the id's first three bytes in hex and, when a directory
 * is given, the guest flag and a changed current name.
 */
#include "PlayerTooltips.h"

#include <imgui.h>

#include "HexPrefix.h"
#include "PlayerDirectory.h"

void idTooltip(const PlayerId& id)
{
    ImGui::SetTooltip("%s", hexPrefix(id, 3).c_str());
}

void playerTooltip(const std::string& recordedName, const PlayerDirectory* directory, const PlayerId& id)
{
    std::string text = hexPrefix(id, 3);
    // With a null directory, the tooltip shows only the id prefix.
    if (directory) {
        if (directory->isGuest(id))
            text += " (guest)";
        std::string current = directory->name(id);
        if (!current.empty() && current != recordedName)
            text += " now:" + current;
    }
    ImGui::SetTooltip("%s", text.c_str());
}
