/*
 * Turns an order and a slot count into rectangles, and a layout's text into codes that can be
 * checked before anything is built from them. Rectangles are computed from the origin and moved to
 * the target area at the end. Neighbouring slots take their shared edge from the same Boundary()
 * value, so they meet without gap or overlap. Parsing just fills the array; whether the codes fit
 * together is decided by ValidateArrangeCodes().
 */
#include "printing/arrange_layout.h"

#include <cmath>

std::uint32_t TArrangeCode::Code() const
{
  // Four slots, no child arrangers, order 0 and one code give 0x01000004.
  return std::uint32_t(NoOfClients) | std::uint32_t(NoOfArrangers) << 8 |
         std::uint32_t(Order) << 16 | std::uint32_t(NoOfCodes) << 24;
}

TArrangeCode TArrangeCode::FromCode(std::uint32_t code)
{
  TArrangeCode c;
  c.NoOfClients = std::uint8_t(code & 0xFF);
  c.NoOfArrangers = std::uint8_t(code >> 8 & 0xFF);
  c.Order = std::uint8_t(code >> 16 & 0xFF);
  c.NoOfCodes = std::uint8_t(code >> 24 & 0xFF);
  return c;
}

namespace {

// Boundary i of `parts` equal parts of a length, as the layouts of old
// computed it in single precision.
int Boundary(int length, int parts, int i)
{
  const float step = float(length) / float(parts);
  return int(std::nearbyint(step * float(i)));
}

QRect RectLTRB(int left, int top, int right, int bottom)
{
  // Right and bottom are exclusive here, unlike QRect::right() and QRect::bottom().
  return QRect(left, top, right - left, bottom - top);
}

// Rows (or, transposed, columns) of automatically chosen counts.
QList<QRect> AutoLines(int n, int width, int height, bool transposed)
{
  // The small subtraction keeps a square number from being rounded up to one column too many.
  const int c = int(std::ceil(std::sqrt(double(n)) - 1e-9));
  const int rows = (n + c - 1) / c;
  QList<QRect> rects;
  int cols = c;
  int placed = 0;
  for (int row = 0; row < rows; ++row) {
    const int left = n - placed;
    const int rowsLeft = rows - row;
    // Once the remaining slots divide evenly among the remaining rows, the row length changes to
    // that quotient. For n = 7, c and rows are 3: the first row keeps 3 columns, then 4 slots in 2
    // rows give 2 and 2.
    if (left % rowsLeft == 0)
      cols = left / rowsLeft;
    if (cols > left)
      cols = left;
    const int lineLength = transposed ? width : height;
    const int crossLength = transposed ? height : width;
    const int a = Boundary(lineLength, rows, row);
    const int b = Boundary(lineLength, rows, row + 1);
    for (int col = 0; col < cols; ++col) {
      const int s = Boundary(crossLength, cols, col);
      const int e = Boundary(crossLength, cols, col + 1);
      rects << (transposed ? RectLTRB(a, s, b, e) : RectLTRB(s, a, e, b));
    }
    placed += cols;
  }
  return rects;
}

}  // namespace

QList<QRect> ArrangeSlotRects(TArrangeOrder order, int n, const QRect& r)
{
  if (n < 1)
    n = 1;
  const int w = r.width();
  const int h = r.height();
  QList<QRect> rects;
  switch (order) {
  case aoAutoLines:
    rects = AutoLines(n, w, h, false);
    break;
  case aoAutoCols:
    rects = AutoLines(n, w, h, true);
    break;
  case aoFixLines:
    for (int i = 0; i < n; ++i)
      rects << RectLTRB(0, Boundary(h, n, i), w, Boundary(h, n, i + 1));
    break;
  case aoFixCols:
    for (int i = 0; i < n; ++i)
      rects << RectLTRB(Boundary(w, n, i), 0, Boundary(w, n, i + 1), h);
    break;
  case aoLinesBigTop:
  case aoColsBigLeft: {
    const bool cols = order == aoColsBigLeft;
    const int length = cols ? w : h;
    // The length is cut into n + 1 parts and the first slot takes two of them: 3 slots in 400
    // become 0-200, 200-300 and 300-400.
    for (int i = 1; i <= n; ++i) {
      const int a = i == 1 ? 0 : Boundary(length, n + 1, i);
      const int b = Boundary(length, n + 1, i + 1);
      rects << (cols ? RectLTRB(a, 0, b, h) : RectLTRB(0, a, w, b));
    }
    break;
  }
  case aoLinesBigBottom:
  case aoColsBigRight: {
    const bool cols = order == aoColsBigRight;
    const int length = cols ? w : h;
    for (int i = 1; i <= n; ++i) {
      const int a = Boundary(length, n + 1, i - 1);
      // The last slot runs on to boundary n + 1 and so gets the double part.
      const int b = Boundary(length, n + 1, i == n ? n + 1 : i);
      rects << (cols ? RectLTRB(a, 0, b, h) : RectLTRB(0, a, w, b));
    }
    break;
  }
  }
  for (QRect& rect : rects)
    rect.translate(r.topLeft());
  return rects;
}

bool ParseArrangeCodeString(const QString& text, TArrangeCodeArray& codes)
{
  if (text.size() <= 7)
    return false;
  QString digits;
  digits.reserve(text.size());
  for (QChar ch : text)
    if ((ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F'))
      digits.append(ch);
  const qsizetype groups = (digits.size() + 7) / 8;
  if (groups > kArrangeCodeCount)
    return false;
  codes.fill(TArrangeCode());
  for (qsizetype g = 0; g < groups; ++g) {
    bool ok = false;
    const std::uint32_t value = digits.mid(g * 8, 8).toUInt(&ok, 16);
    // A shorter last group is read as a plain number, so its digits fill the low bytes: "05" means
    // 5 slots.
    codes[std::size_t(g)] = TArrangeCode::FromCode(ok ? value : 0);
  }
  return true;
}

namespace {

// The size of the valid subtree at index, or -1. Each level moves at least
// one code on, so the depth stays below the array's length.
int ValidSubtree(const TArrangeCodeArray& codes, int index)
{
  if (index < 0 || index >= kArrangeCodeCount)
    return -1;
  const TArrangeCode& code = codes[std::size_t(index)];
  if (code.Order > kLastArrangeOrder || code.NoOfArrangers > code.NoOfClients)
    return -1;
  int size = 1;
  for (int child = 0; child < code.NoOfArrangers; ++child) {
    const int sub = ValidSubtree(codes, index + size);
    if (sub < 0)
      return -1;
    size += sub;
  }
  // BuildFromCode() steps over subtrees by NoOfCodes, so the stored value must match the counted
  // size. An all-zero code fails here, as its size is 1.
  return size == code.NoOfCodes ? size : -1;
}

}  // namespace

bool ValidateArrangeCodes(const TArrangeCodeArray& codes)
{
  return ValidSubtree(codes, 0) > 0;
}

