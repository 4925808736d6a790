/*
 * Writes small test classes to XML, compares the text exactly and reads it back into fresh
 * objects. Each class builds a static table in XMLStaticType that ties its members to storage
 * paths, text forms and options, and the serializer works from that table in both directions.
 * Unusable values and faulty field descriptors are collected in the serializer's Messages, while a
 * class without a node name makes it throw. The later tests add what surrounds the data: the
 * document header with title and version, output formatting, compression, load limits and files.
 */
#include "core/date_time.h"
#include "core/message_sink.h"
#include "core/files/streams.h"
#include "core/system/version_info.h"
#include "core/xml/xml_serializer.h"
#include "core/xml/xml_stream.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

enum TShade { shLight, shMedium, shDark };
// The pointer parameter is never read; its type alone selects the overload for an enumeration. The
// table is built at the first call and shared from then on.
const TXMLTypeInfo& XMLEnumType(TShade*)
{
  static const TXMLTypeInfo info =
      XMLEnumeration<TShade>(QStringLiteral("TShade"), u"shLight,shMedium,shDark");
  return info;
}
using TShades = TEnumSet<TShade>;

enum TFruit { frApple, frPear };
// The second list gives the names used in the XML, so frPear is stored as "pear", and reading
// "frPear" is reported as invalid.
const TXMLTypeInfo& XMLEnumType(TFruit*)
{
  static const TXMLTypeInfo info =
      XMLEnumeration<TFruit>(QStringLiteral("TFruit"), u"frApple,frPear",
                             XMLNamesAttribute(u"apple, pear"));
  return info;
}

// One member per text form, each in an element of its own.
struct TForms {
  // Declares XMLStaticType, which is defined after the struct because it refers to the members.
  PICROVA_XML_CLASS(TForms);
  int Plain = 0;
  // Tested with 4294967295, which a signed 32-bit value could not hold. Text that is not a number,
  // such as "12abc", reads as 0 without a message.
  std::uint32_t Unsigned = 0;
  // Written in capitals without leading zeros. A negative number appears as its bit pattern, so -1
  // becomes 0xFFFFFFFF in 32 bits and reads back as -1.
  int Hex = 0;
  qint64 Hex64 = 0;
  // The high byte and the low byte as two-digit lower-case hex with a dot between them: 512 is
  // 0x0200 and gives "02.00". Plain "70000" does not fit into 16 bits and yields 0 with a message.
  std::uint16_t Version = 0;
  // Written as UTC with milliseconds and a Z. When read, an offset is applied, so 12:26 at +02:00
  // becomes 10:26; a text without a zone is taken as it stands, and an unreadable one becomes 0.
  TDateTime Stamp = 0;
  // Keeps at most 15 decimals, so one third does not come back as the same double; its row
  // compares with the shortened value instead.
  double Normal = 0;
  // Fills up to 15 decimals even when they are zeros: 2.5 becomes 2.500000000000000.
  double Fixed = 0;
  double Exp = 0;
  // Limited to fewer digits than a double, so that 0.1f is stored as "0.1" and not with the noise
  // of its binary form. A value beyond the range of float, such as -1E39, reads as infinity.
  float Single = 0;
  // The digits in its descriptor cut 3.14159 to 3.14, so the lost decimals do not come back.
  double TwoDigits = 0;
  bool Flag = false;
  TShade Shade = shLight;
  // Same type as Shade, but without xfEnumName it is stored as its number. Reading checks the
  // range: 3 is one past shDark and gives the first value and a message.
  TShade ShadeNumber = shLight;
  TFruit Fruit = frApple;
  // Stored as names in brackets. An unknown name is reported and left out, while the known ones
  // beside it are kept.
  TShades Shades;
  // Stored as a bit mask: shLight is bit 0 and shDark is bit 2, so together they give 1 + 4 = 5.
  TShades ShadeBits;
  // A fixed number of items: when the text holds fewer, the rest become 0, so "7" reads as 7, 0,
  // 0.
  std::array<int, 3> Numbers{};
  // Takes its length from the text. An empty part counts as an item with value 0, so "1,2.5,,4"
  // gives four values.
  std::vector<double> Values;
  // Markup characters are escaped. A carriage return is written as a character reference, because
  // an XML parser would otherwise turn CR LF into a single LF.
  QString Text;
  // One text with a line feed after each line, the last one included. Reading accepts CR LF, CR
  // and LF alike.
  QStringList Lines;
  // An item is quoted when it is empty or holds a comma, a quote or a leading blank, and inner
  // quotes are doubled.
  QStringList Comma;
  QStringList Strings;
  // Each item is split at its first equals sign, so "x=1=2" becomes the name x with the value
  // "1=2".
  QStringList Named;
  // Parsed and inserted as nodes, so its markup is not escaped as it is in Text.
  QString Fragment;
  // Compares every member exactly. A round trip therefore also fails when reading one element
  // disturbs a member that the row never set.
  bool operator==(const TForms&) const = default;
};

const TXMLTypeInfo& TForms::XMLStaticType()
{
  using A = TXMLPersistAttribute;
  // Most entries give only a storage name and so use the normal form; a format constant after the
  // name selects another one.
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TForms>(QStringLiteral("TForms"), A(QStringLiteral("Forms")))
          .Field(QStringLiteral("Plain"), &TForms::Plain, {QStringLiteral("Plain")})
          .Field(QStringLiteral("Unsigned"), &TForms::Unsigned, {QStringLiteral("Unsigned")})
          .Field(QStringLiteral("Hex"), &TForms::Hex, {QStringLiteral("Hex"), xfHex})
          .Field(QStringLiteral("Hex64"), &TForms::Hex64, {QStringLiteral("Hex64"), xfHex})
          .Field(QStringLiteral("Version"), &TForms::Version, {QStringLiteral("Version"), xfVersion})
          .Field(QStringLiteral("Stamp"), &TForms::Stamp, {QStringLiteral("Stamp"), xfDateTime})
          .Field(QStringLiteral("Normal"), &TForms::Normal, {QStringLiteral("Normal")})
          .Field(QStringLiteral("Fixed"), &TForms::Fixed, {QStringLiteral("Fixed"), xfFloatFixed})
          .Field(QStringLiteral("Exp"), &TForms::Exp, {QStringLiteral("Exp"), xfFloatExp})
          .Field(QStringLiteral("Single"), &TForms::Single, {QStringLiteral("Single")})
          .Field(QStringLiteral("TwoDigits"), &TForms::TwoDigits, A(QStringLiteral("TwoDigits"), 2))
          .Field(QStringLiteral("Flag"), &TForms::Flag, {QStringLiteral("Flag")})
          .Field(QStringLiteral("Shade"), &TForms::Shade, {QStringLiteral("Shade"), xfEnumName})
          .Field(QStringLiteral("ShadeNumber"), &TForms::ShadeNumber, {QStringLiteral("ShadeNumber")})
          .Field(QStringLiteral("Fruit"), &TForms::Fruit, {QStringLiteral("Fruit"), xfEnumName})
          .Field(QStringLiteral("Shades"), &TForms::Shades, {QStringLiteral("Shades"), xfEnumName})
          .Field(QStringLiteral("ShadeBits"), &TForms::ShadeBits, {QStringLiteral("ShadeBits")})
          .Field(QStringLiteral("Numbers"), &TForms::Numbers, {QStringLiteral("Numbers")})
          .Field(QStringLiteral("Values"), &TForms::Values, {QStringLiteral("Values")})
          .Field(QStringLiteral("Text"), &TForms::Text, {QStringLiteral("Text")})
          .Field(QStringLiteral("Lines"), &TForms::Lines, {QStringLiteral("Lines"), xfStringsText})
          .Field(QStringLiteral("Comma"), &TForms::Comma, {QStringLiteral("Comma"), xfStringsComma})
          .Field(QStringLiteral("Strings"), &TForms::Strings, {QStringLiteral("Strings"), xfStrings})
          .Field(QStringLiteral("Named"), &TForms::Named,
                 {QStringLiteral("Named"), xfStringsNamedItems})
          .Field(QStringLiteral("Fragment"), &TForms::Fragment, {QStringLiteral("Fragment"), xfXMLText})
          .Build();
  return info;
}

TDateTime Stamp20220428()
{
  // The same moment as in the date rows, down to the 834 milliseconds.
  return datetime::EncodeDateTime(2022, 4, 28, 10, 26, 37, 834);
}

