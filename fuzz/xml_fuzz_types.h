/*
 * Describes a small object tree, a document holding points and entries, to the XML serializer, so
 * one document covers many value formats. Each type pairs its members with a static description
 * that reaches them by member pointer, and a member left out there is not described for
 * persistence. The descriptions build on each other, the document's on those of the entry, the
 * point and the enumerations, which stand before it. Each is a function-local static, built at the
 * first call and shared by reference afterwards. The one step with logic of its own is the entry's
 * load hook, which can turn an element away.
 */
#pragma once
// A persisted class that uses every text form and every kind of list, for
// the XML persistence fuzz target and the making of its seeds.
#include "core/xml/xml_serializer.h"
#include "core/xml/xml_stream.h"

#include <array>
#include <memory>
#include <vector>

namespace xmlfuzz {

enum TShade { shLight, shMedium, shDark };
// The pointer is never read: its type alone picks the overload, so a null TShade* is enough to ask
// for the description.
inline const TXMLTypeInfo& XMLEnumType(TShade*)
{
  // No values are passed, so both name lists must keep the order of the enumerators: shMedium is 1
  // and pairs with "medium", the second name. A new enumerator needs its name at the same place in
  // both lists.
  static const TXMLTypeInfo info =
      XMLEnumeration<TShade>(QStringLiteral("TShade"), u"shLight,shMedium,shDark",
                             XMLNamesAttribute(u"light,medium,dark"));
  return info;
}

enum TKind { kiOne, kiTwo };
inline const TXMLTypeInfo& XMLEnumType(TKind*)
{
  static const TXMLTypeInfo info = XMLEnumeration<TKind>(QStringLiteral("TKind"), u"kiOne,kiTwo");
  return info;
}

// Held by value in a single member, a fixed array and a vector, so this one description serves all
// three.
struct TPoint {
  PICROVA_XML_CLASS(TPoint);
  int X = 0;
  float Y = 0;
};
// Inline, so several source files can include the header and still share the one static inside.
inline const TXMLTypeInfo& TPoint::XMLStaticType()
{
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TPoint>(QStringLiteral("TPoint"), TXMLPersistAttribute(QStringLiteral("Point")))
          .Field(QStringLiteral("X"), &TPoint::X, {QStringLiteral("@X")})
          .Field(QStringLiteral("Y"), &TPoint::Y, {QStringLiteral("@Y"), xfFloatFixed, 3})
          .Build();
  return info;
}

class TEntry : public TObjNoRefCount, public IXMLPersistNotify {
  PICROVA_XML_OBJECT(TEntry);

  QString Name;
  TEnumSet<TKind> Kinds;
  std::vector<TPoint> Points;
  // Not in the description below: it keeps the last stage the load reported and is no persisted
  // value.
  int Stage = 0;
  // Records every stage, then vetoes only before reading: an element with a "skip" attribute sets
  // AGoOn to false, whatever the attribute's value, so skip="0" is turned away too. ANode() is
  // tested first because it is dereferenced next. In all other cases AGoOn keeps the caller's
  // value.
  void XMLLoadNotify(TXMLSerializer&, const TXMLNodeAccess& ANode, bool& AGoOn,
                     TXMLLoadStage AStage) override
  {
    Stage = AStage;
    if (AStage == xsBeforeRead && ANode() && ANode()->HasAttribute(QStringLiteral("skip")))
      AGoOn = false;
  }
};
inline const TXMLTypeInfo& TEntry::XMLStaticType()
{
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TEntry>(QStringLiteral("TEntry"), TXMLPersistAttribute(QStringLiteral("Entry")))
          .Field(QStringLiteral("Name"), &TEntry::Name, {QStringLiteral("@Name")})
          .Field(QStringLiteral("Kinds"), &TEntry::Kinds, {QStringLiteral("@Kinds"), xfEnumName})
          .Field(QStringLiteral("Points"), &TEntry::Points, TXMLPersistAttribute(QStringLiteral("Points"), "P%d"))
          .Build();
  return info;
}

class TDocument {
  PICROVA_XML_CLASS(TDocument);

  [[nodiscard]] QString Label() const { return FLabel; }
  void SetLabel(const QString& value) { FLabel = value; }

