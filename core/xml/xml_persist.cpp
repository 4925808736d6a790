/*
 * Builds member descriptors and the type information for bool, strings and string lists that
 * XMLTypeOf selects at compile time. Each type function returns one static table, built on its
 * first call, so tables can refer to each other regardless of static initialisation order. Item
 * names and enumeration names both pass through SplitNames, so its trimming rules shape both.
 */
#include "core/xml/xml_persist.h"

#include <cstdio>

TXMLPersistAttribute::TXMLPersistAttribute(const QString& AName, TXMLPersistFormat AFormat,
                                           int ADigits, TXMLPersistOptions AOpt)
    : Name(AName), Format(AFormat), Digits(ADigits), Opt(AOpt)
{
}

TXMLPersistAttribute::TXMLPersistAttribute(const QString& AName, const QString& AElementNames)
    : Name(AName), FElementNames(xmltypes::SplitNames(AElementNames))
{
  // Tests the split result, not the argument: " , " yields no names and leaves the member xlNone.
  if (!FElementNames.isEmpty())
    List = xlList;
}

TXMLPersistAttribute::TXMLPersistAttribute(const QString& AName, const char* AElementNames)
    : TXMLPersistAttribute(AName, QString::fromUtf8(AElementNames))
{
}

TXMLPersistAttribute::TXMLPersistAttribute(const QString& AName, int ADigits)
    : Name(AName), Digits(ADigits)
{
}

TXMLPersistAttribute::TXMLPersistAttribute(const QString& AName, TXMLPersistOptions AOpt)
    : Name(AName), Opt(AOpt)
{
}

void TXMLPersistAttribute::Assign(const TXMLPersistAttribute& ASource)
{
  Name = ASource.Name;
  Format = ASource.Format;
  List = ASource.List;
  FElementNames = ASource.FElementNames;
}

XMLNamesAttribute::XMLNamesAttribute(QStringView ANames) : FNames(xmltypes::SplitNames(ANames))
{
}

QString XMLVersionText(std::uint16_t version)
{
  char text[16];
  // The precision pads each byte to two lower-case hex digits, so 0x0A1F gives "0a.1f": five
  // characters plus the terminator.
  std::snprintf(text, sizeof text, "%2.2x.%2.2x", static_cast<unsigned>(version >> 8),
                static_cast<unsigned>(version & 0xFF));
  return QString::fromLatin1(text);
}

const TXMLPersistAttribute* TXMLTypeInfo::FindDescriptor() const
{
  // Starts at this type itself, so its own descriptor wins over an inherited one; Base is a
  // function and is called to reach the next table.
  for (const TXMLTypeInfo* type = this; type; type = type->Base ? &type->Base() : nullptr)
    if (type->Descriptor)
      return &*type->Descriptor;
  return nullptr;
}

namespace xmltypes {

const TXMLTypeInfo& BooleanType()
{
  static const TXMLTypeInfo info = [] {
    TXMLTypeInfo i;
    i.Kind = TXMLTypeKind::Boolean;
    i.Name = QStringLiteral("Boolean");
    i.Bits = 8;
    i.Unsigned = true;
    i.ValueNames = {QStringLiteral("False"), QStringLiteral("True")};
    i.GetOrdinal = [](const void* p) -> std::uint64_t { return *static_cast<const bool*>(p) ? 1 : 0; };
    // Any non-zero pattern is stored as true, so reading it back gives 1.
    i.SetOrdinal = [](void* p, std::uint64_t v) { *static_cast<bool*>(p) = v != 0; };
    return i;
  }();
  return info;
}

const TXMLTypeInfo& StringType()
{
  static const TXMLTypeInfo info = [] {
    TXMLTypeInfo i;
    i.Kind = TXMLTypeKind::String;
    i.Name = QStringLiteral("string");
    return i;
  }();
  return info;
}

const TXMLTypeInfo& StringListType()
{
  static const TXMLTypeInfo info = [] {
    TXMLTypeInfo i;
    i.Kind = TXMLTypeKind::StringList;
    i.Name = QStringLiteral("TStrings");
    return i;
  }();
  return info;
}

QString IntegerTypeName(int bits, bool isUnsigned)
{
  switch (bits) {
  case 8:
    return isUnsigned ? QStringLiteral("Byte") : QStringLiteral("ShortInt");
  case 16:
    return isUnsigned ? QStringLiteral("Word") : QStringLiteral("SmallInt");
  case 32:
    return isUnsigned ? QStringLiteral("Cardinal") : QStringLiteral("Integer");
  // Takes every width not listed above; IntegerType admits at most 64 bits.
  default:
    return isUnsigned ? QStringLiteral("UInt64") : QStringLiteral("Int64");
  }
}

QStringList SplitNames(QStringView commaText)
{
  QStringList names;
  for (const QStringView part : commaText.split(u',')) {
    const QStringView name = part.trimmed();
    // Blank parts vanish and later names move up: "a, ,b" gives a and b at indexes 0 and 1, so a
    // blank cannot hold the place of an enumeration value.
    if (!name.isEmpty())
      names.append(name.toString());
  }
  return names;
}

}  // namespace xmltypes