// Writes an object into a fresh document and gives its root.
template <class T>
TXMLNode* WriteInto(TXMLDocument& document, T& object, TXMLSerializer& serializer,
                    const QString& path = QString())
{
  TXMLNode* root = document.CreateDocumentElement(QStringLiteral("Orvane_XML"));
  // With an empty path the object goes into an element named by its own type; otherwise the path
  // takes that place.
  serializer.XMLOut(object, root, path);
  // The node belongs to the caller's document, which is why the document is passed in and not
  // created here.
  return root;
}

QString ChildText(const TXMLNode* parent, const QString& path)
{
  const TXMLNode* node = parent;
  for (const QString& name : path.split(u'/')) {
    // Once a segment is not found the pointer stays null for the rest of the path, and the result
    // is the marker text. That keeps a missing element apart from an empty one.
    node = node ? node->FindChild(name) : nullptr;
  }
  return node ? node->InnerXML() : QStringLiteral("<missing>");
}

struct TWriteRow {
  const char* name;
  // Changes one member of a default object; the others keep their defaults and must still have
  // them after reading.
  std::function<void(TForms&)> set;
  QString element;
  QString text;
  // The value read back; by default it equals the one written.
  std::function<bool(const TForms&)> readBack;
};
PICROVA_PRINT_ROW_BY_NAME(TWriteRow)

class XMLTextFormWrite : public testing::TestWithParam<TWriteRow> {};

TEST_P(XMLTextFormWrite, WritesTheTextAndReadsItBack)
{
  const TWriteRow& row = GetParam();
  TForms written;
  row.set(written);
  TXMLDocument document;
  TXMLSerializer serializer;
  TXMLNode* root = WriteInto(document, written, serializer);
  EXPECT_EQ(ChildText(root, QStringLiteral("Forms/") + row.element), row.text);

  // A fresh object, so nothing set for writing can be mistaken for something read.
  TForms read;
  serializer.XMLIn(read, root);
  // An empty function counts as false, so rows without a check of their own use the comparison of
  // the whole object.
  if (row.readBack)
    EXPECT_TRUE(row.readBack(read));
  else
    EXPECT_TRUE(read == written);
  EXPECT_TRUE(serializer.Messages.isEmpty()) << serializer.Messages.join(u'\n').toStdString();
}

// Each row names the element below Forms and the inner XML expected in it, so the texts appear
// here in their escaped form.
INSTANTIATE_TEST_SUITE_P(
    Forms, XMLTextFormWrite,
    testing::Values(
        TWriteRow{"plain_negative", [](TForms& f) { f.Plain = -42; }, "Plain", "-42", {}},
        TWriteRow{"cardinal_max", [](TForms& f) { f.Unsigned = 4294967295u; }, "Unsigned",
                  "4294967295", {}},
        TWriteRow{"hex_upper_no_padding", [](TForms& f) { f.Hex = 0x1fa; }, "Hex", "0x1FA", {}},
        TWriteRow{"hex_negative_is_the_bit_pattern", [](TForms& f) { f.Hex = -1; }, "Hex",
                  "0xFFFFFFFF", {}},
        TWriteRow{"hex_int64", [](TForms& f) { f.Hex64 = -2; }, "Hex64", "0xFFFFFFFFFFFFFFFE", {}},
        TWriteRow{"version_512", [](TForms& f) { f.Version = 512; }, "Version", "02.00", {}},
        TWriteRow{"version_lower_case_hex", [](TForms& f) { f.Version = 0x0A1B; }, "Version",
                  "0a.1b", {}},
        TWriteRow{"date_time_utc_with_ms", [](TForms& f) { f.Stamp = Stamp20220428(); }, "Stamp",
                  "2022-04-28T10:26:37.834Z", {}},
        TWriteRow{"float_normal", [](TForms& f) { f.Normal = 0.1; }, "Normal", "0.1", {}},
        TWriteRow{"float_normal_15_decimals", [](TForms& f) { f.Normal = 1.0 / 3.0; }, "Normal",
                  "0.333333333333333",
                  [](const TForms& f) { return f.Normal == 0.333333333333333; }},
        TWriteRow{"float_fixed", [](TForms& f) { f.Fixed = 2.5; }, "Fixed", "2.500000000000000", {}},
        TWriteRow{"float_exp_large", [](TForms& f) { f.Exp = 1e20; }, "Exp", "1E20", {}},
        TWriteRow{"float_exp_small", [](TForms& f) { f.Exp = -2.5e-7; }, "Exp", "-2.5E-7", {}},
        TWriteRow{"single_8_digits", [](TForms& f) { f.Single = 0.1f; }, "Single", "0.1", {}},
        TWriteRow{"digits_2", [](TForms& f) { f.TwoDigits = 3.14159; }, "TwoDigits", "3.14",
                  [](const TForms& f) { return f.TwoDigits == 3.14; }},
        TWriteRow{"boolean_true", [](TForms& f) { f.Flag = true; }, "Flag", "True", {}},
        TWriteRow{"enum_by_name", [](TForms& f) { f.Shade = shDark; }, "Shade", "shDark", {}},
        TWriteRow{"enum_by_number", [](TForms& f) { f.ShadeNumber = shMedium; }, "ShadeNumber",
                  "1", {}},
        TWriteRow{"enum_external_names", [](TForms& f) { f.Fruit = frPear; }, "Fruit", "pear", {}},
        TWriteRow{"set_by_names", [](TForms& f) { f.Shades = {shLight, shDark}; }, "Shades",
                  "[shLight,shDark]", {}},
        TWriteRow{"set_numeric", [](TForms& f) { f.ShadeBits = {shLight, shDark}; }, "ShadeBits",
                  "5", {}},
        TWriteRow{"static_number_array", [](TForms& f) { f.Numbers = {1, -2, 3}; }, "Numbers",
                  "1,-2,3", {}},
        TWriteRow{"dynamic_number_array", [](TForms& f) { f.Values = {0.5, 2.0}; }, "Values",
                  "0.5,2", {}},
        TWriteRow{"string_escaped", [](TForms& f) { f.Text = QStringLiteral("a<b & \"c\""); },
                  "Text", "a&lt;b &amp; &quot;c&quot;", {}},
        TWriteRow{"string_cr_lf_kept", [](TForms& f) { f.Text = QStringLiteral("a\r\nb"); },
                  "Text", "a&#13;\nb", {}},
        TWriteRow{"strings_text", [](TForms& f) { f.Lines = {"one", "", "three"}; }, "Lines",
                  "one\n\nthree\n", {}},
        TWriteRow{"strings_comma",
                  [](TForms& f) { f.Comma = {"plain", "with,comma", " blank", "q\"uote", ""}; },
                  "Comma", "plain,&quot;with,comma&quot;,&quot; blank&quot;,&quot;q&quot;&quot;uote&quot;,&quot;&quot;",
                  {}},
        TWriteRow{"strings_items", [](TForms& f) { f.Strings = {"a", ""}; }, "Strings",
                  "<Item Value=\"a\"/><Item Value=\"\"/>", {}},
        TWriteRow{"strings_named_items", [](TForms& f) { f.Named = {"k=v", "x=1=2"}; }, "Named",
                  "<Item Name=\"k\" Value=\"v\"/><Item Name=\"x\" Value=\"1=2\"/>", {}},
        TWriteRow{"xml_text_inserted_as_nodes",
                  [](TForms& f) { f.Fragment = QStringLiteral("<b>bold</b> tail"); }, "Fragment",
                  "<b>bold</b> tail", {}}));

struct TReadRow {
  const char* name;
  QString element;
  QString text;
  std::function<bool(const TForms&)> check;
  // The complete expected list. An empty one means that the text must be accepted, or replaced by
  // 0, without any message.
  QStringList messages;
};
PICROVA_PRINT_ROW_BY_NAME(TReadRow)

class XMLTextFormRead : public testing::TestWithParam<TReadRow> {};

TEST_P(XMLTextFormRead, ParsesTheText)
{
  const TReadRow& row = GetParam();
  TXMLDocument document;
  TXMLNode* root = document.CreateDocumentElement(QStringLiteral("Orvane_XML"));
  // The element is built by hand, which allows texts that the serializer itself would never write.
  root->AddChild(QStringLiteral("Forms"))->AddChild(row.element)->SetText(row.text);
  TForms read;
  read.Plain = 99;  // any field the document lacks is reset
  TXMLSerializer serializer;
  serializer.XMLIn(read, root);
  EXPECT_TRUE(row.check(read));
  EXPECT_EQ(serializer.Messages, row.messages);
}

