#pragma once
// What the grid's contact sheets and card layouts hand to the main window:
// the items of a card's information block and the two information events.
#include "imaging/thumbs/bmp_file_list.h"
#include "imaging/ui/thumb_print_layout.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>

class TBitmap;
class TTargetInfo;

// The items of a card's information block, in the order they are printed.
enum TPrintImageInfo { piiMakeModel, piiName, piiPath, piiDateTime, piiImageInfo, piiPageFooter };

class TPrintImageInfos {
public:
  constexpr TPrintImageInfos() = default;
  constexpr TPrintImageInfos(std::initializer_list<TPrintImageInfo> infos)
  {
    for (const TPrintImageInfo i : infos)
      FBits = std::uint8_t(FBits | (1u << i));
  }
  [[nodiscard]] constexpr bool Contains(TPrintImageInfo i) const { return (FBits >> i) & 1u; }
  [[nodiscard]] constexpr bool Empty() const { return FBits == 0; }
  constexpr void Include(TPrintImageInfo i) { FBits = std::uint8_t(FBits | (1u << i)); }

private:
  std::uint8_t FBits = 0;
};

// A card alone on its page: the target, the file and the picture as printed.
using TPrintInfoLineEvent =
    std::function<void(TTargetInfo& TargetInfo, const QString& AFileName, TBitmap& ABitmap)>;
// A card among others: its entry, its picture, where the picture was
// printed and how it was turned.
using TPrintInfoBlockEvent =
    std::function<void(TTargetInfo& TargetInfo, PBmpFileEntry Entry, TBitmap& ABitmap,
                       const QRect& ImageRect, TPrintImageRotate ImageRot)>;

namespace thumbprint {
// The statuses shown in the print preview while the printer gets full images.
inline constexpr const char* kLoading = "Page %d, Image %d of %d, loading %s";
inline constexpr const char* kSqueezing = "Page %d, Image %d of %d, squeezing %s";
inline constexpr const char* kPrinting = "Page %d, Image %d of %d, printing %s";
inline constexpr const char* kPageCompleted = "Page %d completed.";
}  // namespace thumbprint
