#pragma once
// The size at which a picture is drawn in a box: shrunk (or, when asked,
// stretched) to fit with its proportions kept, corrected for pixels that are
// not square, never smaller than 2 x 2; and the same rectangle centred.
#include <QRect>

class QImage;
class TGraphic;

// The picture's size with its resolution in pels per metre (0 or less: none).
bool FitGraphicRect(int Width, int Height, int XPelsPerMeter, int YPelsPerMeter, int BoxWidth,
                    int BoxHeight, QRect& Rect, bool Stretch);
// The resolution is the image's dots per metre.
bool FitGraphicRect(const QImage& Graphic, int BoxWidth, int BoxHeight, QRect& Rect, bool Stretch);
// A bitmap with resolution brings its own; other pictures have none.
bool FitGraphicRect(const TGraphic& Graphic, int BoxWidth, int BoxHeight, QRect& Rect,
                    bool Stretch);

bool FitGraphicRectCentered(int Width, int Height, int XPelsPerMeter, int YPelsPerMeter,
                            int BoxWidth, int BoxHeight, QRect& Rect, bool Stretch);
bool FitGraphicRectCentered(const QImage& Graphic, int BoxWidth, int BoxHeight, QRect& Rect,
                            bool Stretch);
bool FitGraphicRectCentered(const TGraphic& Graphic, int BoxWidth, int BoxHeight, QRect& Rect,
                            bool Stretch);