// Dates are compared within 1e-9 of a day, less than a tenth of a millisecond, because applying an
// offset is floating-point arithmetic. An invalid enumeration text leaves the first value of the
// type, here shLight or frApple, together with one message.
INSTANTIATE_TEST_SUITE_P(
    Forms, XMLTextFormRead,
    testing::Values(
        TReadRow{"date_time_offset_applied", "Stamp", "2022-04-28T12:26:37.834+02:00",
                 [](const TForms& f) { return std::abs(f.Stamp - Stamp20220428()) < 1e-9; }, {}},
        TReadRow{"date_time_without_zone_as_written", "Stamp", "2022-04-28T10:26:37.834",
                 [](const TForms& f) { return std::abs(f.Stamp - Stamp20220428()) < 1e-9; }, {}},
        TReadRow{"date_time_unreadable_is_0", "Stamp", "yesterday",
                 [](const TForms& f) { return f.Stamp == 0; }, {}},
        TReadRow{"hex_text_read", "Hex", "0xFFFFFFFF", [](const TForms& f) { return f.Hex == -1; },
                 {}},
        TReadRow{"unreadable_integer_is_0", "Unsigned", "12abc",
                 [](const TForms& f) { return f.Unsigned == 0 && f.Plain == 0; }, {}},
        TReadRow{"integer_out_of_range", "Version", "70000",
                 [](const TForms& f) { return f.Version == 0; },
                 {"Invalid value \"70000\" for \"Version\"."}},
        TReadRow{"version_parts", "Version", "02.00",
                 [](const TForms& f) { return f.Version == 512; }, {}},
        TReadRow{"boolean_ignores_case", "Flag", "true", [](const TForms& f) { return f.Flag; }, {}},
        TReadRow{"enum_misspelt_name", "Shade", "shDrak",
                 [](const TForms& f) { return f.Shade == shLight; },
                 {"Invalid value \"shDrak\" for \"Shade\"."}},
        TReadRow{"enum_name_ignores_case", "Shade", "SHMEDIUM",
                 [](const TForms& f) { return f.Shade == shMedium; }, {}},
        TReadRow{"enum_number_out_of_range", "ShadeNumber", "3",
                 [](const TForms& f) { return f.ShadeNumber == shLight; },
                 {"Invalid value \"3\" for \"ShadeNumber\"."}},
        TReadRow{"enum_external_name_only", "Fruit", "frPear",
                 [](const TForms& f) { return f.Fruit == frApple; },
                 {"Invalid value \"frPear\" for \"Fruit\"."}},
        TReadRow{"set_unknown_name", "Shades", "[shDark, shBogus]",
                 [](const TForms& f) { return f.Shades == TShades{shDark}; },
                 {"Invalid value \"shBogus\" for \"Shades\"."}},
        TReadRow{"static_array_missing_filled_with_0", "Numbers", "7",
                 [](const TForms& f) { return f.Numbers == std::array<int, 3>{7, 0, 0}; }, {}},
        TReadRow{"dynamic_array_takes_every_part", "Values", "1,2.5,,4",
                 [](const TForms& f) { return f.Values == std::vector<double>{1, 2.5, 0, 4}; }, {}},
        TReadRow{"single_beyond_its_range_is_infinite", "Single", "-1E39",
                 [](const TForms& f) { return std::isinf(f.Single) && f.Single < 0; }, {}},
        TReadRow{"strings_text_any_line_break", "Lines", "a\r\nb\rc",
                 [](const TForms& f) { return f.Lines == QStringList{"a", "b", "c"}; }, {}}));

// --- storage paths -------------------------------------------------------

struct TPathed {
  PICROVA_XML_CLASS(TPathed);
  QString Id;
  // Stored under the path ".", meaning the text of the object's own element.
  QString Self;
  // The path leads through two nested elements to an attribute. Count also goes below A, and the
  // two must share that element.
  QString Deep;
  int Count = 0;
};

const TXMLTypeInfo& TPathed::XMLStaticType()
{
  // Self is described last, but its text still ends up before the child elements in the output.
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TPathed>(QStringLiteral("TPathed"), TXMLPersistAttribute(QStringLiteral("Pathed")))
          .Field(QStringLiteral("Id"), &TPathed::Id, {QStringLiteral("@Id")})
          .Field(QStringLiteral("Deep"), &TPathed::Deep, {QStringLiteral("A/B/@c")})
          .Field(QStringLiteral("Count"), &TPathed::Count, {QStringLiteral("A/Count")})
          .Field(QStringLiteral("Self"), &TPathed::Self, {QStringLiteral(".")})
          .Build();
  return info;
}

TEST(XMLStoragePath, AttributeSelfAndNestedElements)
{
  TPathed object;
  object.Id = QStringLiteral("x1");
  object.Self = QStringLiteral("own text");
  object.Deep = QStringLiteral("deep");
  object.Count = 3;
  TXMLDocument document;
  TXMLSerializer serializer;
  TXMLNode* root = WriteInto(document, object, serializer);
  // The single A element holds both the nested B and Count: the second path reuses the element
  // that the first one created.
  EXPECT_EQ(root->InnerXML(),
            "<Pathed Id=\"x1\">own text<A><B c=\"deep\"/><Count>3</Count></A></Pathed>");

  TPathed read;
  serializer.XMLIn(read, root);
  EXPECT_EQ(read.Id, object.Id);
  EXPECT_EQ(read.Self, object.Self);
  EXPECT_EQ(read.Deep, object.Deep);
  EXPECT_EQ(read.Count, 3);
}

TEST(XMLStoragePath, MissingNodesReadAsEmptyAndCreateNothing)
{
  TXMLDocument document;
  TXMLNode* root = document.CreateDocumentElement(QStringLiteral("Orvane_XML"));
  root->AddChild(QStringLiteral("Pathed"));
  TPathed read;
  // Old values are set first, because only they can show that a missing node resets its member.
  read.Id = QStringLiteral("old");
  read.Deep = QStringLiteral("old");
  read.Count = 7;
  TXMLSerializer::cXMLIn(read, root);
  EXPECT_TRUE(read.Id.isEmpty());
  EXPECT_TRUE(read.Deep.isEmpty());
  EXPECT_EQ(read.Count, 0);
  // Looking for A/B and A/Count must not add those elements to the document being read.
  EXPECT_EQ(root->InnerXML(), "<Pathed/>");
}

TEST(XMLStoragePath, APathReplacesTheTypesName)
{
  TPathed object;
  object.Count = 1;
  TXMLDocument document;
  TXMLSerializer serializer;
  // The path replaces the name "Pathed", and both of its levels are created. The empty strings
  // leave no trace, not even an empty Id attribute.
  TXMLNode* root = WriteInto(document, object, serializer, QStringLiteral("Content/Unit"));
  EXPECT_EQ(root->InnerXML(), "<Content><Unit><A><Count>1</Count></A></Unit></Content>");
}

// The descriptor between two good ones has the path "A/", whose last segment is empty.
struct TBadPath {
  PICROVA_XML_CLASS(TBadPath);
  int Before = 0;
  QString Value;
  int After = 0;
};

const TXMLTypeInfo& TBadPath::XMLStaticType()
{
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TBadPath>(QStringLiteral("TBadPath"), TXMLPersistAttribute(QStringLiteral("Bad")))
          .Field(QStringLiteral("Before"), &TBadPath::Before, {QStringLiteral("Before")})
          .Field(QStringLiteral("Value"), &TBadPath::Value, {QStringLiteral("A/")})
          .Field(QStringLiteral("After"), &TBadPath::After, {QStringLiteral("After")})
          .Build();
  return info;
}

TEST(XMLStoragePath, AnEmptyLastSegmentEndsTheObjectWithOneMessage)
{
  TBadPath object;
  object.Before = 1;
  object.Value = QStringLiteral("v");
  object.After = 2;
  TXMLDocument document;
  TXMLSerializer serializer;
  TXMLNode* root = WriteInto(document, object, serializer);
  EXPECT_EQ(serializer.Messages,
            QStringList{"Error in TBadPath.Value: Invalid XML node name \"A/\"."});
  // Before is written, Value fails and After is not reached. The failed path does not leave an
  // empty A element behind either.
  EXPECT_EQ(root->InnerXML(), "<Bad><Before>1</Before></Bad>");
}

struct TNoName {
  PICROVA_XML_CLASS(TNoName);
  int X = 1;
};

// Unlike the other descriptions this one gives the class no storage name, so the caller has to
// supply a path.
const TXMLTypeInfo& TNoName::XMLStaticType()
{
  static const TXMLTypeInfo info = TXMLClassBuilder<TNoName>(QStringLiteral("TNoName"))
                                       .Field(QStringLiteral("X"), &TNoName::X, {QStringLiteral("X")})
                                       .Build();
  return info;
}

