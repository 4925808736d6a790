#pragma once
// The geometry and the coding of a tiled layout, without widgets: the slot
// rectangles of the eight orders, the 4-byte codes that describe a nested
// layout depth-first, their hexadecimal text form, and the check that a code
// array describes a layout that can be built.
#include <QList>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

enum TArrangeOrder : std::uint8_t {
  aoAutoLines,
  aoAutoCols,
  aoFixLines,
  aoFixCols,
  aoLinesBigTop,
  aoLinesBigBottom,
  aoColsBigLeft,
  aoColsBigRight
};
inline constexpr int kLastArrangeOrder = aoColsBigRight;

// One arranger of a layout. Read as one 32-bit number, NoOfClients is the
// lowest byte and NoOfCodes the highest.
struct TArrangeCode {
  std::uint8_t NoOfClients = 0;    // slots of this arranger
  std::uint8_t NoOfArrangers = 0;  // child arrangers among them
  std::uint8_t Order = 0;          // a TArrangeOrder
  std::uint8_t NoOfCodes = 0;      // codes of the whole subtree, itself included

  std::uint32_t Code() const;
  static TArrangeCode FromCode(std::uint32_t code);
  bool operator==(const TArrangeCode&) const = default;
};
static_assert(sizeof(TArrangeCode) == 4);

inline constexpr int kArrangeCodeCount = 64;
using TArrangeCodeArray = std::array<TArrangeCode, kArrangeCodeCount>;
using PArrangeCodeArray = TArrangeCodeArray*;

// The rectangles of n slots (at least 1) tiling r in the order. Boundaries
// are single-precision fractions of r rounded half to even.
QList<QRect> ArrangeSlotRects(TArrangeOrder order, int n, const QRect& r);

// Reads a code text: hexadecimal digits, 8 to a code (the last group may be
// shorter), everything else skipped. False for a text of 7 characters or
// fewer or of more than 64 groups; codes not given are 0.
bool ParseArrangeCodeString(const QString& text, TArrangeCodeArray& codes);

// The array describes a buildable layout: every code reached lies within the
// array, each arranger's NoOfCodes is 1 plus its subtrees', its Order is a
// known order and it has no more child arrangers than slots.
bool ValidateArrangeCodes(const TArrangeCodeArray& codes);

