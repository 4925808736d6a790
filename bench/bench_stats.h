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
