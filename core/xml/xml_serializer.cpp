/*
 * Stores C++ values in a tree of XML nodes and reads them back, guided by type descriptions and by
 * attributes that give each member its path, format and options. Writing runs from XMLOutRef
 * through WriteValue, which sends objects to WriteObject and lists to WriteItems and turns simple
 * values into text. Reading mirrors this from XMLInRef through ReadValue down to TextToValue. Both
 * directions parse paths, walk base classes and choose item names with the same helpers, so a
 * change on one side usually needs its counterpart on the other. Errors inside an object's members
 * are collected in Messages, while errors outside any member reach the caller as exceptions.
 */
#include "core/xml/xml_serializer.h"

#include "core/date_time.h"
#include "core/text/gen_utils.h"
#include "core/text/text_lines.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// A node that a value writes into, made on first use: a value that writes
// nothing leaves no element behind.
struct TXMLSerializer::TSlot {
  explicit TSlot(std::function<TXMLNode*()> make) : Make(std::move(make)) {}
  TXMLNode* Get()
  {
    // The node is kept after the first call, so all writes through one slot land in the same
    // element.
    if (!Node)
      Node = Make();
    return Node;
  }
  std::function<TXMLNode*()> Make;
  TXMLNode* Node = nullptr;
};

namespace {

QString Quoted(const QString& text)
{
  return u'"' + text + u'"';
}

EXMLError InvalidName(const QString& name)
{
  return EXMLError(QStringLiteral("Invalid XML node name \"%1\".").arg(name));
}

// A storage path: elements below the current node, and the attribute of the
// last one when the path ends in "@name".
struct TXMLPath {
  // Empty when the path stays at the current node, as for ".", "" or "@id".
  QStringList Elements;
  QString Attribute;
};

// Splits "A/B/@c" into the elements A and B and the attribute c. Empty parts and "." are passed
// over, so "/A" and "./A" both mean "A".
TXMLPath ParsePath(const QString& name)
{
  TXMLPath path;
  if (name.isEmpty() || name == u'.')
    return path;
  const QStringList parts = name.split(u'/');
  // A trailing slash has to be caught here, because the loop below passes over empty parts and
  // would take "A/" for "A".
  if (parts.last().isEmpty())
    throw InvalidName(name);
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    if (part.isEmpty() || part == u'.')
      continue;
    if (part.startsWith(u'@')) {
      // An attribute has no children, so "@name" is accepted as the last part only.
      if (i != parts.size() - 1 || !IsValidXMLName(part.mid(1)))
        throw InvalidName(name);
      path.Attribute = part.mid(1);
    } else if (!IsValidXMLName(part)) {
      throw InvalidName(name);
    } else {
      path.Elements.append(part);
    }
  }
  return path;
}

// Reading counterpart of EnsureElement: it creates nothing and gives null at the first missing
// step. A null parent is accepted, and an empty list gives back the parent itself.
TXMLNode* FindElement(TXMLNode* parent, const QStringList& elements)
{
  for (const QString& name : elements) {
    if (!parent)
      return nullptr;
    parent = parent->FindChild(name);
  }
  return parent;
}

// Existing elements are reused, so members stored under "A/x" and "A/y" share one A. The parent
// must not be null.
TXMLNode* EnsureElement(TXMLNode* parent, const QStringList& elements)
{
  for (const QString& name : elements) {
    TXMLNode* child = parent->FindChild(name);
    parent = child ? child : parent->AddChild(name);
  }
  return parent;
}

// True when an item is found by a name of its own, either from a list of names or from one pattern
// such as "Item%d"; false when the items all repeat one plain name or no name is given.
bool IndividualNames(const QStringList& names)
{
  return names.size() > 1 || (names.size() == 1 && names.front().contains(QStringLiteral("%d")));
}

// Numbering starts at 0, so "Item%d" gives "Item0" for the first item. With several names the
// index must be below their count.
QString ItemName(const QStringList& names, int index)
{
  QString name = names.size() > 1 ? names.at(index) : names.front();
  name.replace(QStringLiteral("%d"), QString::number(index));
  return name;
}

// Child elements by name ignoring case, the first of each name.
QHash<QString, TXMLNode*> ChildrenByName(const TXMLNode& element)
{
  QHash<QString, TXMLNode*> children;
  for (TXMLNode* child : element.ChildElements()) {
    // The keys are in lower case, so a lookup has to lower its name too.
    const QString key = child->Name().toLower();
    if (!children.contains(key))
      children.insert(key, child);
  }
  return children;
}

// Follows pointers to the value and a class to its actual class; false for
// a pointer that points nowhere.
bool Resolve(const TXMLTypeInfo*& type, void*& value)
{
  // A loop, since a pointer may lead to another pointer. Type and value move on together; when
  // this gives false the value is null and must not be used.
  while (type->Kind == TXMLTypeKind::Pointer) {
    value = type->Deref(value);
    if (!value)
      return false;
    type = &type->Element();
  }
  // The actual class is asked for only after the pointers are followed, when an object is at hand.
  // If none is reported, the declared type stays.
  if (type->Kind == TXMLTypeKind::Class && type->Actual) {
    const TXMLObjectRef actual = type->Actual(value);
    if (actual.Type) {
      type = actual.Type;
      value = actual.Object;
    }
  }
  return true;
}

// Works on the type alone, unlike Resolve, so it can name the items of a list that has no object
// to look at. It therefore ends at the declared class, not the actual one.
const TXMLTypeInfo& Unpointed(const TXMLTypeInfo& type)
{
  const TXMLTypeInfo* t = &type;
  while (t->Kind == TXMLTypeKind::Pointer)
    t = &t->Element();
  return *t;
}

