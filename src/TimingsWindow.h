#pragma once

class Fonts;
class SectionTimer;

// The frame's section timings in the top-left corner: a header with an arrow that opens
// the table below it.
void drawTimings(const Fonts& fonts, const SectionTimer& timer);
