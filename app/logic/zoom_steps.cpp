#include "app/logic/zoom_steps.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr double kStepMargin = 1.01;
constexpr double kSameScale = 0.0001;

// The step nearest to S, walking up from the smallest: a step is taken when
// it lies nearer to S than to the step picked so far.
std::size_t CurrentStep(double S)
{
  std::size_t pick = 0;
  for (std::size_t i = 0; i < kZoomSteps.size(); ++i)
    if (std::abs(kZoomSteps[i] - kZoomSteps[pick]) > std::abs(kZoomSteps[i] - S))
      pick = i;
  return pick;
}

}  // namespace

double NextLargerScale(double S, double F)
{
  std::size_t step = CurrentStep(S);
  if (step + 1 < kZoomSteps.size() && kZoomSteps[step] < S * kStepMargin)
    ++step;
  const double taken = kZoomSteps[step];
  if (F > 0 && std::abs(F - S) > kSameScale && F > S && std::abs(F - S) < std::abs(taken - S))
    return 0;
  return taken;
}

double NextSmallerScale(double S, double F)
{
  std::size_t step = CurrentStep(S);
  bool stepped = false;
  if (step > 0 && S < kZoomSteps[step] * kStepMargin) {
    --step;
    stepped = true;
  }
  const double taken = kZoomSteps[step];
  if (!stepped)
    return 0;
  if (F > 0 && std::abs(F - S) > kSameScale && F < S && std::abs(F - S) < std::abs(taken - S))
    return 0;
  return taken;
}

bool CanZoomIn(double S, double F)
{
  const double next = NextLargerScale(S, F);
  return next == 0 || next > S;
}

bool CanZoomOut(double S, double F)
{
  const double next = NextSmallerScale(S, F);
  return next == 0 || next < S;
}
