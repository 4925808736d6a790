#pragma once
// The zoom steps of the image view: from the scale it shows, the next larger
// and the next smaller step, with the fit scale taking a step's place when it
// lies nearer. A result of 0 means "fit to the window".
#include <array>

inline constexpr std::array<double, 14> kZoomSteps = {0.25, 0.5, 0.75, 1, 1.5, 2, 3,
                                                      4,    5,   6,    7, 8,   9, 10};

// The shown scale S is the view's last painted scale: in fit mode its set
// scale is 0, from which a step up would find the fit again and change nothing.
// F is the view's fit scale, 0 or less when it has none.
double NextLargerScale(double S, double F);
double NextSmallerScale(double S, double F);
bool CanZoomIn(double S, double F);
bool CanZoomOut(double S, double F);