TEST(XMLStoragePath, AValueWithoutAnyDescriptorIsAnError)
{
  TNoName object;
  TXMLDocument document;
  TXMLNode* root = document.CreateDocumentElement(QStringLiteral("R"));
  TXMLSerializer serializer;
  // Caught by hand, since the message is checked as well as the exception type. FAIL is reached
  // only when nothing was thrown, and it ends the test.
  try {
    serializer.XMLOut(object, root);
    FAIL() << "no error";
  } catch (const EXMLError& e) {
    EXPECT_STREQ(e.what(), "No node specified for \"TNoName\"");
  }
}

// --- skip rules -------------------------------------------------------------

struct TSkips {
  PICROVA_XML_CLASS(TSkips);
  // Has no options: empty text is left out by default, which is not the case for a zero.
  QString Empty;
  int Zero = 0;
  // The counterpart of Zero. Without xoSkip0 the number 0 is written.
  int ZeroKept = 0;
  double ZeroFloat = 0;
  // Carries xoDontStore, so it stays out of the XML even when it has a value.
  QString Never;
  // Carries xoDontRestore: it is written, but reading leaves the object's value alone.
  QString NotRead;
  // Carries xoRestoreExistingOnly, so reading replaces the value only when its element is present.
  QString Existing;
  // A member without options, for comparison: a missing element empties it.
  QString Reset;
};

const TXMLTypeInfo& TSkips::XMLStaticType()
{
  using A = TXMLPersistAttribute;
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TSkips>(QStringLiteral("TSkips"), A(QStringLiteral("Skips")))
          .Field(QStringLiteral("Empty"), &TSkips::Empty, {QStringLiteral("Empty")})
          .Field(QStringLiteral("Zero"), &TSkips::Zero, A(QStringLiteral("@Zero"), TXMLPersistOptions{xoSkip0}))
          .Field(QStringLiteral("ZeroKept"), &TSkips::ZeroKept, {QStringLiteral("@ZeroKept")})
          .Field(QStringLiteral("ZeroFloat"), &TSkips::ZeroFloat,
                 A(QStringLiteral("ZeroFloat"), TXMLPersistOptions{xoSkip0}))
          .Field(QStringLiteral("Never"), &TSkips::Never, A(QStringLiteral("Never"), TXMLPersistOptions{xoDontStore}))
          .Field(QStringLiteral("NotRead"), &TSkips::NotRead,
                 A(QStringLiteral("NotRead"), TXMLPersistOptions{xoDontRestore}))
          .Field(QStringLiteral("Existing"), &TSkips::Existing,
                 A(QStringLiteral("Existing"), TXMLPersistOptions{xoRestoreExistingOnly}))
          .Field(QStringLiteral("Reset"), &TSkips::Reset, {QStringLiteral("Reset")})
          .Build();
  return info;
}

TEST(XMLSkipRules, NothingIsWrittenForEmptyTextSkip0OrDontStore)
{
  TSkips object;
  object.Never = QStringLiteral("secret");
  object.NotRead = QStringLiteral("n");
  object.Existing = QStringLiteral("e");
  TXMLDocument document;
  TXMLSerializer serializer;
  TXMLNode* root = WriteInto(document, object, serializer);
  // Three kinds of omission at once: the default for empty text, xoSkip0 for the integer and the
  // float, and xoDontStore for a member that has a value.
  EXPECT_EQ(root->InnerXML(),
            "<Skips ZeroKept=\"0\"><NotRead>n</NotRead><Existing>e</Existing></Skips>");
}

TEST(XMLSkipRules, DontRestoreAndRestoreExistingOnlyKeepTheValue)
{
  TXMLDocument document;
  TXMLNode* root = document.CreateDocumentElement(QStringLiteral("Orvane_XML"));
  TXMLNode* element = root->AddChild(QStringLiteral("Skips"));
  element->AddChild(QStringLiteral("NotRead"))->SetText(QStringLiteral("from file"));
  // xoSkip0 works on writing only; a stored number is read as usual.
  element->SetAttribute(QStringLiteral("Zero"), QStringLiteral("5"));
  TSkips read;
  read.NotRead = QStringLiteral("mine");
  read.Existing = QStringLiteral("mine");
  read.Reset = QStringLiteral("mine");
  read.ZeroKept = 4;
  TXMLSerializer::cXMLIn(read, root);
  EXPECT_EQ(read.NotRead, "mine");
  EXPECT_EQ(read.Existing, "mine");
  EXPECT_TRUE(read.Reset.isEmpty());
  EXPECT_EQ(read.Zero, 5);
  EXPECT_EQ(read.ZeroKept, 0);

  // Read a second time with the element now present, which shows that the earlier result came from
  // its absence and not from the option blocking every read.
  element->AddChild(QStringLiteral("Existing"))->SetText(QStringLiteral("present"));
  TXMLSerializer::cXMLIn(read, root);
  EXPECT_EQ(read.Existing, "present");
}

TEST(XMLSkipRules, SkippedMembersAreNotWritten)
{
  TSkips object;
  object.Empty = QStringLiteral("a");
  object.Reset = QStringLiteral("b");
  TXMLDocument document;
  TXMLSerializer serializer;
  // The member is identified by its address, so the call has to name the very object that is
  // written afterwards, and it has to come before the writing.
  serializer.Skip(&object.Reset);
  TXMLNode* root = WriteInto(document, object, serializer);
  EXPECT_EQ(root->InnerXML(), "<Skips ZeroKept=\"0\"><Empty>a</Empty></Skips>");
}

// --- lists --------------------------------------------------------------------

class TEntry : public TObjNoRefCount {
  PICROVA_XML_OBJECT(TEntry);

  TEntry() = default;
  // A size left at 0 is not written, because the Size attribute carries xoSkip0.
  explicit TEntry(const QString& name, int size = 0) : Name(name), Size(size) {}
  QString Name;
  int Size = 0;
};

const TXMLTypeInfo& TEntry::XMLStaticType()
{
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TEntry>(QStringLiteral("TEntry"), TXMLPersistAttribute(QStringLiteral("Entry")))
          .Field(QStringLiteral("Name"), &TEntry::Name, {QStringLiteral("@Name")})
          .Field(QStringLiteral("Size"), &TEntry::Size, {QStringLiteral("@Size"), xfNormal, 15, {xoSkip0}})
          .Build();
  return info;
}

// Stored through TEntry pointers in the tests, to see whether the derived member survives.
class TBigEntry : public TEntry {
  PICROVA_XML_OBJECT(TBigEntry);

  using TEntry::TEntry;
  QString Extra;
};

const TXMLTypeInfo& TBigEntry::XMLStaticType()
{
  // Base puts the inherited attributes in front of Extra. No storage name is given here, as the
  // lists supply one.
  static const TXMLTypeInfo info = TXMLClassBuilder<TBigEntry>(QStringLiteral("TBigEntry"))
                                       .Base<TEntry>()
                                       .Field(QStringLiteral("Extra"), &TBigEntry::Extra,
                                              {QStringLiteral("@Extra")})
                                       .Build();
  return info;
}

// Has no storage name of its own, so whatever contains it must name its elements.
struct TPoint {
  PICROVA_XML_CLASS(TPoint);
  int X = 0;
  int Y = 0;
};

const TXMLTypeInfo& TPoint::XMLStaticType()
{
  static const TXMLTypeInfo info = TXMLClassBuilder<TPoint>(QStringLiteral("TPoint"))
                                       .Field(QStringLiteral("X"), &TPoint::X, {QStringLiteral("@X")})
                                       .Field(QStringLiteral("Y"), &TPoint::Y, {QStringLiteral("@Y")})
                                       .Build();
  return info;
}

struct TLists {
  PICROVA_XML_CLASS(TLists);
  // No item name is given, so each item uses the name of its class, "Entry".
  TXMLPersistentList<TEntry> ByType;
  // One name for all items; their order in the XML is their order in the list.
  TXMLPersistentList<TEntry> Named;
  // One name per position. Three names allow at most three items, and a fourth makes writing fail.
  TXMLPersistentList<TEntry> Several;
  // The pattern is filled with the item's index, counted from 0.
  TXMLPersistentList<TEntry> Indexed;
  std::array<TPoint, 2> Fixed{};
  std::vector<int> Ints;
  // Read only when it already points to an object; the serializer does not create one for it.
  std::unique_ptr<TEntry> Single;
};

