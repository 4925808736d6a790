#pragma once
// The batch downsizer's rules without files or widgets: the boxes, the user
// box's bounds, the name of a reduced copy (over a file-exists seam) and what
// becomes of an image of a given size.
#include <QString>

#include <cstdint>
#include <functional>

enum TDownSize : std::uint8_t { ds320, ds640, ds800, ds1024, ds1280, ds1600, dsUser };
inline constexpr int kDownSizeCount = dsUser + 1;

// Passed around as one small value.
struct TDownSizeOpt {
  TDownSize DownSize = ds640;
  bool KeepDateTime = false;
};
static_assert(sizeof(TDownSizeOpt) == 2);

struct TDownSizeBox {
  int Width = 0;
  int Height = 0;
  bool operator==(const TDownSizeBox&) const = default;
};

// The user box: its settings, their defaults and bounds.
inline constexpr char kDownSizeWidthValue[] = "DownSizeWidth";
inline constexpr char kDownSizeHeightValue[] = "DownSizeHeight";
inline constexpr TDownSizeBox kDefaultDownSizeUserBox{320, 400};
inline constexpr int kDownSizeUserMin = 10;
inline constexpr int kDownSizeUserMax = 2000;
int ClampDownSizeUserSide(int value);
TDownSizeBox ClampDownSizeUserBox(TDownSizeBox box);

// The box of the table row; dsUser is the user box.
TDownSizeBox DownSizeBoxRow(TDownSize size, TDownSizeBox userBox);
// The box an image must fit: the row, turned for a portrait image with ds320.
TDownSizeBox DownSizeFitBox(TDownSize size, TDownSizeBox userBox, int imageWidth, int imageHeight);
// The radio button caption of a fixed box.
QString DownSizeCaption(TDownSize size);

// An image fits when its larger side is not larger than the box's larger
// side; one that does not is shrunk to fit within both sides of the box.
bool FitsDownSizeBox(int imageWidth, int imageHeight, TDownSizeBox box);

enum class TDownSizeAction {
  daCopy,    // a fitting JPEG: the file itself is copied
  daWrite,   // a fitting picture of another kind: written as JPEG at its size
  daShrink,  // shrunk to fit the box, then written as JPEG
};
TDownSizeAction DownSizeActionFor(int imageWidth, int imageHeight, bool isJpeg, TDownSizeBox box);

using TFileExistsFunc = std::function<bool(const QString& fileName)>;

// The name of the reduced copy of `source` for a box row: in `targetFolder`
// (the source's own folder when empty), the source's name with
// "_(W_x_H).jpg" in place of its extension; a ".jpg" extension in any letter
// case stays as written. A name that exists gets " (n)" before the extension,
// with the smallest n from 2 on that is free.
QString DownSizeTargetName(const QString& source, const QString& targetFolder, TDownSizeBox row,
                           const TFileExistsFunc& exists);

// The user box's link text: the format's two "%s" take width and height, and
// each "<Link>...</Link>" becomes a link named "0" and "1" in turn.
QString DownSizeOtherLinkText(const QString& format, TDownSizeBox userBox);
