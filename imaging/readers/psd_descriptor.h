#pragma once
// The descriptors of Photoshop files (the type tool's text and warp data):
// trees of keyed, typed items. TPSDCursor is the bounded reading that the
// whole Photoshop reader goes through: a read outside its data raises
// "Image is invalid. Layer data is corrupt.".
#include "imaging/readers/reader_graphic.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

inline constexpr const char* kPSDLayerDataCorrupt = "Image is invalid. Layer data is corrupt.";
[[noreturn]] void RaisePSDCorrupt();

// A cursor over a part of a Photoshop file. Sub-cursors bound the reading of
// a length-prefixed block to that block.
class TPSDCursor {
public:
  // `origin`: the file offset of the first byte.
  explicit TPSDCursor(std::span<const std::uint8_t> data, std::int64_t origin = 0);

  std::int64_t Position() const { return FCursor.Position(); }
  std::int64_t Size() const { return FCursor.Size(); }
  std::int64_t Remaining() const { return FCursor.Remaining(); }
  bool AtEnd() const { return FCursor.AtEnd(); }
  bool Has(std::int64_t count) const { return FCursor.Has(count); }
  // The file offset of the position.
  std::int64_t FileOffset() const { return FOrigin + FCursor.Position(); }

  void Need(std::int64_t count) const
  {
    if (!FCursor.Has(count))
      RaisePSDCorrupt();
  }
  void Seek(std::int64_t position);
  void Skip(std::int64_t count)
  {
    Need(count);
    FCursor.Skip(count);
  }
  std::span<const std::uint8_t> Read(std::int64_t count)
  {
    Need(count);
    return FCursor.Read(count);
  }
  std::span<const std::uint8_t> Peek(std::int64_t count) const
  {
    Need(count);
    return FCursor.Peek(count);
  }
  std::span<const std::uint8_t> Rest() const { return FCursor.Rest(); }
  // The next `count` bytes as a cursor of their own; this one moves behind them.
  TPSDCursor Section(std::int64_t count);
  // The same for a block led by its 32-bit length.
  TPSDCursor LengthSection() { return Section(ReadLongBE()); }

  std::uint8_t ReadByte();
  std::uint16_t ReadWordBE();
  std::int16_t ReadSmallIntBE() { return static_cast<std::int16_t>(ReadWordBE()); }
  std::uint32_t ReadLongBE();
  std::int32_t ReadIntegerBE() { return static_cast<std::int32_t>(ReadLongBE()); }
  double ReadDoubleBE();
  // UTF-16 big-endian text after its 32-bit character count.
  QString ReadUnicodeString();
  // An identifier: a 32-bit length and that many characters, or 4
  // characters when the length is 0.
  QString ReadIdentifier();
  // Four characters (a key, a type, a signature).
  QByteArray ReadKey() { return ReadBytes(4); }
  QByteArray ReadBytes(std::int64_t count);
  // Whether the next four bytes are the text (ASCII case ignored).
  bool NextIs(const char* text) const;

private:
  TByteCursor FCursor;
  std::int64_t FOrigin;
};

// The item types of descriptors, in the order of their keys ("obj ", "Objc", ...).
enum class TPSDItemType : std::uint8_t {
  itObj,
  itObjc,
  itVlLs,
  itDoub,
  itUntF,
  itTEXT,
  itEnmr,
  itLong,
  itBool,
  itGlbO,
  itClss,
  itGlbC,
  itAlis,
  itProp,
  itRele,
  itIdnt,
  itName,
  itIndx,
  itEnum,
  itTdta
};

class TPSDDescriptor;

// One typed value; which fields it fills depends on its type.
struct TPSDItemData {
  TPSDItemData();
  ~TPSDItemData();
  TPSDItemData(TPSDItemData&&) noexcept;
  TPSDItemData& operator=(TPSDItemData&&) noexcept;

  // Reads the value of an item of the 4-character type; `depth` counts the
  // lists and descriptors around it.
  void Read(TPSDCursor& source, const QByteArray& type, int depth);

  TPSDItemType ItemType = TPSDItemType::itObj;
  QString ClassID;
  QString KeyID;
  QString Name;
  QString Units;
  double Value = 0;
  QString TypeID;
  QString EnumValue;
  std::int32_t Offset = 0;
  std::int32_t IntValue = 0;
  bool BoolValue = false;
  std::vector<TPSDItemData> List;
  std::uint32_t DataSize = 0;
  QByteArray Data;
  std::unique_ptr<TPSDDescriptor> Descriptor;
};

struct TPSDDescriptorItem {
  QString Key;
  TPSDItemData Data;
};

class TPSDDescriptor {
public:
  // Lists and descriptors nest at most this deep.
  static constexpr int kMaxDepth = 32;

  // Reads a descriptor: class identifiers, then the items.
  void Read(TPSDCursor& source, int depth = 0);

  QString ClassID;
  QString ClassID2;
  std::vector<TPSDDescriptorItem> Items;
};