const TXMLTypeInfo& TLists::XMLStaticType()
{
  using A = TXMLPersistAttribute;
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TLists>(QStringLiteral("TLists"), A(QStringLiteral("Lists")))
          .Field(QStringLiteral("ByType"), &TLists::ByType, {QStringLiteral("ByType")})
          .Field(QStringLiteral("Named"), &TLists::Named, A(QStringLiteral("Named"), "Row"))
          .Field(QStringLiteral("Several"), &TLists::Several,
                 A(QStringLiteral("Several"), "First,Second,Third"))
          .Field(QStringLiteral("Indexed"), &TLists::Indexed, A(QStringLiteral("Indexed"), "Item%d"))
          .Field(QStringLiteral("Fixed"), &TLists::Fixed, A(QStringLiteral("Fixed"), "Left,Right"))
          .Field(QStringLiteral("Ints"), &TLists::Ints, A(QStringLiteral("Ints"), "I"))
          .Field(QStringLiteral("Single"), &TLists::Single, {QStringLiteral("Single")})
          .Build();
  return info;
}

void AddEntries(TXMLPersistentList<TEntry>& list, std::initializer_list<const char*> names)
{
  // Sizes count up from 1 in each call, so none is 0 and every entry shows its Size attribute.
  int size = 1;
  for (const char* name : names)
    list.Add(std::make_unique<TEntry>(QString::fromLatin1(name), size++));
}

QStringList Names(const TXMLPersistentList<TEntry>& list)
{
  QStringList names;
  for (const TEntry* entry : list)
    names.append(entry->Name);
  return names;
}

