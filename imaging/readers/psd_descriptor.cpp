/*
 * Reads Photoshop descriptors from big-endian data into a tree of typed values. The cursor methods
 * test the remaining length before they hand over to the general byte cursor, so short data raises
 * the Photoshop error. A descriptor reads its identifiers and an item count, then a key, a type
 * and a value for each item. A value may itself be a list or another descriptor, which makes the
 * reading recursive, with a depth passed along to limit it. Everything is read in sequence from
 * one shared cursor, so each type must consume exactly its own bytes or the items behind it are
 * misread.
 */
#include "imaging/readers/psd_descriptor.h"

#include <array>
#include <cstring>

void RaisePSDCorrupt()
{
  GraphicError(QString::fromLatin1(kPSDLayerDataCorrupt));
}

// ---- TPSDCursor

TPSDCursor::TPSDCursor(std::span<const std::uint8_t> data, std::int64_t origin)
    : FCursor(data, QStringLiteral("PSD or PDD")), FOrigin(origin)
{
}

void TPSDCursor::Seek(std::int64_t position)
{
  // The position just behind the last byte is allowed; it is the state AtEnd reports.
  if (position < 0 || position > Size())
    RaisePSDCorrupt();
  FCursor.Seek(position);
}

TPSDCursor TPSDCursor::Section(std::int64_t count)
{
  // Taken before Read moves the position, so that FileOffset in the section still counts from the
  // start of the file.
  const std::int64_t origin = FileOffset();
  return TPSDCursor(Read(count), origin);
}

std::uint8_t TPSDCursor::ReadByte()
{
  Need(1);
  return FCursor.ReadByte();
}

std::uint16_t TPSDCursor::ReadWordBE()
{
  Need(2);
  return FCursor.ReadWordBE();
}

std::uint32_t TPSDCursor::ReadLongBE()
{
  Need(4);
  return FCursor.ReadLongBE();
}

double TPSDCursor::ReadDoubleBE()
{
  Need(8);
  return FCursor.ReadDoubleBE();
}

QString TPSDCursor::ReadUnicodeString()
{
  const std::uint32_t chars = ReadLongBE();
  // Two bytes per character: with 10 bytes left, a count of 5 passes and 6 raises. The test
  // precedes the read, so a damaged count can't ask for a huge string.
  if (std::int64_t(chars) > Remaining() / 2)
    RaisePSDCorrupt();
  return FCursor.ReadUnicodeStringBE(chars);
}

