#pragma once
// Figures of paired runs: medians, so that a burst of load on a shared
// machine hardly moves a result.
#include <algorithm>
#include <cstddef>
#include <vector>

inline double MedianOf(std::vector<double> AValues)
{
  if (AValues.empty())
    return 0;
  std::sort(AValues.begin(), AValues.end());
  const std::size_t n = AValues.size();
  return n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
}

// The two sides of pair number APair, in the order that alternates from
// pair to pair (AOurs first in even pairs, ATheirs first in odd ones), so
// that a load that comes or goes during the run falls on both sides alike.
template <typename Ours, typename Theirs>
void RunAlternated(std::size_t APair, Ours&& AOurs, Theirs&& ATheirs)
{
  if (APair % 2 == 0) {
    AOurs();
    ATheirs();
  } else {
    ATheirs();
    AOurs();
  }
}