TEST(XMLLists, ElementNamesOneSeveralAndIndexed)
{
  TLists object;
  AddEntries(object.ByType, {"t"});
  AddEntries(object.Named, {"a", "b", "c"});
  AddEntries(object.Several, {"x", "y"});
  AddEntries(object.Indexed, {"i", "j"});
  TXMLDocument document;
  TXMLSerializer serializer;
  TXMLNode* root = WriteInto(document, object, serializer);
  EXPECT_TRUE(serializer.Messages.isEmpty()) << serializer.Messages.join(u'\n').toStdString();
  const TXMLNode* lists = root->FindChild(QStringLiteral("Lists"));
  EXPECT_EQ(lists->FindChild(QStringLiteral("ByType"))->InnerXML(), "<Entry Name=\"t\" Size=\"1\"/>");
  EXPECT_EQ(lists->FindChild(QStringLiteral("Named"))->InnerXML(),
            "<Row Name=\"a\" Size=\"1\"/><Row Name=\"b\" Size=\"2\"/><Row Name=\"c\" Size=\"3\"/>");
  EXPECT_EQ(lists->FindChild(QStringLiteral("Several"))->InnerXML(),
            "<First Name=\"x\" Size=\"1\"/><Second Name=\"y\" Size=\"2\"/>");
  EXPECT_EQ(lists->FindChild(QStringLiteral("Indexed"))->InnerXML(),
            "<Item0 Name=\"i\" Size=\"1\"/><Item1 Name=\"j\" Size=\"2\"/>");
  // The array is written even though both points are at their defaults, because X and Y have no
  // xoSkip0.
  EXPECT_EQ(lists->FindChild(QStringLiteral("Fixed"))->InnerXML(),
            "<Left X=\"0\" Y=\"0\"/><Right X=\"0\" Y=\"0\"/>");

  TLists read;
  // Four old entries against three in the XML: the result must be exactly the stored ones, neither
  // appended to the old nor followed by a leftover fourth.
  AddEntries(read.Named, {"old1", "old2", "old3", "old4"});
  serializer.XMLIn(read, root);
  EXPECT_EQ(Names(read.ByType), QStringList{"t"});
  EXPECT_EQ(Names(read.Named), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(read.Named[2]->Size, 3);
  EXPECT_EQ(Names(read.Several), (QStringList{"x", "y"}));
  EXPECT_EQ(Names(read.Indexed), (QStringList{"i", "j"}));
}

TEST(XMLLists, AnEmptyListWritesNoElementAndReadingEmptiesTheList)
{
  TLists object;
  TXMLDocument document;
  TXMLSerializer serializer;
  TXMLNode* root = WriteInto(document, object, serializer);
  // The container element itself is left out, not written empty.
  EXPECT_EQ(root->FindChild(QStringLiteral("Lists"))->FindChild(QStringLiteral("Named")), nullptr);
  TLists read;
  AddEntries(read.Named, {"gone"});
  // Reading treats the missing container as an empty list and removes what was there.
  serializer.XMLIn(read, root);
  EXPECT_EQ(read.Named.Count(), 0);
}

TEST(XMLLists, TooFewNamesEndTheObjectWithAMessage)
{
  TLists object;
  AddEntries(object.Named, {"before"});
  // Four items for the three names First, Second and Third.
  AddEntries(object.Several, {"1", "2", "3", "4"});
  object.Ints = {5};
  TXMLDocument document;
  TXMLSerializer serializer;
  TXMLNode* root = WriteInto(document, object, serializer);
  EXPECT_EQ(serializer.Messages,
            QStringList{"Error in TLists.Several: Not enough storage names in Several"});
  // Members after the failing one are not written.
  EXPECT_EQ(root->FindChild(QStringLiteral("Lists"))->FindChild(QStringLiteral("Ints")), nullptr);
}

TEST(XMLLists, StaticArrayByNamesAndNumberListByElements)
{
  TLists object;
  object.Fixed = {TPoint{1, 2}, TPoint{3, 4}};
  object.Ints = {7, 0, -1};
  TXMLDocument document;
  TXMLSerializer serializer;
  TXMLNode* root = WriteInto(document, object, serializer);
  const TXMLNode* lists = root->FindChild(QStringLiteral("Lists"));
  EXPECT_EQ(lists->FindChild(QStringLiteral("Fixed"))->InnerXML(),
            "<Left X=\"1\" Y=\"2\"/><Right X=\"3\" Y=\"4\"/>");
  // A zero in the middle keeps its element. Leaving it out would shift the items after it.
  EXPECT_EQ(lists->FindChild(QStringLiteral("Ints"))->InnerXML(), "<I>7</I><I>0</I><I>-1</I>");

  // A missing element resets its array item.
  lists->FindChild(QStringLiteral("Fixed"))->ClearChildren();
  // Written in lower case on purpose: the array's "Right" finds it all the same, so names are
  // matched without regard to case.
  lists->FindChild(QStringLiteral("Fixed"))->AddChild(QStringLiteral("right"))->SetAttribute(
      QStringLiteral("X"), QStringLiteral("9"));
  TLists read;
  read.Fixed[0] = TPoint{5, 5};
  serializer.XMLIn(read, root);
  // The first point held 5, 5 before reading and has no element now, so it is reset.
  EXPECT_EQ(read.Fixed[0].X, 0);
  EXPECT_EQ(read.Fixed[1].X, 9);
  EXPECT_EQ(read.Ints, (std::vector<int>{7, 0, -1}));
}

TEST(XMLLists, AnObjectIsWrittenByItsActualClass)
{
  TLists object;
  // Held by the list as a TEntry. The Extra attribute can only appear if the description of the
  // object's real class is used.
  auto big = std::make_unique<TBigEntry>(QStringLiteral("big"));
  big->Extra = QStringLiteral("more");
  object.Named.Add(std::move(big));
  auto single = std::make_unique<TBigEntry>(QStringLiteral("one"));
  single->Extra = QStringLiteral("also");
  object.Single = std::move(single);
  TXMLDocument document;
  TXMLSerializer serializer;
  TXMLNode* root = WriteInto(document, object, serializer);
  const TXMLNode* lists = root->FindChild(QStringLiteral("Lists"));
  EXPECT_EQ(lists->FindChild(QStringLiteral("Named"))->InnerXML(),
            "<Row Name=\"big\" Extra=\"more\"/>");
  EXPECT_EQ(lists->FindChild(QStringLiteral("Single"))->Attribute(QStringLiteral("Extra")), "also");

  // A pointer that points nowhere reads nothing.
  TLists read;
  serializer.XMLIn(read, root);
  EXPECT_EQ(read.Single, nullptr);
}

struct TUnnamedArray {
  PICROVA_XML_CLASS(TUnnamedArray);
  std::array<TPoint, 2> Unnamed{};
};

const TXMLTypeInfo& TUnnamedArray::XMLStaticType()
{
  // The list kind has no place in the constructor used here, so a lambda called on the spot sets
  // it before the table is built.
  static const TXMLTypeInfo info = [] {
    TXMLPersistAttribute unnamed(QStringLiteral("Unnamed"));
    // Asks for one named element per item but gives no names, and TPoint has none to offer either.
    unnamed.List = xlFixedList;
    return TXMLClassBuilder<TUnnamedArray>(QStringLiteral("TUnnamedArray"),
                                           TXMLPersistAttribute(QStringLiteral("Bad")))
        .Field(QStringLiteral("Unnamed"), &TUnnamedArray::Unnamed, unnamed)
        .Build();
  }();
  return info;
}

// Gives an item name to a single object, which makes the descriptor ask for a list where there is
// none.
struct TNotAList {
  PICROVA_XML_CLASS(TNotAList);
  TPoint Point;
};

const TXMLTypeInfo& TNotAList::XMLStaticType()
{
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TNotAList>(QStringLiteral("TNotAList"), TXMLPersistAttribute(QStringLiteral("Bad")))
          .Field(QStringLiteral("Point"), &TNotAList::Point, TXMLPersistAttribute(QStringLiteral("Point"), "P"))
          .Build();
  return info;
}

// An array of texts in the plain form, which the serializer does not handle, unlike the number
// arrays above.
struct TWords {
  PICROVA_XML_CLASS(TWords);
  std::vector<QString> Words;
};

const TXMLTypeInfo& TWords::XMLStaticType()
{
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TWords>(QStringLiteral("TWords"), TXMLPersistAttribute(QStringLiteral("Bad")))
          .Field(QStringLiteral("Words"), &TWords::Words, {QStringLiteral("Words")})
          .Build();
  return info;
}

template <class T>
QStringList MessagesOf(bool write)
{
  // Object, serializer and document are new for each call, so messages of one direction cannot
  // appear in the other.
  T object;
  TXMLSerializer serializer;
  TXMLDocument document;
  TXMLNode* root = document.CreateDocumentElement(QStringLiteral("Orvane_XML"));
  if (write) {
    serializer.XMLOut(object, root);
  } else {
    // The three classes share the element name "Bad". Only TWords has a member for the element
    // inside; the other two must report their error although their own element is absent.
    root->AddChild(QStringLiteral("Bad"))->AddChild(QStringLiteral("Words"))->SetText(QStringLiteral("a,b"));
    serializer.XMLIn(object, root);
  }
  return serializer.Messages;
}

struct TDescriptorErrorRow {
  const char* name;
  // A pointer to an instance of the template, which lets one table hold cases for different
  // classes.
  QStringList (*messages)(bool write);
  QString writeMessage;
  QString readMessage;
};
PICROVA_PRINT_ROW_BY_NAME(TDescriptorErrorRow)

class XMLDescriptorErrors : public testing::TestWithParam<TDescriptorErrorRow> {};

TEST_P(XMLDescriptorErrors, BecomeOneMessageEachWay)
{
  const TDescriptorErrorRow& row = GetParam();
  // Compared with a list of exactly one, so an error reported twice fails as well.
  EXPECT_EQ(row.messages(true), QStringList{row.writeMessage});
  EXPECT_EQ(row.messages(false), QStringList{row.readMessage});
}

INSTANTIATE_TEST_SUITE_P(
    Lists, XMLDescriptorErrors,
    testing::Values(
        TDescriptorErrorRow{"static_array_without_names", &MessagesOf<TUnnamedArray>,
                            "Error in TUnnamedArray.Unnamed: No storage name specified for \"TPoint\"",
                            "Error in TUnnamedArray.Unnamed: Array requires element names in Unnamed"},
        TDescriptorErrorRow{"list_of_a_class_without_list_support", &MessagesOf<TNotAList>,
                            "Error in TNotAList.Point: Class TPoint does not support persistence.",
                            "Error in TNotAList.Point: Class TPoint does not support persistence."},
        TDescriptorErrorRow{"array_of_texts", &MessagesOf<TWords>,
                            "Error in TWords.Words: array of type \"string\" not handled.",
                            "Error in TWords.Words: array of type \"string\" not handled."}));

// --- notification -------------------------------------------------------------

class TWatched : public TObjNoRefCount, public IXMLPersistNotify {
  PICROVA_XML_OBJECT(TWatched);

  QString Value;
  // The stages in the order they were reported: 0 and 1 while reading, 2 and 3 while writing.
  std::vector<int> Stages;
  // The default -1 equals no stage, so nothing is skipped.
  int SkipStage = -1;
  bool NodeAtBeforeRead = false;

  void XMLLoadNotify(TXMLSerializer& /*ASerializer*/, const TXMLNodeAccess& ANode, bool& AGoOn,
                     TXMLLoadStage AStage) override
  {
    Stages.push_back(AStage);
    // The node is requested through a call, and the result is kept so that the test can check it
    // afterwards.
    if (AStage == xsBeforeRead)
      NodeAtBeforeRead = ANode() != nullptr;
    // Refusing to go on at a "before" stage leaves out the object's data and also the matching
    // "after" notification.
    if (AStage == SkipStage)
      AGoOn = false;
  }
};

const TXMLTypeInfo& TWatched::XMLStaticType()
{
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TWatched>(QStringLiteral("TWatched"), TXMLPersistAttribute(QStringLiteral("Watched")))
          .Field(QStringLiteral("Value"), &TWatched::Value, {QStringLiteral("@Value")})
          .Build();
  return info;
}

struct TNotifyRow {
  const char* name;
  int skipStage;
  std::vector<int> writeStages;
  // The inner XML of the root, empty when writing was refused: not even the object's own element
  // is created then.
  QString written;
  std::vector<int> readStages;
  QString valueAfterRead;
};
PICROVA_PRINT_ROW_BY_NAME(TNotifyRow)

class XMLNotify : public testing::TestWithParam<TNotifyRow> {};

TEST_P(XMLNotify, StagesInOrderAndSkipping)
{
  const TNotifyRow& row = GetParam();
  TWatched object;
  object.Value = QStringLiteral("v");
  object.SkipStage = row.skipStage;
  TXMLDocument document;
  TXMLSerializer serializer;
  TXMLNode* root = WriteInto(document, object, serializer);
  EXPECT_EQ(object.Stages, row.writeStages);
  EXPECT_EQ(root->InnerXML(), row.written);

  TXMLNode* source = root;
  // Declared outside the condition because the source pointer may lead into it until the reading
  // is done.
  TXMLDocument full;
  // When the writing was skipped there is nothing to read, so an equivalent element is built by
  // hand and the reading half still runs.
  if (!root->FindChild(QStringLiteral("Watched"))) {
    source = full.CreateDocumentElement(QStringLiteral("Orvane_XML"));
    source->AddChild(QStringLiteral("Watched"))->SetAttribute(QStringLiteral("Value"), QStringLiteral("v"));
  }
  TWatched read;
  read.Value = QStringLiteral("old");
  read.SkipStage = row.skipStage;
  serializer.XMLIn(read, source);
  EXPECT_EQ(read.Stages, row.readStages);
  EXPECT_EQ(read.Value, row.valueAfterRead);
  // The node must be available at the first reading stage, also in the row that refuses to go on
  // there.
  EXPECT_TRUE(read.NodeAtBeforeRead);
}

// A skip affects only its own direction: refusing stage 2 leaves the reading stages complete, and
// refusing stage 0 keeps the value "old" but lets the writing finish.
INSTANTIATE_TEST_SUITE_P(
    Stages, XMLNotify,
    testing::Values(TNotifyRow{"all_four", -1, {2, 3}, "<Watched Value=\"v\"/>", {0, 1}, "v"},
                    TNotifyRow{"skip_before_write", 2, {2}, "", {0, 1}, "v"},
                    TNotifyRow{"skip_before_read", 0, {2, 3}, "<Watched Value=\"v\"/>", {0}, "old"}));

// --- properties ---------------------------------------------------------------

class TProps {
  PICROVA_XML_CLASS(TProps);

  [[nodiscard]] QString Name() const { return FName; }
  void SetName(const QString& value) { FName = value; }
  // Has no setter, and the description passes a null pointer in its place.
  [[nodiscard]] int Size() const { return FSize; }
  // Public so that the test can prepare and inspect the values without going through the
  // accessors.
  QString FName;
  int FSize = 0;
  QString Field;
};

const TXMLTypeInfo& TProps::XMLStaticType()
{
  // The properties are described first here, yet the field is written before them.
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TProps>(QStringLiteral("TProps"), TXMLPersistAttribute(QStringLiteral("Props")))
          .Property(QStringLiteral("Name"), &TProps::Name, &TProps::SetName, {QStringLiteral("Name")})
          .Property(QStringLiteral("Size"), &TProps::Size, nullptr, {QStringLiteral("Size")})
          .Field(QStringLiteral("Field"), &TProps::Field, {QStringLiteral("Field")})
          .Build();
  return info;
}

TEST(XMLProperties, FieldsFirstAndAMissingNodeKeepsTheProperty)
{
  TProps object;
  object.FName = QStringLiteral("n");
  object.FSize = 3;
  object.Field = QStringLiteral("f");
  TXMLDocument document;
  TXMLSerializer serializer;
  TXMLNode* root = WriteInto(document, object, serializer);
  EXPECT_EQ(root->InnerXML(), "<Props><Field>f</Field><Name>n</Name><Size>3</Size></Props>");

  TXMLNode* props = root->FindChild(QStringLiteral("Props"));
  props->ClearChildren();
  // Offers a value for the read-only property, to show that it is ignored, and leaves Name and
  // Field without nodes.
  props->AddChild(QStringLiteral("Size"))->SetText(QStringLiteral("9"));
  TProps read;
  read.FName = QStringLiteral("kept");
  read.FSize = 1;
  read.Field = QStringLiteral("reset");
  serializer.XMLIn(read, root);
  // A property without a node keeps its value, while the plain field checked below is emptied in
  // the same situation.
  EXPECT_EQ(read.FName, "kept");
  EXPECT_EQ(read.FSize, 1);  // read-only: never set
  EXPECT_TRUE(read.Field.isEmpty());
}

// --- documents ------------------------------------------------------------------

struct TNote {
  PICROVA_XML_CLASS(TNote);
  // Stored as an attribute, where line breaks need a character reference to survive parsing.
  QString Text;
  int Count = 0;
};

const TXMLTypeInfo& TNote::XMLStaticType()
{
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TNote>(QStringLiteral("TNote"), TXMLPersistAttribute(QStringLiteral("Note")))
          .Field(QStringLiteral("Text"), &TNote::Text, {QStringLiteral("@Text")})
          .Field(QStringLiteral("Count"), &TNote::Count, {QStringLiteral("Count")})
          .Build();
  return info;
}

// Appears as "02.00" in the document header and in mismatch messages.
constexpr std::uint16_t kTestVersion = 0x0200;
const QString kTestTitle = QStringLiteral("Test Document");

// Builds a complete document in memory: header with title and version, the note under
// Content/Note, and the save information added on saving.
QByteArray SavedNote(std::uint16_t version, const QString& title, bool compress = false)
{
  TXMLFileDocProp document;
  // Formatted with an empty indent, so each element starts a new line but none is indented.
  document.SetFormatOptions(true, QString());
  TNote note;
  note.Text = QStringLiteral("line 1\r\nline 2");
  note.Count = 2;
  document.DocumentProperties.Setup(title, version);
  document.XMLOut(note, QStringLiteral("Content/Note"));
  return document.QuickSaveToBytes(compress, version, title);
}

TEST(XMLDocument, OutputFormOfAFormattedDocument)
{
  // The product name is global state, so it is put back as soon as the document has been built,
  // before any check can end the test.
  const QString product = ovinfo::GetProductName();
  ovinfo::SetProductName(QStringLiteral("Picrova"));
  QByteArray bytes = SavedNote(kTestVersion, kTestTitle);
  ovinfo::SetProductName(product);
  // The save time and build text change from run to run.
  const qsizetype from = bytes.indexOf("<SaveDate>");
  const qsizetype to = bytes.indexOf("</ApplicationInfo>");
  // indexOf gives -1 when nothing is found, and replacing from there would garble the comparison
  // below.
  ASSERT_GT(from, 0);
  ASSERT_GT(to, from);
  bytes.replace(from, to - from, "...");
  // The output starts with a byte order mark and uses CR LF between lines. The CR LF inside the
  // attribute has become a single line feed reference.
  EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                              "<Orvane_XML>\r\n"
                              "<DocumentProperties>\r\n"
                              "<Title>Test Document</Title>\r\n"
                              "<Version>02.00</Version>\r\n"
                              "<SaveInfo>\r\n"
                              "...</ApplicationInfo>\r\n"
                              "</SaveInfo>\r\n"
                              "</DocumentProperties>\r\n"
                              "<Content>\r\n"
                              "<Note Text=\"line 1&#10;line 2\">\r\n"
                              "<Count>2</Count>\r\n"
                              "</Note>\r\n"
                              "</Content>\r\n"
                              "</Orvane_XML>\r\n"));
}

