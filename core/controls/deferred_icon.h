#pragma once
// DeferredIcon: an icon whose picture is made by a function at its first
// use (painted, measured or asked whether it is null), then kept. A window
// with many glyphs decodes only those it shows: a menu's when it opens.
#include <QIcon>
#include <QImage>

#include <functional>

// The icon of the image AMake returns; a null image makes a null icon.
[[nodiscard]] QIcon DeferredIcon(std::function<QImage()> AMake);
