#pragma once
// The fifteen card layouts: how many cards go across and down a page, and
// the fixed caption each has in the layout list (not translated).
#include <array>

struct TCardLayoutEntry {
  int Columns;  // across: the card printer's XCount
  int Rows;     // down: its YCount
  const char* Caption;
};

inline constexpr std::array<TCardLayoutEntry, 15> kCardLayouts = {{
  {1, 1, " 1 x  1"},
  {1, 2, " 1 x  2"},
  {2, 2, " 2 x  2"},
  {2, 3, " 2 x  3"},
  {3, 3, " 3 x  3"},
  {3, 4, " 3 x  4"},
  {4, 4, " 4 x  4"},
  {4, 5, " 4 x  5"},
  {5, 5, " 5 x  5"},
  {6, 6, " 6 x  6"},
  {7, 7, " 7 x  7"},
  {8, 8, " 8 x  8"},
  {9, 9, " 9 x  9"},
  {10, 10, "10 x 10"},
  {12, 12, "12 x 12"},
}};

inline constexpr int kCardLayoutCount = int(kCardLayouts.size());

[[nodiscard]] constexpr bool IsCardLayoutIndex(int index)
{
  return index >= 0 && index < kCardLayoutCount;
}