// The class and its bases, each with the object's address as that class,
// the base first.
std::vector<TXMLObjectRef> Chain(const TXMLTypeInfo& type, void* value)
{
  // Collected from the class up to its root and then reversed. ToBase is applied at each step
  // because a base part may lie at another address than the whole object.
  std::vector<TXMLObjectRef> chain{{&type, value}};
  while (chain.back().Type->Base) {
    const TXMLTypeInfo& t = *chain.back().Type;
    chain.push_back({&t.Base(), t.ToBase(chain.back().Object)});
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// The search goes from the base down, so the class nearest the root that offers the interface
// supplies it.
IXMLPersistNotify* FindNotify(const TXMLTypeInfo& type, void* value)
{
  for (const TXMLObjectRef& link : Chain(type, value))
    if (link.Type->AsNotify)
      return link.Type->AsNotify(link.Object);
  return nullptr;
}

IXMLListHandler* FindListHandler(const TXMLTypeInfo& type, void* value)
{
  // Other kinds are turned away before Chain, which is meant for classes and their bases.
  if (!type.IsObject())
    return nullptr;
  for (const TXMLObjectRef& link : Chain(type, value))
    if (link.Type->AsListHandler)
      return link.Type->AsListHandler(link.Object);
  return nullptr;
}

// The two excluded formats put the whole list into one text; with the others each line becomes an
// element of its own.
bool IsItemStringList(const TXMLTypeInfo& type, const TXMLPersistAttribute& attr)
{
  return type.Kind == TXMLTypeKind::StringList && attr.Format != xfStringsText &&
         attr.Format != xfStringsComma;
}

// Written as child elements rather than as one text.
bool IsStructured(const TXMLTypeInfo& type, const TXMLPersistAttribute& attr)
{
  // An array without a list setting is written as one comma-separated text by ValueToText.
  if (type.Kind == TXMLTypeKind::Array)
    return attr.List != xlNone;
  return type.IsObject() || attr.List != xlNone || IsItemStringList(type, attr);
}

std::uint64_t UnsignedMax(int bits)
{
  // Shifting a 64-bit value by 64 is undefined, so the full width is handled apart. For 8 bits the
  // result is 256 - 1 = 255.
  return bits >= 64 ? std::numeric_limits<std::uint64_t>::max()
                    : (std::uint64_t{1} << bits) - 1;
}

std::int64_t SignExtend(std::uint64_t value, int bits)
{
  if (bits >= 64)
    return static_cast<std::int64_t>(value);
  // Flipping the sign bit and then subtracting it spreads the sign upwards. With 8 bits, 0xFF
  // becomes 0x7F, and 0x7F - 0x80 is -1; 0x7F becomes 0xFF, and 0xFF - 0x80 is 127 again. The
  // width must be at least 1.
  const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
  value &= UnsignedMax(bits);
  return static_cast<std::int64_t>((value ^ sign) - sign);
}

// --- text forms -----------------------------------------------------------

QString OrdinalName(const TXMLTypeInfo& type, std::int64_t ordinal)
{
  // Names given for XML take precedence over the plain value names. An ordinal without a name is
  // written as its number, which keeps the value visible in the text.
  const QStringList& names = type.XMLNames.isEmpty() ? type.ValueNames : type.XMLNames;
  if (ordinal >= 0 && ordinal < names.size())
    return names.at(ordinal);
  return QString::number(ordinal);
}

// Uses the same table as OrdinalName, so a written name is found again. Case is ignored, the first
// match wins, and -1 means there is none.
int OrdinalOfName(const TXMLTypeInfo& type, QStringView name)
{
  const QStringList& names = type.XMLNames.isEmpty() ? type.ValueNames : type.XMLNames;
  for (qsizetype i = 0; i < names.size(); ++i)
    if (name.compare(names.at(i), Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

QString IntegerText(const TXMLTypeInfo& type, std::uint64_t bits, TXMLPersistFormat format)
{
  // The hexadecimal form shows the bit pattern cut to the type's width, with no sign: -1 in a
  // 32-bit type gives 0xFFFFFFFF, which FitInteger turns back into -1.
  if (format == xfHex)
    return QStringLiteral("0x") + QString::number(bits & UnsignedMax(type.Bits), 16).toUpper();
  if (format == xfVersion)
    return XMLVersionText(static_cast<std::uint16_t>(bits & 0xFFFF));
  if (type.Unsigned)
    return QString::number(bits & UnsignedMax(type.Bits));
  return QString::number(SignExtend(bits, type.Bits));
}

QString NonFiniteText(long double value)
{
  // NaN must be tested first: comparing it with 0 is false, so it would come out as "INF".
  if (std::isnan(value))
    return QStringLiteral("NAN");
  return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// General text with `digits` significant digits: "1.5", "1E20", "2E-7".
QString GeneralFloatText(long double value, int digits)
{
  if (!std::isfinite(value))
    return NonFiniteText(value);
  char text[80];
  std::snprintf(text, sizeof text, "%.*LG", std::clamp(digits, 1, 21), value);
  QString result = QString::fromLatin1(text);
  // C writes the exponent with a sign and at least two digits. The plus sign and leading zeros go,
  // so "1E+20" becomes "1E20" and "2E-07" becomes "2E-7".
  const qsizetype e = result.indexOf(u'E');
  if (e >= 0) {
    QString exponent = result.mid(e + 1);
    const bool negative = exponent.startsWith(u'-');
    if (exponent.startsWith(u'+') || negative)
      exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(u'0'))
      exponent.remove(0, 1);
    result = result.left(e + 1) + (negative ? QStringLiteral("-") : QString()) + exponent;
  }
  return result;
}

QString FloatText(long double value, int precision, const TXMLPersistAttribute& attr)
{
  // The attribute can lower the number of digits but not raise it above what the type holds.
  const int digits = std::clamp(std::min(precision, attr.Digits), 0, 18);
  if (!std::isfinite(value))
    return NonFiniteText(value);
  switch (attr.Format) {
  case xfFloatFixed: {
    // Rounded to the type's significant digits first, then written with the
    // decimals asked for; a value too large for that reads better as
    // general text.
    char text[80];
    // One digit before the point plus precision - 1 after it makes exactly the type's significant
    // digits.
    std::snprintf(text, sizeof text, "%.*Le", precision - 1, value);
    const char* e = std::strchr(text, 'e');
    // The exponent is taken after rounding, which may have raised it. With precision 7, 9999999.9
    // becomes 1.000000e+07; 7 >= 7 sends it to the general form, giving "1E7".
    if (e && std::atoi(e + 1) >= precision)
      return GeneralFloatText(value, precision);
    // Reading the rounded text back drops the digits beyond the type's precision, so a float
    // holding 0.1 is not written with the noise of its binary form when many decimals are asked
    // for.
    const long double rounded = std::strtold(text, nullptr);
    char fixed[512];
    std::snprintf(fixed, sizeof fixed, "%.*Lf", digits, rounded);
    return QString::fromLatin1(fixed);
  }
  case xfFloatExp:
    return GeneralFloatText(value, digits);
  default:
    return FloatToStrRounded(value, precision, digits, QLocale::c());
  }
}

// Written in UTC down to the millisecond, with a Z so that DateTimeFromText reads it as UTC.
QString DateTimeText(TDateTime value)
{
  const QDateTime utc = datetime::ToQDateTime(value, Qt::UTC);
  return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

TDateTime DateTimeFromText(const QString& text)
{
  QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
  // Text that is no date gives 0, the same value ValueToText writes as no text at all.
  if (!parsed.isValid())
    return 0;
  // A text without an offset is taken as written, like the Z form.
  if (parsed.timeSpec() == Qt::LocalTime)
    parsed = QDateTime(parsed.date(), parsed.time(), Qt::UTC);
  // A text with an offset is converted, so 12:00+02:00 is taken as 10:00 UTC.
  return datetime::FromQDateTime(parsed.toUTC());
}

// Quotes are put round an item that ParseCommaText could otherwise misread, and quotes inside it
// are doubled: a"b becomes "a""b". An empty item is written as "", which keeps a list of one empty
// line apart from an empty list.
QString CommaText(const QStringList& items)
{
  QStringList parts;
  for (const QString& item : items) {
    // The test for an empty item must come first, since front() and back() need at least one
    // character.
    const bool quote = item.isEmpty() || item.contains(u',') || item.contains(u'"') ||
                       item.front().isSpace() || item.back().isSpace();
    if (quote)
      parts.append(u'"' + QString(item).replace(u'"', QStringLiteral("\"\"")) + u'"');
    else
      parts.append(item);
  }
  return parts.join(u',');
}

// Undoes CommaText. Empty text means no items, while "a,,b" gives three and "a," gives two, the
// last one empty.
QStringList ParseCommaText(QStringView text)
{
  QStringList items;
  if (text.isEmpty())
    return items;
  qsizetype i = 0;
  for (;;) {
    QString item;
    // The index may stand at the end of the text here, after a trailing comma, so it is checked
    // before the character is read.
    if (i < text.size() && text[i] == u'"') {
      ++i;
      while (i < text.size()) {
        // A doubled quote stands for one quote and goes on; a single one ends the item. If the
        // closing quote is missing, the item runs to the end of the text.
        if (text[i] == u'"') {
          if (i + 1 < text.size() && text[i + 1] == u'"') {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      // Anything between the closing quote and the next comma is dropped.
      while (i < text.size() && text[i] != u',')
        ++i;
    } else {
      const qsizetype comma = text.indexOf(u',', i);
      const qsizetype end = comma < 0 ? text.size() : comma;
      item = text.mid(i, end - i).toString();
      i = end;
    }
    items.append(item);
    // The end is tested before stepping over the comma, so that a trailing comma still leads to
    // one more round and yields its empty item.
    if (i >= text.size())
      break;
    ++i;  // the comma
  }
  return items;
}

// An empty result tells WriteValue to store nothing, and ReadValue treats a missing place as empty
// text. This is how xoSkip0 works: the zero is left out and comes back as zero.
QString ValueToText(const TXMLTypeInfo& type, const void* value, const TXMLPersistAttribute& attr)
{
  const bool skip0 = attr.Opt.Contains(xoSkip0);
  switch (type.Kind) {
  case TXMLTypeKind::Integer: {
    const std::uint64_t bits = type.GetOrdinal(value);
    if (skip0 && (bits & UnsignedMax(type.Bits)) == 0)
      return {};
    return IntegerText(type, bits, attr.Format);
  }
  case TXMLTypeKind::Boolean: {
    const bool on = type.GetOrdinal(value) != 0;
    if (skip0 && !on)
      return {};
    return on ? QStringLiteral("True") : QStringLiteral("False");
  }
  case TXMLTypeKind::Enumeration: {
    // Sign extension lets a negative enumeration value be written as such, for example as -1 and
    // not as 255 for an 8-bit type.
    const std::int64_t ordinal = SignExtend(type.GetOrdinal(value), type.Bits);
    if (skip0 && ordinal == 0)
      return {};
    return attr.Format == xfEnumName ? OrdinalName(type, ordinal) : QString::number(ordinal);
  }
  case TXMLTypeKind::Set: {
    const std::uint64_t bits = type.GetOrdinal(value);
    if (skip0 && bits == 0)
      return {};
    if (attr.Format != xfEnumName)
      return QString::number(bits);
    const TXMLTypeInfo& element = type.Element();
    // Bit i stands for the element with ordinal i, so bits 0 and 2 give the first and third names.
    // A set with no bits is written as "[]" unless xoSkip0 left it out above.
    QStringList names;
    for (int i = 0; i < 64; ++i)
      if (bits & (std::uint64_t{1} << i))
        names.append(OrdinalName(element, i));
    return u'[' + names.join(u',') + u']';
  }
  case TXMLTypeKind::Float: {
    const long double number = type.GetFloat(value);
    // A zero date is left out whether or not xoSkip0 is set.
    if (attr.Format == xfDateTime)
      return number == 0 ? QString() : DateTimeText(static_cast<TDateTime>(number));
    if (skip0 && number == 0)
      return {};
    return FloatText(number, type.Precision, attr);
  }
  case TXMLTypeKind::String:
    return *static_cast<const QString*>(value);
  case TXMLTypeKind::StringList: {
    const QStringList& lines = *static_cast<const QStringList*>(value);
    if (lines.isEmpty())
      return {};
    // In the other text form each line ends with a line feed, the last one too, so a list holding
    // one empty line still gives a text that is not empty.
    if (attr.Format == xfStringsComma)
      return CommaText(lines);
    return lines.join(u'\n') + u'\n';
  }
  case TXMLTypeKind::Array: {
    const TXMLTypeInfo& element = type.Element();
    if (element.Kind != TXMLTypeKind::Integer && element.Kind != TXMLTypeKind::Float)
      throw EXMLError(QStringLiteral("array of type \"%1\" not handled.").arg(element.Name));
    TXMLPersistAttribute elementAttr = attr;
    // Zeros inside an array have to be written, as the position carries the meaning: 1, 0, 3
    // becomes "1,0,3" and not "1,,3".
    elementAttr.Opt.Exclude(xoSkip0);
    QStringList parts;
    const int count = type.Count(value);
    for (int i = 0; i < count; ++i)
      parts.append(ValueToText(element, type.At(const_cast<void*>(value), i), elementAttr));
    return parts.join(u',');
  }
  default:
    return {};
  }
}

// The sign is kept apart from the magnitude so that the whole signed and unsigned 64-bit ranges
// fit before the target type is known. Hex is recorded because FitInteger reads such a number as a
// bit pattern.
struct TParsedInteger {
  bool Ok = false;
  bool Hex = false;
  bool Negative = false;
  std::uint64_t Magnitude = 0;
};

TParsedInteger ParseInteger(QStringView text, bool version)
{
  TParsedInteger parsed;
  text = text.trimmed();
  // In a version both halves are hexadecimal and at most FF: "1.2A" gives (0x01 << 8) | 0x2A =
  // 0x012A. A version text without a dot is read as an ordinary integer below.
  if (version && text.contains(u'.')) {
    const qsizetype dot = text.indexOf(u'.');
    bool okHigh = false;
    bool okLow = false;
    const uint high = text.left(dot).toUInt(&okHigh, 16);
    const uint low = text.mid(dot + 1).toUInt(&okLow, 16);
    if (okHigh && okLow && high <= 0xFF && low <= 0xFF) {
      parsed.Ok = true;
      parsed.Hex = true;
      parsed.Magnitude = (high << 8) | low;
    }
    return parsed;
  }
  if (text.startsWith(u'-') || text.startsWith(u'+')) {
    parsed.Negative = text.startsWith(u'-');
    text = text.mid(1);
  }
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    parsed.Hex = true;
    text = text.mid(2);
  } else if (text.startsWith(u'$')) {
    parsed.Hex = true;
    text = text.mid(1);
  }
  // The sign has been taken off already, so a second one, as in "--5" or "0x-1", is refused and
  // not left to the number parser.
  if (text.isEmpty() || text.startsWith(u'-') || text.startsWith(u'+'))
    return parsed;
  parsed.Magnitude = text.toULongLong(&parsed.Ok, parsed.Hex ? 16 : 10);
  return parsed;
}

// The bit pattern of a parsed number in an integer type; false when it lies
// outside the type's range (the truncated pattern is still given).
bool FitInteger(const TXMLTypeInfo& type, const TParsedInteger& number, std::uint64_t& bits)
{
  const std::uint64_t umax = UnsignedMax(type.Bits);
  // Inverting and adding 1 gives the two's complement pattern of a negative number; for magnitude
  // 1 all 64 bits are set.
  bits = number.Negative ? (~number.Magnitude + 1) : number.Magnitude;
  if (type.Unsigned)
    return (!number.Negative || number.Magnitude == 0) && number.Magnitude <= umax;
  if (number.Hex && !number.Negative) {
    // A hexadecimal text is the type's bit pattern: 0xFFFFFFFF is -1.
    if (number.Magnitude > umax)
      return false;
    bits = static_cast<std::uint64_t>(SignExtend(number.Magnitude, type.Bits));
    return true;
  }
  // The negative side reaches one further than the positive: with 8 bits the limit is 128, so -128
  // fits but 128 does not.
  const std::uint64_t limit = std::uint64_t{1} << (type.Bits - 1);
  return number.Negative ? number.Magnitude <= limit : number.Magnitude < limit;
}

}  // namespace

// --- writing --------------------------------------------------------------

bool TXMLSerializer::IsSkipped(const void* address, const TXMLTypeInfo& type) const
{
  // The type is compared as well because an object and its first member can share one address. An
  // entry without a type matches whatever lies there. Type descriptions are compared by address,
  // not by content.
  for (const TSkipEntry& entry : FSkip)
    if (entry.Address == address && (!entry.Type || &entry.Type() == &type))
      return true;
  return false;
}

void TXMLSerializer::Skip(const void* AMember, TXMLTypeRef AType)
{
  // WriteValue consults this list; ReadValue does not, so a skipped member is still read.
  FSkip.push_back({AMember, AType});
}

void TXMLSerializer::Skip(std::initializer_list<const void*> AMembers, TXMLTypeRef AType)
{
  for (const void* member : AMembers)
    Skip(member, AType);
}

namespace {

// The descriptor of a top-level object, its name replaced by the path.
TXMLPersistAttribute TopDescriptor(const TXMLTypeInfo& type, void* value, const QString& path)
{
  // Resolve changes its arguments, so it works on copies. The format and options of the type's own
  // descriptor are kept; a null pointer or a type without a descriptor gets the defaults.
  const TXMLTypeInfo* t = &type;
  void* v = value;
  TXMLPersistAttribute attr;
  if (Resolve(t, v))
    if (const TXMLPersistAttribute* own = t->FindDescriptor())
      attr = *own;
  attr.Name = path;
  return attr;
}

// Sets a flag for the length of a scope. The old value is put back, even when an exception leaves
// the scope, so a call nested in another one does not disturb the state of the outer one.
class TFlagGuard {
public:
  explicit TFlagGuard(bool& flag, bool value) : FFlag(flag), FOld(flag) { flag = value; }
  ~TFlagGuard() { FFlag = FOld; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
  bool& FFlag;
  bool FOld;
};

}  // namespace

void TXMLSerializer::XMLOutRef(TXMLObjectRef AObject, TXMLNode* ANode, const QString& APath)
{
  if (!AObject.Object || !ANode)
    return;
  const TFlagGuard writing(FWriting, true);
  // The top slot hands out the caller's node, so the slots below it have somewhere to attach.
  // Without a path, WriteValue looks up the descriptor itself, after following pointers.
  TSlot top([ANode] { return ANode; });
  if (APath.isEmpty()) {
    WriteValue(*AObject.Type, AObject.Object, nullptr, top, QString());
    return;
  }
  const TXMLPersistAttribute attr = TopDescriptor(*AObject.Type, AObject.Object, APath);
  WriteValue(*AObject.Type, AObject.Object, &attr, top, APath);
}

// Gives false when the value was left out on purpose: skipped, not to be stored, a null pointer,
// or refused by its notify handler. It gives true even if the text was empty and nothing was
// stored; WriteItems relies on this difference.
bool TXMLSerializer::WriteValue(const TXMLTypeInfo& type, void* value,
                                const TXMLPersistAttribute* attr, TSlot& parent,
                                const QString& memberName)
{
  // This looks at the address before pointers are followed, and the later test at the address
  // after, so a pointer member can be skipped either by its own address or by that of its object.
  if (IsSkipped(value, type))
    return false;
  const TXMLTypeInfo* t = &type;
  void* v = value;
  if (!Resolve(t, v))
    return false;
  // The descriptor of the member wins over the one the type brings along.
  const TXMLPersistAttribute* d = attr ? attr : t->FindDescriptor();
  if (!d)
    throw EXMLError(QStringLiteral("No node specified for ") + Quoted(t->Name));
  if (d->Opt.Contains(xoDontStore) || (v != value && IsSkipped(v, *t)))
    return false;
  const TXMLPath path = ParsePath(d->Name);

  if (IsStructured(*t, *d)) {
    if (!path.Attribute.isEmpty())
      throw InvalidName(d->Name);
    // Asking this slot for its node asks the parent slot in turn, so the elements above appear
    // together with the first thing written below them. An object that stores nothing leaves none.
    // The slot refers to local variables and must not outlive this call.
    TSlot self([&parent, &path] { return EnsureElement(parent.Get(), path.Elements); });
    if (t->Kind == TXMLTypeKind::StringList) {
      const QStringList& lines = *static_cast<const QStringList*>(v);
      for (const QString& line : lines) {
        TXMLNode* item = self.Get()->AddChild(QStringLiteral("Item"));
        if (d->Format == xfStringsNamedItems) {
          // The split is at the first equals sign: "a=b=c" gives the name "a" and the value "b=c".
          const qsizetype equals = line.indexOf(u'=');
          item->SetAttribute(QStringLiteral("Name"), equals < 0 ? line : line.left(equals));
          item->SetAttribute(QStringLiteral("Value"), equals < 0 ? QString() : line.mid(equals + 1));
        } else {
          item->SetAttribute(QStringLiteral("Value"), line);
        }
      }
      return true;
    }
    if (t->Kind == TXMLTypeKind::Array) {
      WriteItems(
          t->Count(v), [t, v](int i) { return TXMLObjectRef{&t->Element(), t->At(v, i)}; },
          t->Element(), *d, self, memberName);
      return true;
    }
    bool skipped = false;
    WriteObject(*t, v, *d, self, memberName, skipped);
    return !skipped;
  }

  if (t->Kind == TXMLTypeKind::String && d->Format == xfXMLText) {
    const QString& fragment = *static_cast<const QString*>(v);
    if (fragment.isEmpty())
      return true;
    if (!path.Attribute.isEmpty())
      throw InvalidName(d->Name);
    // Parsed before the element is touched, so a fragment that fails to parse neither creates an
    // element nor clears an existing one.
    std::vector<std::unique_ptr<TXMLNode>> nodes = ParseXMLFragment(fragment);
    TXMLNode* element = EnsureElement(parent.Get(), path.Elements);
    // The fragment replaces earlier content; without this, writing twice would append to it.
    element->ClearChildren();
    for (auto& node : nodes)
      element->AppendNode(std::move(node));
    return true;
  }

  const QString text = ValueToText(*t, v, *d);
  if (text.isEmpty())
    return true;
  TXMLNode* element = EnsureElement(parent.Get(), path.Elements);
  if (path.Attribute.isEmpty())
    element->SetText(text);
  else
    element->SetAttribute(path.Attribute, text);
  return true;
}

// Calls the notify handler first, which may refuse the object, then writes either list items or
// members, and calls the handler again at the end. A list handler takes the place of the members,
// which are then not written.
void TXMLSerializer::WriteObject(const TXMLTypeInfo& type, void* value,
                                 const TXMLPersistAttribute& attr, TSlot& self,
                                 const QString& memberName, bool& skipped)
{
  IXMLPersistNotify* notify = FindNotify(type, value);
  // The handler gets a function and not a node, so the element comes into being only if the
  // handler asks for it.
  const TXMLNodeAccess access = [&self] { return self.Get(); };
  if (notify) {
    bool goOn = true;
    notify->XMLLoadNotify(*this, access, goOn, xsBeforeWrite);
    if (!goOn) {
      skipped = true;
      return;
    }
  }
  if (IXMLListHandler* list = FindListHandler(type, value)) {
    WriteItems(
        list->XMLListCount(), [list](int i) { return list->XMLListItem(i); },
        list->XMLListItemClass()(), attr, self, memberName);
  } else if (attr.List != xlNone) {
    // The attribute asks for a list, but no class in the chain can supply the items.
    throw EXMLError(QStringLiteral("Class %1 does not support persistence.").arg(type.Name));
  } else {
    WriteMembers(type, value, self);
  }
  if (notify) {
    bool goOn = true;
    notify->XMLLoadNotify(*this, access, goOn, xsAfterWrite);
  }
}

// Fields of all classes go first, then the properties, each time from the base class to the
// derived one. ReadMembers keeps the same order.
void TXMLSerializer::WriteMembers(const TXMLTypeInfo& type, void* value, TSlot& self)
{
  const std::vector<TXMLObjectRef> chain = Chain(type, value);
  for (const bool properties : {false, true}) {
    for (const TXMLObjectRef& link : chain) {
      for (const TXMLMember& m : properties ? link.Type->Properties : link.Type->Fields) {
        try {
          if (!m.IsProperty) {
            WriteValue(m.Type(), m.Address(link.Object), &m.Attr, self, m.Name);
          } else {
            m.Get(link.Object, [&](const void* current) {
              WriteValue(m.Type(), const_cast<void*>(current), &m.Attr, self, m.Name);
            });
          }
        } catch (const std::exception& e) {
          Messages.append(QStringLiteral("Error in %1.%2: %3")
                              .arg(type.Name, m.Name, QString::fromUtf8(e.what())));
          // An error ends this object only: its remaining members are dropped, but the objects
          // around it carry on, since the exception goes no further.
          return;
        }
      }
    }
  }
}

void TXMLSerializer::WriteItems(int count, const std::function<TXMLObjectRef(int)>& item,
                                const TXMLTypeInfo& itemType, const TXMLPersistAttribute& attr,
                                TSlot& self, const QString& memberName)
{
  // Leaves before the slot is used, so an empty list makes no element.
  if (count <= 0)
    return;
  QStringList names = attr.ElementNames();
  if (names.isEmpty()) {
    // Without names in the attribute the items take the name of their type, seen through pointers.
    const TXMLTypeInfo& target = Unpointed(itemType);
    const TXMLPersistAttribute* own = target.FindDescriptor();
    if (!own || own->Name.isEmpty())
      throw EXMLError(QStringLiteral("No storage name specified for ") + Quoted(target.Name));
    names = {own->Name};
  }
  // A single name serves any number of items, whereas a list of names needs one for each item.
  if (names.size() > 1 && names.size() < count)
    throw EXMLError(QStringLiteral("Not enough storage names in %1").arg(attr.Name));
  // The path "." makes an item write into the element made for it. The two options are removed
  // because they concern the list as a whole; on an item they would drop a zero or the item itself
  // and so change the count.
  TXMLPersistAttribute itemAttr(QStringLiteral("."), attr.Format, attr.Digits,
                                attr.Opt - TXMLPersistOptions{xoSkip0, xoDontStore});
  for (int i = 0; i < count; ++i) {
    const QString name = ItemName(names, i);
    if (!IsValidXMLName(name))
      throw InvalidName(name);
    const TXMLObjectRef ref = item(i);
    // Every item gets its element, even one that writes nothing, so that
    // reading gives back as many items.
    TSlot itemSlot([&self, &name] { return self.Get()->AddChild(name); });
    if (ref.Object && WriteValue(*ref.Type, ref.Object, &itemAttr, itemSlot, memberName))
      itemSlot.Get();
  }
}

// --- reading --------------------------------------------------------------

void TXMLSerializer::XMLInRef(TXMLObjectRef AObject, TXMLNode* ANode, const QString& APath)
{
  if (!AObject.Object)
    return;
  // The node may be null here; ReadValue then finds nothing and sets the defaults.
  const TFlagGuard writing(FWriting, false);
  if (APath.isEmpty()) {
    ReadValue(*AObject.Type, AObject.Object, nullptr, ANode, QString());
    return;
  }
  const TXMLPersistAttribute attr = TopDescriptor(*AObject.Type, AObject.Object, APath);
  ReadValue(*AObject.Type, AObject.Object, &attr, ANode, APath);
}

// Looks up the place the path names and converts what is there. If it is missing, the value is
// still reset to zero or empty, unless xoRestoreExistingOnly asks to keep it. A null pointer is
// left alone: no object is created for it.
void TXMLSerializer::ReadValue(const TXMLTypeInfo& type, void* value,
                               const TXMLPersistAttribute* attr, TXMLNode* parent,
                               const QString& memberName)
{
  const TXMLTypeInfo* t = &type;
  void* v = value;
  if (!Resolve(t, v))
    return;
  const TXMLPersistAttribute* d = attr ? attr : t->FindDescriptor();
  if (!d)
    throw EXMLError(QStringLiteral("No node specified for ") + Quoted(t->Name));
  if (d->Opt.Contains(xoDontRestore))
    return;
  const TXMLPath path = ParsePath(d->Name);
  TXMLNode* element = FindElement(parent, path.Elements);
  const QString* attribute =
      element && !path.Attribute.isEmpty() ? element->FindAttribute(path.Attribute) : nullptr;
  // A path with an attribute counts as present only if the attribute itself is there, not just its
  // element.
  const bool exists = path.Attribute.isEmpty() ? element != nullptr : attribute != nullptr;
  if (!exists && d->Opt.Contains(xoRestoreExistingOnly))
    return;

  // The element may still be null in this branch. Lists are then emptied, and objects pass the
  // null on so that their fields are reset.
  if (IsStructured(*t, *d)) {
    if (!path.Attribute.isEmpty())
      throw InvalidName(d->Name);
    if (t->Kind == TXMLTypeKind::StringList) {
      QStringList& lines = *static_cast<QStringList*>(v);
      lines.clear();
      if (!element)
        return;
      for (const TXMLNode* child : element->ChildElements()) {
        // The line may also stand as the child's own text, so a child without the Value attribute
        // is read too. The child's name is not checked.
        const QString* text = child->FindAttribute(QStringLiteral("Value"));
        const QString line = text ? *text : child->Text();
        if (d->Format == xfStringsNamedItems) {
          const QString* name = child->FindAttribute(QStringLiteral("Name"));
          lines.append((name ? *name : child->Name()) + u'=' + line);
        } else {
          lines.append(line);
        }
      }
    } else if (t->Kind == TXMLTypeKind::Array) {
      ReadArray(*t, v, *d, element, memberName);
    } else {
      ReadObject(*t, v, *d, element, memberName);
    }
    return;
  }

  // Stays empty when nothing was found, which TextToValue turns into the default.
  QString text;
  if (exists) {
    if (attribute)
      text = *attribute;
    else if (t->Kind == TXMLTypeKind::String && d->Format == xfXMLText)
      text = element->InnerXML();
    else
      text = element->Text();
  }
  TextToValue(*t, v, text, *d, memberName);
}

// Mirrors WriteObject. The element can be null, and a notify handler then gets null from the
// access function. If the handler refuses before reading, the object keeps its present state and
// the closing call is not made.
void TXMLSerializer::ReadObject(const TXMLTypeInfo& type, void* value,
                                const TXMLPersistAttribute& attr, TXMLNode* self,
                                const QString& memberName)
{
  IXMLPersistNotify* notify = FindNotify(type, value);
  const TXMLNodeAccess access = [self] { return self; };
  if (notify) {
    bool goOn = true;
    notify->XMLLoadNotify(*this, access, goOn, xsBeforeRead);
    if (!goOn)
      return;
  }
  if (IXMLListHandler* list = FindListHandler(type, value))
    ReadList(*list, attr, self, memberName);
  else if (attr.List != xlNone)
    throw EXMLError(QStringLiteral("Class %1 does not support persistence.").arg(type.Name));
  else
    ReadMembers(type, value, self);
  if (notify) {
    bool goOn = true;
    notify->XMLLoadNotify(*this, access, goOn, xsAfterRead);
  }
}

namespace {

bool NodeExists(TXMLNode* parent, const TXMLPersistAttribute& attr)
{
  const TXMLPath path = ParsePath(attr.Name);
  TXMLNode* element = FindElement(parent, path.Elements);
  return element && (path.Attribute.isEmpty() || element->HasAttribute(path.Attribute));
}

}  // namespace

void TXMLSerializer::ReadMembers(const TXMLTypeInfo& type, void* value, TXMLNode* self)
{
  const std::vector<TXMLObjectRef> chain = Chain(type, value);
  for (const bool properties : {false, true}) {
    for (const TXMLObjectRef& link : chain) {
      for (const TXMLMember& m : properties ? link.Type->Properties : link.Type->Fields) {
        try {
          if (!m.IsProperty) {
            // A field is read even when its node is missing, so that it falls back to its default.
            // A property is updated only if its node exists, which keeps its setter from being
            // called for absent data.
            ReadValue(m.Type(), m.Address(link.Object), &m.Attr, self, m.Name);
          } else if (m.Update && !m.Attr.Opt.Contains(xoDontRestore) && NodeExists(self, m.Attr)) {
            m.Update(link.Object,
                     [&](void* current) { ReadValue(m.Type(), current, &m.Attr, self, m.Name); });
          }
        } catch (const std::exception& e) {
          Messages.append(QStringLiteral("Error in %1.%2: %3")
                              .arg(type.Name, m.Name, QString::fromUtf8(e.what())));
          // As in writing, the rest of this object is given up, while the members read so far keep
          // their new values.
          return;
        }
      }
    }
  }
}

void TXMLSerializer::ReadList(IXMLListHandler& list, const TXMLPersistAttribute& attr,
                              TXMLNode* self, const QString& memberName)
{
  // Cleared before the element is checked, so a missing element gives an empty list and old items
  // do not mix with the new ones.
  list.XMLListClear();
  if (!self)
    return;
  QStringList names = attr.ElementNames();
  // Writing insists on a name, but reading does without: if none is known, every child element
  // counts as an item.
  if (names.isEmpty()) {
    const TXMLPersistAttribute* own = Unpointed(list.XMLListItemClass()()).FindDescriptor();
    if (own && !own->Name.isEmpty())
      names = {own->Name};
  }
  // These options have already been applied to the list as a whole by ReadValue, so they are not
  // passed on to the items.
  const TXMLPersistAttribute itemAttr(
      QStringLiteral("."), attr.Format, attr.Digits,
      attr.Opt - TXMLPersistOptions{xoDontRestore, xoRestoreExistingOnly});
  auto readItem = [&](TXMLNode* child) {
    // The handler sees the node before it creates the item, so it can choose the class from it. An
    // item without an object is not read.
    const TXMLObjectRef item = list.XMLListAdd(child, *this);
    if (item.Object)
      ReadValue(*item.Type, item.Object, &itemAttr, child, memberName);
  };
  if (IndividualNames(names)) {
    const QHash<QString, TXMLNode*> children = ChildrenByName(*self);
    // A single pattern has no end of its own, so the first gap stops it: with Item0, Item1 and
    // Item3 present, two items are read.
    for (int i = 0; names.size() == 1 || i < names.size(); ++i) {
      TXMLNode* child = children.value(ItemName(names, i).toLower());
      if (!child)
        break;
      readItem(child);
    }
    return;
  }
  for (TXMLNode* child : self->ChildElements())
    if (names.isEmpty() || child->Name().compare(names.front(), Qt::CaseInsensitive) == 0)
      readItem(child);
}

void TXMLSerializer::ReadArray(const TXMLTypeInfo& type, void* value,
                               const TXMLPersistAttribute& attr, TXMLNode* self,
                               const QString& memberName)
{
  // A negative length marks an array that can be resized; otherwise the length is fixed.
  const bool fixed = type.FixedLength >= 0;
  QStringList names = attr.ElementNames();
  if (names.isEmpty()) {
    const TXMLPersistAttribute* own = Unpointed(type.Element()).FindDescriptor();
    if (own && !own->Name.isEmpty())
      names = {own->Name};
  }
  if (fixed && names.isEmpty())
    throw EXMLError(QStringLiteral("Array requires element names in %1").arg(attr.Name));

  // For a fixed array with individual names this may hold null entries: a missing element keeps
  // its place so that the later ones do not move up.
  std::vector<TXMLNode*> nodes;
  if (self) {
    if (IndividualNames(names)) {
      const QHash<QString, TXMLNode*> children = ChildrenByName(*self);
      const int limit = fixed ? type.FixedLength : std::numeric_limits<int>::max();
      for (int i = 0; i < limit && (names.size() == 1 || i < names.size()); ++i) {
        TXMLNode* child = children.value(ItemName(names, i).toLower());
        if (!child && !fixed)
          break;
        nodes.push_back(child);
      }
    } else {
      for (TXMLNode* child : self->ChildElements()) {
        // Children beyond the fixed length are ignored.
        if (fixed && static_cast<int>(nodes.size()) >= type.FixedLength)
          break;
        if (names.isEmpty() || child->Name().compare(names.front(), Qt::CaseInsensitive) == 0)
          nodes.push_back(child);
      }
    }
  }
  const int count = fixed ? type.FixedLength : static_cast<int>(nodes.size());
  // The size must be set before At is used below, and a missing element thereby empties the array.
  if (!fixed)
    type.Resize(value, count);
  const TXMLPersistAttribute itemAttr(
      QStringLiteral("."), attr.Format, attr.Digits,
      attr.Opt - TXMLPersistOptions{xoDontRestore, xoRestoreExistingOnly});
  for (int i = 0; i < count; ++i) {
    // Positions without a node are read with null, which resets them. If a fixed array of 4 finds
    // 2 nodes, its last two elements get their defaults.
    TXMLNode* child = i < static_cast<int>(nodes.size()) ? nodes[static_cast<std::size_t>(i)] : nullptr;
    ReadValue(type.Element(), type.At(value, i), &itemAttr, child, memberName);
  }
}

// Only records the problem; the caller chooses the replacement value and goes on.
void TXMLSerializer::Invalid(const QString& text, const QString& memberName)
{
  Messages.append(QStringLiteral("Invalid value \"%1\" for \"%2\".").arg(text, memberName));
}

// The counterpart of ValueToText. Empty text gives zero, false or an empty value, which is what a
// missing node relies on.
void TXMLSerializer::TextToValue(const TXMLTypeInfo& type, void* value, const QString& text,
                                 const TXMLPersistAttribute& attr, const QString& memberName)
{
  switch (type.Kind) {
  case TXMLTypeKind::Integer: {
    const TParsedInteger number = ParseInteger(text, attr.Format == xfVersion);
    std::uint64_t bits = 0;
    // FitInteger has to run before the option is tested, as it fills in the bits. For an unsigned
    // 8-bit type, 300 is reported and becomes 0; with xoNoRangeCheck its bits are passed on. Text
    // that is no number gives 0 without a message.
    if (number.Ok && !FitInteger(type, number, bits) && !attr.Opt.Contains(xoNoRangeCheck)) {
      Invalid(text, memberName);
      bits = 0;
    }
    type.SetOrdinal(value, number.Ok ? bits : 0);
    return;
  }
  case TXMLTypeKind::Boolean:
  case TXMLTypeKind::Enumeration: {
    // A C++ enumeration (or bool) cannot hold a value outside its range, so
    // these are checked whatever the options say.
    const int count = static_cast<int>(type.ValueNames.size());
    if (text.isEmpty()) {
      type.SetOrdinal(value, 0);
      return;
    }
    int ordinal = -1;
    const TParsedInteger number = ParseInteger(text, false);
    // A number must lie below the count of names: with 3 names, 0 to 2 are accepted. Only text
    // that is not a number is looked up as a name.
    if (number.Ok) {
      if (!number.Negative && number.Magnitude < static_cast<std::uint64_t>(count))
        ordinal = static_cast<int>(number.Magnitude);
    } else {
      ordinal = OrdinalOfName(type, QStringView(text).trimmed());
    }
    if (ordinal < 0) {
      Invalid(text, memberName);
      ordinal = 0;
    }
    type.SetOrdinal(value, static_cast<std::uint64_t>(ordinal));
    return;
  }
  case TXMLTypeKind::Set: {
    const TXMLTypeInfo& element = type.Element();
    const int count = static_cast<int>(element.ValueNames.size());
    // One bit for each named element: 3 names give the mask 7, so the number 5 is accepted and 9
    // is reported because its bit 3 has no name.
    const std::uint64_t valid = UnsignedMax(count);
    std::uint64_t bits = 0;
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.startsWith(u'[')) {
      QStringView inner = trimmed.mid(1);
      // The closing bracket may be missing.
      if (inner.endsWith(u']'))
        inner.chop(1);
      for (const QStringView part : inner.split(u',')) {
        const QStringView name = part.trimmed();
        if (name.isEmpty())
          continue;
        const int ordinal = OrdinalOfName(element, name);
        // An unknown name is reported and left out; the other names still count.
        if (ordinal < 0)
          Invalid(name.toString(), memberName);
        else
          bits |= std::uint64_t{1} << ordinal;
      }
    } else if (!trimmed.isEmpty()) {
      const TParsedInteger number = ParseInteger(trimmed, false);
      if (number.Ok && !number.Negative && (number.Magnitude & ~valid) == 0) {
        bits = number.Magnitude;
      } else if (number.Ok) {
        Invalid(text, memberName);
      }
    }
    type.SetOrdinal(value, bits);
    return;
  }
  case TXMLTypeKind::Float: {
    if (attr.Format == xfDateTime) {
      type.SetFloat(value, DateTimeFromText(text));
      return;
    }
    bool ok = false;
    // The C locale fixes the decimal point, whatever the user's settings are. Text that cannot be
    // read gives 0.
    const double number = QLocale::c().toDouble(QStringView(text).trimmed(), &ok);
    type.SetFloat(value, ok ? number : 0.0);
    return;
  }
  case TXMLTypeKind::String:
    *static_cast<QString*>(value) = text;
    return;
  case TXMLTypeKind::StringList:
    *static_cast<QStringList*>(value) =
        attr.Format == xfStringsComma ? ParseCommaText(text) : SplitTextLines(text);
    return;
  case TXMLTypeKind::Array: {
    const TXMLTypeInfo& element = type.Element();
    if (element.Kind != TXMLTypeKind::Integer && element.Kind != TXMLTypeKind::Float)
      throw EXMLError(QStringLiteral("array of type \"%1\" not handled.").arg(element.Name));
    const QStringList parts = text.isEmpty() ? QStringList() : text.split(u',');
    // A fixed array keeps its length: "1,2" read into four integers gives 1, 2, 0, 0, because
    // missing parts are read as empty text, and surplus parts are ignored.
    const int count = type.FixedLength >= 0 ? type.FixedLength : static_cast<int>(parts.size());
    if (type.FixedLength < 0)
      type.Resize(value, count);
    for (int i = 0; i < count; ++i)
      TextToValue(element, type.At(value, i), i < parts.size() ? parts.at(i) : QString(), attr,
                  memberName);
    return;
  }
  default:
    return;
  }
}
