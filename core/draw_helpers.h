#pragma once
// Drawing helpers shared by every picture the program draws itself: colour
// depth, wrapped and outlined text, glyphs from resources, stretched
// printing, screen capture, font names and duration texts.
#include <QString>

#include <cstdint>

// A duration as "n:ss" below one hour and "hh:nn:ss" from one hour on (the
// hours run past 24, at least two digits); negative values show their
// magnitude. Whole seconds, truncated.
QString FormatDurationMs(std::int64_t milliseconds);