  int Number = 0;
  std::uint32_t Counter = 0;
  qint64 Big = 0;
  std::uint16_t Version = 0;
  std::uint8_t Small = 0;
  int Hex = 0;
  TDateTime Stamp = 0;
  double Normal = 0;
  double Fixed = 0;
  double Exp = 0;
  float Single = 0;
  bool Flag = false;
  TShade Shade = shLight;
  TShade ShadeNumber = shLight;
  TEnumSet<TShade> Shades;
  std::array<int, 4> Numbers{};
  std::vector<double> Values;
  QString Text;
  QString Fragment;
  QStringList Strings;
  QStringList Named;
  QStringList Lines;
  QStringList Comma;
  TPoint Origin;
  // Two points for the two item names in the description, "TopLeft,BottomRight"; change the size
  // and the names together.
  std::array<TPoint, 2> Corners{};
  std::vector<std::int16_t> Shorts;
  TXMLPersistentList<TEntry> Entries;
  TXMLPersistentList<TEntry> Fixed3;
  // Starts out holding an entry, not null, and the document owns it.
  std::unique_ptr<TEntry> Single1 = std::make_unique<TEntry>();
  // Described as a property, so the serializer is given Label and SetLabel instead of a pointer to
  // this member.
  QString FLabel;
};
inline const TXMLTypeInfo& TDocument::XMLStaticType()
{
  using A = TXMLPersistAttribute;
  // The lambda makes room for the two named attributes that carry options, and runs once, when the
  // static is first built.
  static const TXMLTypeInfo info = [] {
    A noRange(QStringLiteral("Small"), TXMLPersistOptions{xoNoRangeCheck});
    A existing(QStringLiteral("Counter"), TXMLPersistOptions{xoRestoreExistingOnly, xoSkip0});
    // The first string is the member's name, the attribute's string its place in the XML, and the
    // two may differ: Single1 goes under "One", Big under "Nested/Deeper/@Big", and Text under
    // ".", the document's own element.
    return TXMLClassBuilder<TDocument>(QStringLiteral("TDocument"), A(QStringLiteral("Document")))
        .Property(QStringLiteral("Label"), &TDocument::Label, &TDocument::SetLabel, {QStringLiteral("@Label")})
        .Field(QStringLiteral("Number"), &TDocument::Number, {QStringLiteral("Number")})
        .Field(QStringLiteral("Counter"), &TDocument::Counter, existing)
        .Field(QStringLiteral("Big"), &TDocument::Big, {QStringLiteral("Nested/Deeper/@Big")})
        .Field(QStringLiteral("Version"), &TDocument::Version, {QStringLiteral("Version"), xfVersion})
        .Field(QStringLiteral("Small"), &TDocument::Small, noRange)
        .Field(QStringLiteral("Hex"), &TDocument::Hex, {QStringLiteral("Hex"), xfHex})
        .Field(QStringLiteral("Stamp"), &TDocument::Stamp, {QStringLiteral("Stamp"), xfDateTime})
        .Field(QStringLiteral("Normal"), &TDocument::Normal, {QStringLiteral("Normal")})
        .Field(QStringLiteral("Fixed"), &TDocument::Fixed, {QStringLiteral("Fixed"), xfFloatFixed})
        .Field(QStringLiteral("Exp"), &TDocument::Exp, {QStringLiteral("Exp"), xfFloatExp, 6})
        .Field(QStringLiteral("Single"), &TDocument::Single, {QStringLiteral("Single")})
        .Field(QStringLiteral("Flag"), &TDocument::Flag, {QStringLiteral("@Flag")})
        .Field(QStringLiteral("Shade"), &TDocument::Shade, {QStringLiteral("Shade"), xfEnumName})
        .Field(QStringLiteral("ShadeNumber"), &TDocument::ShadeNumber, {QStringLiteral("ShadeNumber")})
        .Field(QStringLiteral("Shades"), &TDocument::Shades, {QStringLiteral("Shades"), xfEnumName})
        .Field(QStringLiteral("Numbers"), &TDocument::Numbers, {QStringLiteral("Numbers"), xfHex})
        .Field(QStringLiteral("Values"), &TDocument::Values, {QStringLiteral("Values")})
        .Field(QStringLiteral("Text"), &TDocument::Text, {QStringLiteral(".")})
        .Field(QStringLiteral("Fragment"), &TDocument::Fragment, {QStringLiteral("Fragment"), xfXMLText})
        .Field(QStringLiteral("Strings"), &TDocument::Strings, {QStringLiteral("Strings"), xfStrings})
        .Field(QStringLiteral("Named"), &TDocument::Named, {QStringLiteral("Named"), xfStringsNamedItems})
        .Field(QStringLiteral("Lines"), &TDocument::Lines, {QStringLiteral("Lines"), xfStringsText})
        .Field(QStringLiteral("Comma"), &TDocument::Comma, {QStringLiteral("@Comma"), xfStringsComma})
        .Field(QStringLiteral("Origin"), &TDocument::Origin, {QStringLiteral("Origin")})
        .Field(QStringLiteral("Corners"), &TDocument::Corners, A(QStringLiteral("Corners"), "TopLeft,BottomRight"))
        .Field(QStringLiteral("Shorts"), &TDocument::Shorts, A(QStringLiteral("Shorts"), "S"))
        .Field(QStringLiteral("Entries"), &TDocument::Entries, {QStringLiteral("Entries")})
        .Field(QStringLiteral("Fixed3"), &TDocument::Fixed3, A(QStringLiteral("Fixed3"), "First,Second,Third"))
        .Field(QStringLiteral("Single1"), &TDocument::Single1, {QStringLiteral("One")})
        .Build();
  }();
  return info;
}

}  // namespace xmlfuzz