TEST(XMLDocument, ALineBreakInAnAttributeSurvivesAsLF)
{
  TXMLFileDocProp document;
  ASSERT_TRUE(document.LoadFrom(SavedNote(kTestVersion, kTestTitle)));
  TNote note;
  document.XMLIn(note, QStringLiteral("Content/Note"));
  EXPECT_EQ(note.Text, "line 1\nline 2");
  EXPECT_EQ(note.Count, 2);
  EXPECT_EQ(document.DocumentProperties.Title, kTestTitle);
  EXPECT_EQ(document.DocumentProperties.Version, kTestVersion);
  EXPECT_EQ(document.DocumentProperties.SaveInfo.AppInfo.Title, ovinfo::GetProductName());
  // Counted in days; 44000 falls in June 2020, so the check only asks for a plausible current
  // date.
  EXPECT_GT(document.DocumentProperties.SaveInfo.SaveDate, 44000.0);
}

struct THeaderRow {
  const char* name;
  // 0 means that no document is saved and the title is used as described below.
  std::uint16_t savedVersion;
  // With version 0 this is the raw content of the file, or, when empty, a sign that no file is
  // created at all.
  QString savedTitle;
  bool ok;
  QString reason;
};
PICROVA_PRINT_ROW_BY_NAME(THeaderRow)

class XMLHeaderCheck : public testing::TestWithParam<THeaderRow> {};

TEST_P(XMLHeaderCheck, QuickLoadAndCheckOfAFile)
{
  const THeaderRow& row = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("doc.xml"));
  if (row.savedVersion != 0)
    testenv::WriteFile(path, SavedNote(row.savedVersion, row.savedTitle));
  else if (!row.savedTitle.isEmpty())
    testenv::WriteFile(path, row.savedTitle.toUtf8());
  TXMLFileDocProp document;
  EXPECT_EQ(document.QuickLoadAndCheck(path, kTestVersion, kTestTitle), row.ok);
  // The reason comes after the quoted path, and a successful check leaves the message empty.
  EXPECT_EQ(document.ErrorMessage,
            row.ok ? QString() : QStringLiteral("File \"%1\": %2").arg(path, row.reason));
  // The path is remembered even when the file is missing or cannot be read.
  EXPECT_EQ(document.Serializer().TargetFile, path);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, XMLHeaderCheck,
    testing::Values(
        THeaderRow{"title_ignores_case", kTestVersion, "TEST document", true, ""},
        THeaderRow{"other_title", kTestVersion, "Another Document", false, "unexpected format"},
        THeaderRow{"older_version", 0x0100, kTestTitle, false,
                   "version mismatch (version expected 02.00, found 01.00)"},
        THeaderRow{"not_xml", 0, "plain text", false, "invalid format"},
        THeaderRow{"missing_file", 0, "", false, "not found."}));

TEST(XMLDocument, VersionListsAndRanges)
{
  TXMLDocProps props;
  props.Title = kTestTitle;
  props.Version = 0x0105;
  EXPECT_TRUE(props.Check(QStringLiteral("test DOCUMENT"), {0x0100, 0x0105}));
  // Braces give a list of exact versions, so 0x0105 is refused although it lies between the two.
  // The same kind of pair passed as two arguments is a range that includes both ends.
  EXPECT_FALSE(props.Check(kTestTitle, {0x0100, 0x0200}));
  EXPECT_TRUE(props.Check(kTestTitle, 0x0100, 0x0105));
  EXPECT_TRUE(props.Check(kTestTitle, 0x0105, 0x0200));
  EXPECT_FALSE(props.Check(kTestTitle, 0x0106, 0x0200));
  EXPECT_FALSE(props.Check(QStringLiteral("x"), 0x0100, 0x0200));
}

