#pragma once
// The pictures of the music explorer: its 16 x 16 image list (the strip
// "bmpMP3Explorer" and the desktop's picture of an ".m3u" file) and the
// standard glyphs of its actions.
#include <QString>

class TImageList;

// Makes the resources reachable (this library's and the standard glyphs of
// the core and printing libraries); call before loading them.
void InitExplorerBitmaps();

// Fills the list with the explorer's pictures at their indexes (see mp3img
// in mp3_tree_model.h).
void LoadExplorerImages(TImageList& images);

inline const QString kExplorerImagesResource = QStringLiteral("bmpMP3Explorer");