QByteArray TPSDCursor::ReadBytes(std::int64_t count)
{
  const std::span<const std::uint8_t> bytes = Read(count);
  // This QByteArray constructor copies the bytes, so the result doesn't depend on the file data
  // staying in memory.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QString TPSDCursor::ReadIdentifier()
{
  const std::uint32_t length = ReadLongBE();
  return QString::fromLatin1(ReadBytes(length == 0 ? 4 : std::int64_t(length)));
}

// With fewer than four bytes left the answer is false, not an error, so it can be used to probe at
// the end of a block.
bool TPSDCursor::NextIs(const char* text) const
{
  return Has(4) && TextAt(FCursor.Peek(4).data(), text, true);
}

// ---- descriptors

namespace {

// The position in this table is cast to TPSDItemType, so both must keep the same order and length.
constexpr std::array<const char*, 20> kItemTypeKeys = {
  "obj ", "Objc", "VlLs", "doub", "UntF", "TEXT", "Enmr", "long", "bool", "GlbO",
  "Clss", "GlbC", "alis", "prop", "rele", "Idnt", "name", "indx", "enum", "tdta"};

// The fewest bytes an item can take: a list item is a type and at least one
// byte of value; a descriptor item adds a key of at least five bytes.
constexpr std::int64_t kMinListItem = 5;
// The key takes a 4-byte length and at least one character, the type 4 bytes and the value at
// least 1.
constexpr std::int64_t kMinDescriptorItem = 10;

// Refuses a count that the remaining bytes can't hold, before any item is made: 100 bytes allow at
// most 20 list items.
std::uint32_t ReadCount(TPSDCursor& source, std::int64_t minItemSize)
{
  const std::uint32_t count = source.ReadLongBE();
  if (std::int64_t(count) > source.Remaining() / minItemSize)
    RaisePSDCorrupt();
  return count;
}

void ReadList(TPSDCursor& source, std::vector<TPSDItemData>& list, int depth)
{
  const std::uint32_t count = ReadCount(source, kMinListItem);
  for (std::uint32_t i = 0; i < count; ++i) {
    const QByteArray type = source.ReadKey();
    // The new element is filled in place. Nested lists grow in that element's own List, so the
    // reference stays valid during the recursion.
    list.emplace_back().Read(source, type, depth + 1);
  }
}

}  // namespace

// Defined here, where TPSDDescriptor is complete, because the unique_ptr member needs the full
// type to delete it.
TPSDItemData::TPSDItemData() = default;
TPSDItemData::~TPSDItemData() = default;
TPSDItemData::TPSDItemData(TPSDItemData&&) noexcept = default;
TPSDItemData& TPSDItemData::operator=(TPSDItemData&&) noexcept = default;

void TPSDItemData::Read(TPSDCursor& source, const QByteArray& type, int depth)
{
  // Bounds the recursion, so deeply nested data ends in an error and not in a stack overflow.
  if (depth > TPSDDescriptor::kMaxDepth)
    RaisePSDCorrupt();
  std::size_t index = 0;
  while (index < kItemTypeKeys.size() && type != kItemTypeKeys[index])
    ++index;
  // An item carries no overall length, so an unknown type can't be skipped and ends the reading.
  if (index == kItemTypeKeys.size())
    RaisePSDCorrupt();
  ItemType = static_cast<TPSDItemType>(index);
  switch (ItemType) {
  // A reference ("obj ") has the same layout as a list: a count, then typed items without keys.
  case TPSDItemType::itObj:
  case TPSDItemType::itVlLs:
    ReadList(source, List, depth);
    break;
  case TPSDItemType::itObjc:
  case TPSDItemType::itGlbO:
    Descriptor = std::make_unique<TPSDDescriptor>();
    Descriptor->Read(source, depth + 1);
    break;
  case TPSDItemType::itDoub:
    Value = source.ReadDoubleBE();
    break;
  case TPSDItemType::itUntF:
    Units = QString::fromLatin1(source.ReadKey());
    Value = source.ReadDoubleBE();
    break;
  case TPSDItemType::itTEXT:
  case TPSDItemType::itIdnt:
  case TPSDItemType::itName:
    Name = source.ReadUnicodeString();
    break;
  case TPSDItemType::itEnmr:
    Name = source.ReadUnicodeString();
    ClassID = source.ReadIdentifier();
    TypeID = source.ReadIdentifier();
    EnumValue = source.ReadIdentifier();
    break;
  case TPSDItemType::itLong:
  case TPSDItemType::itIndx:
    IntValue = source.ReadIntegerBE();
    break;
  case TPSDItemType::itBool:
    BoolValue = source.ReadByte() != 0;
    break;
  case TPSDItemType::itClss:
  case TPSDItemType::itGlbC:
    Name = source.ReadUnicodeString();
    ClassID = source.ReadIdentifier();
    break;
  case TPSDItemType::itAlis:
    // The alias data is passed over by its length and not kept.
    source.Skip(source.ReadLongBE());
    break;
  case TPSDItemType::itProp:
    Name = source.ReadUnicodeString();
    ClassID = source.ReadIdentifier();
    KeyID = source.ReadIdentifier();
    break;
  case TPSDItemType::itRele:
    Name = source.ReadUnicodeString();
    ClassID = source.ReadIdentifier();
    Offset = source.ReadIntegerBE();
    break;
  case TPSDItemType::itEnum:
    TypeID = source.ReadIdentifier();
    EnumValue = source.ReadIdentifier();
    break;
  case TPSDItemType::itTdta:
    DataSize = source.ReadLongBE();
    Data = source.ReadBytes(DataSize);
    break;
  }
}

// Items are appended and not cleared first, so this expects a fresh descriptor.
void TPSDDescriptor::Read(TPSDCursor& source, int depth)
{
  if (depth > kMaxDepth)
    RaisePSDCorrupt();
  ClassID = source.ReadUnicodeString();
  ClassID2 = source.ReadIdentifier();
  const std::uint32_t count = ReadCount(source, kMinDescriptorItem);
  for (std::uint32_t i = 0; i < count; ++i) {
    TPSDDescriptorItem& item = Items.emplace_back();
    item.Key = source.ReadIdentifier();
    const QByteArray type = source.ReadKey();
    // Items share the depth of their descriptor; only a list or descriptor inside them adds a
    // level.
    item.Data.Read(source, type, depth);
  }
}