TEST(XMLDocument, FormatOptionsOutlastAFailedLoadAndFormatNeededIndents)
{
  TNote note;
  note.Text = QStringLiteral("x");
  note.Count = 2;
  const QByteArray head = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  const QByteArray indented = "\r\n<Orvane_XML>\r\n  <Note Text=\"x\">\r\n    <Count>2</Count>\r\n"
                              "  </Note>\r\n</Orvane_XML>\r\n";
  TXMLStream stream;
  stream.SetFormatOptions(true, QStringLiteral("  "));
  stream.XMLOut(note, QStringLiteral("Note"));
  EXPECT_EQ(stream.XMLString(), head + indented);

  EXPECT_FALSE(stream.LoadFrom("<Orvane_XML><unclosed>"));
  // A failed load leaves the document without a root, and the next XMLOut creates one again.
  EXPECT_EQ(stream.Document().DocumentElement(), nullptr);
  stream.XMLOut(note, QStringLiteral("Note"));
  // The same text as before the failed load, so the formatting choice belongs to the stream and
  // not to the document it holds.
  EXPECT_EQ(stream.XMLString(), head + indented);

  stream.SetFormatOptions(false, QString());
  // Writes to the same path again. The exact text checked below allows only one Note under the
  // root, so the new one replaces the old.
  stream.XMLOut(note, QStringLiteral("Note"));
  const QByteArray flat = stream.XMLString();
  EXPECT_TRUE(flat.startsWith(head));
  // The declaration is cut off and the ends are trimmed, because only line breaks between the
  // elements matter here.
  EXPECT_FALSE(flat.mid(head.size()).trimmed().contains('\n'));
  EXPECT_TRUE(flat.contains("<Orvane_XML><Note Text=\"x\"><Count>2</Count></Note></Orvane_XML>"));
  // An unformatted document still comes out one element per line when asked.
  stream.FormatNeeded = true;
  const QByteArray copy = stream.XMLString();
  EXPECT_TRUE(copy.startsWith(head));
  EXPECT_TRUE(copy.contains("<Note Text=\"x\">\r\n")) << copy.toStdString();
  EXPECT_TRUE(copy.endsWith("</Orvane_XML>\r\n"));
}

TEST(XMLDocument, AFailedCheckIsShownUnlessSilent)
{
  TRecordingMessageSink sink;
  // Declared after the sink, so it is destroyed first and the sink is no longer in use when it
  // goes away.
  TScopedMessageSink guard(&sink);
  TXMLFileDocProp document;
  ASSERT_TRUE(document.LoadFrom(SavedNote(0x0100, kTestTitle), false));
  const QString mismatch = QStringLiteral("version mismatch (version expected 02.00, found 01.00)");
  // The last argument makes the check silent: the reason is stored in ErrorMessage but nothing
  // reaches the sink.
  EXPECT_FALSE(document.Check(kTestTitle, kTestVersion, true));
  EXPECT_EQ(document.ErrorMessage, mismatch);
  EXPECT_TRUE(sink.Messages().empty());

  EXPECT_FALSE(document.Check(kTestTitle, kTestVersion, false));
  EXPECT_FALSE(document.DocumentProperties.CheckMessage(QStringLiteral("Other"), 0x0100));
  EXPECT_TRUE(document.Check(kTestTitle, 0x0100, false));
  // A successful check also clears the message left by an earlier failure.
  EXPECT_TRUE(document.ErrorMessage.isEmpty());
  // Only the two loud failures count; the silent one and the successful check add nothing. The
  // document reports its mismatch as an error, whereas the properties report theirs as
  // information.
  ASSERT_EQ(sink.Messages().size(), 2u);
  EXPECT_EQ(sink.Messages()[0].msg, mismatch);
  EXPECT_EQ(sink.Messages()[0].dlgType, mtError);
  EXPECT_EQ(sink.Messages()[1].msg, "unexpected format");
  EXPECT_EQ(sink.Messages()[1].dlgType, mtInformation);
}

TEST(XMLDocument, CompressedWithZlibAndReadFromZlibOrGzip)
{
  const QByteArray plain = SavedNote(kTestVersion, kTestTitle);
  const QByteArray zlib = SavedNote(kTestVersion, kTestTitle, true);
  ASSERT_GE(zlib.size(), 2);
  EXPECT_EQ(static_cast<unsigned char>(zlib[0]), 0x78);  // a zlib header, not gzip
  // The last argument selects the gzip wrapper in place of zlib.
  const QByteArray gzip = CompressBytes(plain, zcDefault, true);

  for (const QByteArray& packed : {zlib, gzip}) {
    TXMLFileDocProp document;
    // The temporary stream lives until the call has returned; the note is then read from the
    // loaded document alone.
    ASSERT_TRUE(document.QuickLoadAndCheck(*std::make_unique<TRawByteStringStream>(packed),
                                           kTestVersion, kTestTitle, true));
    TNote note;
    document.XMLIn(note, QStringLiteral("Content/Note"));
    EXPECT_EQ(note.Count, 2);
  }
  TXMLStream stream;
  // The flag has to match the data in both directions: packed bytes are not recognised as such
  // when announced as plain, and plain ones do not pass as packed.
  EXPECT_FALSE(stream.LoadFrom(zlib, false));
  EXPECT_FALSE(stream.LoadFrom(plain, true));
}

TEST(XMLDocument, ADocumentTypeIsRefusedAndNoEntityIsResolved)
{
  QTemporaryDir dir;
  const QString secret = dir.filePath(QStringLiteral("secret.txt"));
  testenv::WriteFile(secret, "TOP-SECRET-MARKER");
  // Declares one entity that refers to the file and one with a text of its own, and uses both, so
  // either being resolved would leave a recognisable word.
  const QByteArray hostile =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE Orvane_XML [<!ENTITY leak SYSTEM \"file://" + QFile::encodeName(secret) +
      "\"><!ENTITY word \"inner\">]>\n"
      "<Orvane_XML><Content><Note Text=\"&word;\"><Count>&leak;</Count></Note></Content></Orvane_XML>";
  TXMLFileDocProp document;
  EXPECT_FALSE(document.LoadFrom(hostile));
  // The document is refused as a whole, with no part of the tree kept.
  EXPECT_EQ(document.Document().DocumentElement(), nullptr);
  TRawByteStringStream stream(hostile);
  EXPECT_FALSE(document.QuickLoadAndCheck(stream, kTestVersion, kTestTitle));
  // Loaded from a stream there is no path, so the reason stands without the file prefix.
  EXPECT_EQ(document.ErrorMessage, "invalid format");
  EXPECT_FALSE(document.XMLString().contains("TOP-SECRET"));
  EXPECT_FALSE(document.XMLString().contains("inner"));
}

TEST(XMLDocument, NestingDeeperThanTheLimitIsRefused)
{
  const auto nested = [](int depth) {
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
  };
  TXMLStream stream;
  // The limit itself is still allowed; one level more is refused.
  EXPECT_TRUE(stream.LoadFrom(nested(kMaxXMLDepth)));
  EXPECT_FALSE(stream.LoadFrom(nested(kMaxXMLDepth + 1)));
}

TEST(XMLDocument, SaveToFileReplacesTheFileAndLoadFromFileReadsIt)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("note.xml"));
  // Existing content that has to be gone afterwards, or the load below would fail.
  testenv::WriteFile(path, "old contents");
  TNote note;
  note.Count = 5;
  ASSERT_TRUE(TXMLFileDocProp::SaveObjectToFile(note, path, QStringLiteral("Note"), kTestVersion,
                                                kTestTitle));
  TNote read;
  QString error;
  ASSERT_TRUE(TXMLFileDocProp::LoadObjectFromFile(read, path, QStringLiteral("Note"),
                                                  kTestVersion, kTestTitle, false, &error));
  EXPECT_EQ(read.Count, 5);
  // The same file with a higher expected version: loading fails and the reason is handed out
  // through the error pointer.
  EXPECT_FALSE(TXMLFileDocProp::LoadObjectFromFile(read, path, QStringLiteral("Note"), 0x0300,
                                                   kTestTitle, false, &error));
  // Only the end is compared, because the text in front of it contains the temporary path.
  EXPECT_TRUE(error.endsWith(QStringLiteral("(version expected 03.00, found 02.00)")));
  // Missing folders are not created; saving returns false.
  EXPECT_FALSE(TXMLStream().SaveToFile(dir.filePath(QStringLiteral("no/such/folder/x.xml"))));
}

TEST(XMLSerializer, ObjCopyAndXMLString)
{
  TLists source;
  AddEntries(source.Named, {"p", "q"});
  source.Ints = {1, 2};
  TLists copy;
  TXMLSerializer serializer;
  // Copies whatever the description stores, and the target needs no preparation.
  serializer.ObjCopy(source, copy);
  EXPECT_EQ(Names(copy.Named), (QStringList{"p", "q"}));
  EXPECT_EQ(copy.Ints, source.Ints);
  // The members stand directly under the root, without the "Lists" element that XMLOut would put
  // around them.
  EXPECT_TRUE(serializer.XMLString(source).contains("<Orvane_XML><Named><Row Name=\"p\""));
}



}  // namespace
