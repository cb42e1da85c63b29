#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include <imgui.h>

class Fonts;
struct ServerErrorEntry;

// The lobby server's messages in the top-right corner: a header that counts the entries not
// yet shown and an arrow that opens the list below it, newest first. True when the list was
// drawn this frame, so that its entries count as seen.
bool drawServerLog(const Fonts& fonts, const std::deque<ServerErrorEntry>& log);

// The entries' time stamps: a lighter orange than the palette's, so that the time reads
// apart from the text beside it.
inline constexpr ImVec4 logTimeColour(1.0f, 0.7f, 0.3f, 1.0f);

// The local wall-clock time of day (HH:MM:SS) of 100-nanosecond ticks since 1970.
std::string formatLogTime(int64_t ticks);
