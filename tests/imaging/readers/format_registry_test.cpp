/*
 * Pins down the registry that maps extensions and file contents to picture classes. The fixture
 * fills a fresh list through the reader step and then the thumbnail step. The first tests compare
 * its views: the extension entries, the class entries that count their extensions, and the mirror,
 * which keeps a log of registrations and supplies the filter text. Small lists with two made-up
 * classes then show refusing, replacing and unregistering. The last part feeds crafted headers to
 * the content lookup and loads pictures through the classes found. One test uses the global list
 * and needs it to be null at its start.
 */
#include "imaging/readers/format_registry.h"

#include "imaging/bitmap/bitmap_res.h"
#include "imaging/readers/cut_graphic.h"
#include "imaging/readers/ged_graphic.h"
#include "imaging/readers/gif_graphic.h"
#include "imaging/readers/jp2_image.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/readers/pcx_graphic.h"
#include "imaging/readers/platform_pictures.h"
#include "imaging/readers/ppm_graphic.h"
#include "imaging/readers/psd_graphic.h"
#include "imaging/readers/psp_graphic.h"
#include "imaging/readers/reader_graphic.h"
#include "imaging/readers/rla_graphic.h"
#include "imaging/readers/sgi_graphic.h"
#include "imaging/readers/targa_graphic.h"
#include "imaging/readers/tiff_graphic.h"
#include "imaging/readers/autodesk_graphic.h"
#include "imaging/readers/eps_graphic.h"
#include "imaging/readers/pcd_graphic.h"

#include "tests/support/test_env.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// The registry as the two start-up steps leave it, on a list of the test's own.
class StartedRegistry : public testing::Test {
protected:
  // The order matters: the thumbnail step moves bmp and png away from the classes the reader step
  // gave them. GoogleTest builds a new fixture for each test, so no test sees another's changes to
  // the list.
  StartedRegistry()
  {
    RegisterReaderFileFormats(list);
    RegisterThumbnailFileFormats(list);
  }
  TFileFormatList list;
};

struct TExpectedRow {
  const char* extension;
  const TGraphicClass* graphicClass;
  const char* description;  // the entry's own
};

TEST_F(StartedRegistry, ExtensionsInTableOrderWithTheirClasses)
{
  // A replaced extension keeps its place: bmp is still first and png still stands before ged,
  // although both got their final class in the second step. The seven extensions that were new in
  // that step, jp2 to pgx, come last. An empty description means the entry has no text of its own.
  const std::vector<TExpectedRow> expected = {
    {"bmp", &BitmapResClass(), ""},
    {"ico", &TIcon::Class, ""},
    {"wmf", &TMetafile::Class, ""},
    {"emf", &TMetafile::Class, "Windows enhanced meta files"},
    {"jfif", &TJPEGImage::Class, "JFIF images"},
    {"jpg", &TJPEGImage::Class, "JPG images"},
    {"jpe", &TJPEGImage::Class, "JPE images"},
    {"jpeg", &TJPEGImage::Class, "JPEG images"},
    {"rle", &TBitmapPicture::Class, "Run length encoded Windows bitmaps"},
    {"dib", &TBitmapPicture::Class, "Device independant Windows bitmaps"},
    {"win", &TTargaGraphic::Class, ""},
    {"vst", &TTargaGraphic::Class, ""},
    {"vda", &TTargaGraphic::Class, ""},
    {"tga", &TTargaGraphic::Class, ""},
    {"icb", &TTargaGraphic::Class, ""},
    {"tiff", &TTIFFGraphic::Class, "Macintosh TIFF images"},
    {"tif", &TTIFFGraphic::Class, "PC TIF images"},
    {"fax", &TTIFFGraphic::Class, "GFI fax images"},
    {"eps", &TEPSGraphic::Class, ""},
    {"pcx", &TPCXGraphic::Class, ""},
    {"pcc", &TPCXGraphic::Class, ""},
    {"scr", &TPCXGraphic::Class, "Word 5.x screen capture images"},
    {"rpf", &TRLAGraphic::Class, ""},
    {"rla", &TRLAGraphic::Class, ""},
    {"sgi", &TSGIGraphic::Class, "SGI true color images"},
    {"rgba", &TSGIGraphic::Class, "SGI true color images with alpha"},
    {"rgb", &TSGIGraphic::Class, "SGI true color images"},
    {"bw", &TSGIGraphic::Class, "SGI black/white images"},
    {"psd", &TPSDGraphic::Class, ""},
    {"pdd", &TPSDGraphic::Class, ""},
    {"ppm", &TPPMGraphic::Class, "Portable pixel map images"},
    {"pgm", &TPPMGraphic::Class, "Portable gray map images"},
    {"pbm", &TPPMGraphic::Class, "Portable bitmap images"},
    {"cel", &TAutodeskGraphic::Class, ""},
    {"pic", &TAutodeskGraphic::Class, ""},
    {"pcd", &TPCDGraphic::Class, ""},
    {"gif", &TGIFGraphic::Class, ""},
    {"cut", &TCUTGraphic::Class, ""},
    {"psp", &TPSPGraphic::Class, ""},
    {"png", &TPngImage::Class, ""},
    {"ged", &TGEDGraphic::Class, ""},
    {"jp2", &JP2ImageClass(), ""},
    {"j2k", &JP2ImageClass(), ""},
    {"jpc", &JP2ImageClass(), ""},
    {"pnm", &JP2ImageClass(), "PNM Images"},
    {"ras", &JP2ImageClass(), "RAS images"},
    {"mif", &JP2ImageClass(), "MIF images"},
    {"pgx", &JP2ImageClass(), "PGX images"},
  };
  const auto& entries = list.ExtensionList();
  // Stops the test on a length mismatch, since the loop indexes both lists by the same number.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].extension);
    EXPECT_EQ(entries[i]->Extension, expected[i].extension);
    EXPECT_EQ(entries[i]->ClassReference->GraphicClass, expected[i].graphicClass);
    EXPECT_EQ(entries[i]->Description, expected[i].description);
  }
}

TEST_F(StartedRegistry, ClassEntriesInFirstRegistrationOrderWithCounts)
{
  // The counts add up to the 48 extensions. TBitmapPicture keeps its first place from registering
  // bmp but now counts just rle and dib, because bmp moved to BitmapResClass(). PNGGraphicClass()
  // is absent: png was its one extension, and a class whose count reaches zero is dropped.
  const std::vector<std::tuple<const TGraphicClass*, const char*, int>> expected = {
    {&TBitmapPicture::Class, "Windows bitmaps", 2},
    {&TIcon::Class, "Windows icons", 1},
    {&TMetafile::Class, "Windows metafiles", 2},
    {&TJPEGImage::Class, "JPG images", 4},
    {&TTargaGraphic::Class, "Truevision images", 5},
    {&TTIFFGraphic::Class, "Tagged image file format images", 3},
    {&TEPSGraphic::Class, "Encapsulated Postscript images", 1},
    {&TPCXGraphic::Class, "ZSoft Paintbrush images", 3},
    {&TRLAGraphic::Class, "Alias/Wavefront images", 2},
    {&TSGIGraphic::Class, "SGI images", 4},
    {&TPSDGraphic::Class, "Photoshop images", 2},
    {&TPPMGraphic::Class, "Portable map images", 3},
    {&TAutodeskGraphic::Class, "Autodesk images", 2},
    {&TPCDGraphic::Class, "Kodak Photo-CD images", 1},
    {&TGIFGraphic::Class, "CompuServe images", 1},
    {&TCUTGraphic::Class, "Dr. Halo images", 1},
    {&TPSPGraphic::Class, "Paintshop Pro images", 1},
    {&TGEDGraphic::Class, "Arts & Letters thumbnail images", 1},
    {&JP2ImageClass(), "Jpeg 2000 images", 7},
    {&BitmapResClass(), "Windows bitmaps", 1},
    {&TPngImage::Class, "Portable network graphic images", 1},
  };
  const auto& classes = list.ClassList();
  ASSERT_EQ(classes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(std::get<1>(expected[i]));
    EXPECT_EQ(classes[i]->GraphicClass, std::get<0>(expected[i]));
    EXPECT_EQ(classes[i]->Description, std::get<1>(expected[i]));
    EXPECT_EQ(classes[i]->Count, std::get<2>(expected[i]));
  }
}

TEST_F(StartedRegistry, MirrorHasOneEntryPerRegistrationAndTheLatestWins)
{
  const auto& mirror = list.Mirror().Entries();
  // The reader step makes 41 entries and the thumbnail step 9 more: seven new extensions plus bmp
  // and png again. A replacement is appended here and does not overwrite the older entry.
  ASSERT_EQ(mirror.size(), 50u);
  EXPECT_EQ(mirror[3].Extension, "emf");
  EXPECT_EQ(mirror[3].Description, "Windows enhanced meta files");
  EXPECT_EQ(mirror[10].Extension, "win");
  EXPECT_EQ(mirror[11].Description, "Truevision images");  // vst takes its class's text
  // The entry from the first step survives at its old index with its old class. A lookup by
  // extension still gives TPngImage, because the later entry at index 49 wins.
  EXPECT_EQ(mirror[39].GraphicClass, &PNGGraphicClass());
  EXPECT_EQ(mirror[49].Extension, "png");
  EXPECT_EQ(mirror[49].GraphicClass, &TPngImage::Class);
  EXPECT_EQ(list.Mirror().GraphicClassOf("bmp"), &BitmapResClass());
  EXPECT_EQ(list.Mirror().GraphicClassOf("PNG"), &TPngImage::Class);
  EXPECT_EQ(list.Mirror().GraphicClassOf("rle"), &TBitmapPicture::Class);
  EXPECT_EQ(list.Mirror().GraphicClassOf("xyz"), nullptr);
}

// The folder list's reading of the filter text: pairs at "|", the first
// skipped, the description cut before its last "(", the extension from the
// mask's third character, each extension once with its first description.
std::map<QString, QString> ReadAsFolderList(const QString& filter, int* pairs)
{
  // Descriptions land at even indexes and masks at odd ones, so half the number of parts is the
  // number of pairs, the all-formats pair included.
  const QStringList parts = filter.split(u'|');
  *pairs = int(parts.size() / 2);
  std::map<QString, QString> result;
  // Starts at 2 to pass over the all-formats pair. "Windows bitmaps (*.bmp)" followed by "*.bmp"
  // becomes the key "bmp" with the text "Windows bitmaps".
  for (qsizetype i = 2; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    if (description.endsWith(u')')) {
      description.truncate(description.lastIndexOf(u'('));
      description = description.trimmed();
    }
    const QString extension = parts[i + 1].mid(2);
    // A second pair for the same extension is dropped, so the text of the older registration is
    // the one kept.
    if (!description.isEmpty() && !result.count(extension))
      result[extension] = description;
  }
  return result;
}

TEST_F(StartedRegistry, FilterTextReadsAsTheFolderListExpects)
{
  const QString filter = list.Mirror().GraphicFilter();
  EXPECT_TRUE(filter.startsWith("All (*.bmp;*.ico;*.wmf;*.emf;*.jfif;")) << filter.toStdString();
  EXPECT_TRUE(filter.contains("|Windows bitmaps (*.bmp)|*.bmp|Windows icons (*.ico)|*.ico|"));
  int pairs = 0;
  const auto table = ReadAsFolderList(filter, &pairs);
  // The 50 mirror entries plus the all-formats pair. The table has 48 keys because bmp and png
  // appear twice among the 50.
  EXPECT_EQ(pairs, 51);
  EXPECT_EQ(table.size(), 48u);
  EXPECT_EQ(table.at("bmp"), "Windows bitmaps");
  EXPECT_EQ(table.at("emf"), "Windows enhanced meta files");
  EXPECT_EQ(table.at("jpg"), "JPG images");
  EXPECT_EQ(table.at("icb"), "Truevision images");
  EXPECT_EQ(table.at("png"), "Portable network graphic images");
  EXPECT_EQ(table.at("j2k"), "Jpeg 2000 images");
  EXPECT_EQ(table.at("pgx"), "PGX images");
  // The all-formats pair lists each extension once.
  const QString all = filter.section(u'|', 1, 1);
  EXPECT_EQ(all.count("*.bmp"), 1);
  EXPECT_EQ(all.split(u';').size(), 48);
}

struct TExtensionCase {
  const char* name;
  const char* text;
  // A function and not a pointer, so the class is fetched when the test body runs and not while
  // the table of rows is being built.
  std::function<const TGraphicClass*()> expected;
};
PICROVA_PRINT_ROW_BY_NAME(TExtensionCase)

class ExtensionParsing : public StartedRegistry,
                         public testing::WithParamInterface<TExtensionCase> {};

TEST_P(ExtensionParsing, FindsTheClassOfTheExtension)
{
  EXPECT_EQ(list.GraphicFromExtension(QString::fromUtf8(GetParam().text)), GetParam().expected());
}

const auto Jpeg = [] { return &TJPEGImage::Class; };
// The return type is spelled out because a lambda that returns nullptr would otherwise deduce
// std::nullptr_t and not a class pointer.
const auto None = []() -> const TGraphicClass* { return nullptr; };

INSTANTIATE_TEST_SUITE_P(
  Texts, ExtensionParsing,
  testing::Values(TExtensionCase{"FullNameUpperCase", "/home/u/Photos/IMG_0001.JPG", Jpeg},
                  TExtensionCase{"DotExtension", ".jpg", Jpeg},
                  TExtensionCase{"BareExtension", "jpg", Jpeg},
                  TExtensionCase{"BareUpperCase", "JPEG", Jpeg},
                  TExtensionCase{"NoExtensionInDottedFolder", "/tmp/holiday.2023/picture", None},
                  TExtensionCase{"Empty", "", None},
                  TExtensionCase{"TrailingDot", "picture.", None},
                  TExtensionCase{"LastDotCounts", "archive.jpg.gz", None},
                  TExtensionCase{"Png", "png", [] { return &TPngImage::Class; }},
                  TExtensionCase{"BmpGoesToTheBitmapWithResolution", "a.bmp",
                                 [] { return &BitmapResClass(); }},
                  TExtensionCase{"DibStaysWithTheBitmap", "dib",
                                 [] { return &TBitmapPicture::Class; }},
                  TExtensionCase{"J2k", "x.j2k", [] { return &JP2ImageClass(); }},
                  TExtensionCase{"Targa", "SCAN.TGA", [] { return &TTargaGraphic::Class; }},
                  TExtensionCase{"Unknown", "photo.xyz", None}),
  [](const auto& info) { return std::string(info.param.name); });

// ---- registration

namespace classes {
// These two serve as identities: the tests compare their addresses and never create a picture from
// them, so the last two members can stay null.
const TGraphicClass A{"TA", &TGraphic::Class, nullptr, nullptr};
const TGraphicClass B{"TB", &TGraphic::Class, nullptr, nullptr};
}  // namespace classes

TEST(FileFormatList, RegisteringTwiceWithoutReplaceRaisesAndChangesNothing)
{
  TFileFormatList list;
  // The arguments are the extension, the common description of the class, the entry's own
  // description, the replace flag and the class.
  list.RegisterFileFormat("abc", "A pictures", "", false, classes::A);
  try {
    // The clash is found without regard to case, yet the message repeats the extension as this
    // call spelled it. The failed call must leave no trace of the second class in the extensions,
    // the classes or the mirror.
    list.RegisterFileFormat("ABC", "B pictures", "", false, classes::B);
    FAIL() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Attempt to register ABC twice.");
  }
  ASSERT_EQ(list.ExtensionList().size(), 1u);
  ASSERT_EQ(list.ClassList().size(), 1u);
  EXPECT_EQ(list.ClassList()[0]->Description, "A pictures");
  EXPECT_EQ(list.Mirror().Entries().size(), 1u);
  EXPECT_EQ(list.GraphicFromExtension("abc"), &classes::A);
}

TEST(FileFormatList, ReplaceMovesTheExtensionAndDropsAnEmptiedClass)
{
  TFileFormatList list;
  list.RegisterFileFormat("abc", "A pictures", "Own text", false, classes::A);
  list.RegisterFileFormat("abd", "", "", false, classes::A);
  // Moves abc from A to B. A drops from 2 extensions to 1, B starts with 1, and the entry keeps
  // its index and its own text because this call passes an empty one.
  list.RegisterFileFormat("abc", "B pictures", "", true, classes::B);
  EXPECT_EQ(list.GraphicFromExtension("abc"), &classes::B);
  EXPECT_EQ(list.GraphicFromExtension("abd"), &classes::A);
  EXPECT_EQ(list.ExtensionList()[0]->Description, "Own text");
  ASSERT_EQ(list.ClassList().size(), 2u);
  EXPECT_EQ(list.ClassList()[0]->Count, 1);
  EXPECT_EQ(list.ClassList()[1]->Count, 1);
  // The mirror entry of the replacing call takes the new class's text.
  EXPECT_EQ(list.Mirror().Entries().back().Description, "B pictures");

  // Takes the last extension from A, so A's class entry disappears, B moves up to index 0 and its
  // count becomes 2.
  list.RegisterFileFormat("abd", "", "", true, classes::B);
  ASSERT_EQ(list.ClassList().size(), 1u);
  EXPECT_EQ(list.ClassList()[0]->GraphicClass, &classes::B);
  EXPECT_EQ(list.ClassList()[0]->Count, 2);
}

TEST(FileFormatList, ReplaceWithTheSameClassLeavesTheListsAlone)
{
  TFileFormatList list;
  list.RegisterFileFormat("abc", "A pictures", "", false, classes::A);
  // The extension already belongs to this class, so its count must not rise to 2 and "Other text"
  // must not replace the common description. The mirror still records the call and grows to two
  // entries.
  list.RegisterFileFormat("abc", "Other text", "", true, classes::A);
  ASSERT_EQ(list.ClassList().size(), 1u);
  EXPECT_EQ(list.ClassList()[0]->Count, 1);
  EXPECT_EQ(list.ClassList()[0]->Description, "A pictures");
  EXPECT_EQ(list.Mirror().Entries().size(), 2u);
}

TEST(FileFormatList, CommonDescriptionOverwritesAndEmptyExtensionIsIgnored)
{
  TFileFormatList list;
  // An empty extension registers nothing, not even the class.
  list.RegisterFileFormat("", "X", "", false, classes::A);
  EXPECT_TRUE(list.ClassList().empty());
  list.RegisterFileFormat("abc", "First", "", false, classes::A);
  list.RegisterFileFormat("abd", "Second", "", false, classes::A);
  // The class entry is shared, so the later text replaces the earlier one. The mirror entries are
  // copies made at each call and keep the text they were given.
  EXPECT_EQ(list.ClassList()[0]->Description, "Second");
  EXPECT_EQ(list.Mirror().Entries()[0].Description, "First");
  EXPECT_EQ(list.Mirror().Entries()[1].Description, "Second");
}

TEST(FileFormatList, UnregisterByExtensionAndByClass)
{
  TFileFormatList list;
  list.RegisterFileFormat("a1", "A", "", false, classes::A);
  list.RegisterFileFormat("b1", "B", "", false, classes::B);
  list.RegisterFileFormat("a2", "", "", false, classes::A);
  // An unknown extension is ignored, even though the class passed with it is registered.
  list.UnregisterFileFormat("zz", classes::A);
  EXPECT_EQ(list.ExtensionList().size(), 3u);
  list.UnregisterFileFormat("A1", classes::B);  // the extension decides, not the class
  EXPECT_EQ(list.GraphicFromExtension("a1"), nullptr);
  EXPECT_EQ(list.ClassList()[0]->Count, 1);
  // A still owns a2, so the mirror keeps its three entries, the one for a1 included. Mirror
  // entries are removed per class, not per extension.
  EXPECT_EQ(list.Mirror().Entries().size(), 3u);
  // A's count goes from 1 to 0, which drops the class and both its mirror entries and leaves just
  // the one for b1.
  list.UnregisterFileFormat("a2", classes::A);
  ASSERT_EQ(list.ClassList().size(), 1u);
  EXPECT_EQ(list.Mirror().Entries().size(), 1u);  // A's entries went with its class
  list.RegisterFileFormat("b2", "", "", false, classes::B);
  // With an empty extension the class decides: b1 and b2 go together, and the three lists end up
  // empty.
  list.UnregisterFileFormat("", classes::B);
  EXPECT_TRUE(list.ClassList().empty());
  EXPECT_TRUE(list.ExtensionList().empty());
  EXPECT_TRUE(list.Mirror().Entries().empty());
}

TEST(FileFormatList, GlobalListLivesFromStartUpToShutDown)
{
  // The global list belongs to the whole process, so this test relies on nothing having left it
  // initialised and closes it again at its end.
  ASSERT_EQ(GlobalFileFormatList(), nullptr);
  InitializeReaderFileFormats();
  ASSERT_NE(GlobalFileFormatList(), nullptr);
  EXPECT_EQ(GlobalFileFormatList()->ExtensionList().size(), 41u);
  EXPECT_EQ(GlobalFileFormatList()->GraphicFromExtension("png"), &PNGGraphicClass());
  InitializeThumbnailFileFormats();
  // Adds seven extensions, from 41 to 48, and not nine: bmp and png exist already and just change
  // their class.
  EXPECT_EQ(GlobalFileFormatList()->ExtensionList().size(), 48u);
  EXPECT_EQ(GlobalFileFormatList()->GraphicFromExtension("png"), &TPngImage::Class);
  FinalizeReaderFileFormats();
  EXPECT_EQ(GlobalFileFormatList(), nullptr);
}

TEST(FileFormatList, ShutDownUnregistersTheReadersFromTheMirror)
{
  TFileFormatList list;
  RegisterReaderFileFormats(list);
  RegisterThumbnailFileFormats(list);
  // Passing an empty name removes a class with its extensions. PNGGraphicClass() had already lost
  // png to TPngImage, so its removal must not take the newer png entry out of the mirror.
  for (const TGraphicClass* c : {&TTargaGraphic::Class, &TGIFGraphic::Class, &PNGGraphicClass()})
    list.UnregisterFileFormat(QString(), *c);
  EXPECT_EQ(list.GraphicFromExtension("tga"), nullptr);
  EXPECT_EQ(list.Mirror().GraphicClassOf("tga"), nullptr);
  EXPECT_EQ(list.Mirror().GraphicClassOf("png"), &TPngImage::Class);
  list.Clear();
  EXPECT_TRUE(list.Mirror().Entries().empty());
}

// ---- content detection

QByteArray Header(int size, std::initializer_list<std::pair<int, QByteArray>> parts)
{
  // Builds a zero-filled block of the exact size and lays the given pieces over it. Each piece
  // replaces as many bytes as it has, so the block keeps its size as long as the piece ends inside
  // it; {16, "\x18"} in a block of 19 sets one byte.
  QByteArray data(size, '\0');
  for (const auto& [offset, bytes] : parts)
    data.replace(offset, bytes.size(), bytes);
  return data;
}

struct TContentCase {
  const char* name;
  QByteArray data;
  // Null means that no reader may accept the data.
  const TGraphicClass* expected;
};
PICROVA_PRINT_ROW_BY_NAME(TContentCase)

class ContentDetection : public StartedRegistry,
                         public testing::WithParamInterface<TContentCase> {};

TEST_P(ContentDetection, PicksTheFirstReaderThatAccepts)
{
  const QByteArray& data = GetParam().data;
  EXPECT_EQ(list.GraphicFromContent(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                    data.size()),
            GetParam().expected);
}

// The length is given because the text contains a zero byte: 4 characters, the zero and 14 more
// make 19. Without the length the array would end after "A&L-".
const QByteArray kGED("A&L-\0arts & letters", 19);

// Several rows sit at a limit. A Targa header is accepted with 19 bytes and refused with 18. The
// TIFF offset 8 lies inside the 64 bytes, while 0x40 is 64, equal to the size, and is refused.
// Some signatures match in either case, such as "gif89a", but "pcd" in small letters does not. PNG
// and BMP data give null because their classes are reached by extension.
INSTANTIATE_TEST_SUITE_P(
  Headers, ContentDetection,
  testing::Values(
    TContentCase{"TargaFirst", Header(19, {{2, "\x02"}, {16, "\x18"}}), &TTargaGraphic::Class},
    TContentCase{"TargaNeedsMoreThan18Bytes", Header(18, {{2, "\x02"}, {16, "\x18"}}), nullptr},
    TContentCase{"TargaUnknownDepth", Header(19, {{2, "\x02"}, {16, "\x11"}}), nullptr},
    TContentCase{"TiffLittleEndian", Header(64, {{0, QByteArray("II*\0\x08\0\0\0", 8)}}),
                 &TTIFFGraphic::Class},
    TContentCase{"TiffBigEndian", Header(64, {{0, QByteArray("MM\0*\0\0\0\x08", 8)}}),
                 &TTIFFGraphic::Class},
    TContentCase{"TiffOffsetAtTheSizeIsRejected",
                 Header(64, {{0, QByteArray("II*\0\x40\0\0\0", 8)}}), nullptr},
    TContentCase{"Eps",
                 Header(64, {{0, "\xC5\xD0\xD3\xC6"}, {20, QByteArray("\x1E\0\0\0\x01", 5)}}),
                 &TEPSGraphic::Class},
    TContentCase{"Pcx", Header(129, {{0, QByteArray("\x0A\x05\x01", 3)}}), &TPCXGraphic::Class},
    TContentCase{"Rla", Header(741, {{26, "\xFF\xFE"}, {580, "RGB"}}), &TRLAGraphic::Class},
    TContentCase{"Sgi", Header(513, {{0, QByteArray("\x01\xDA\x01\x01\x00\x03", 6)}}),
                 &TSGIGraphic::Class},
    TContentCase{"Psd", Header(27, {{0, QByteArray("8bps\0\x01", 6)}}), &TPSDGraphic::Class},
    TContentCase{"Ppm", Header(11, {{0, "P6"}}), &TPPMGraphic::Class},
    TContentCase{"Autodesk", Header(33, {{0, "\x19\x91"}, {10, QByteArray("\x08\0", 2)}}),
                 &TAutodeskGraphic::Class},
    TContentCase{"PcdOverview", Header(6145, {{0, "PCD_OPA"}}), &TPCDGraphic::Class},
    TContentCase{"PcdImagePack", Header(6145, {{2048, "PCD"}}), &TPCDGraphic::Class},
    TContentCase{"PcdIsCaseExact", Header(6145, {{2048, "pcd"}}), nullptr},
    TContentCase{"Gif", Header(23, {{0, "gif89a"}}), &TGIFGraphic::Class},
    TContentCase{"Psp", Header(37, {{0, "PAINT SHOP PRO IMAGE FILE"}, {32, "\x04"}}),
                 &TPSPGraphic::Class},
    TContentCase{"PspOldVersion", Header(37, {{0, "Paint Shop Pro Image File"}, {32, "\x02"}}),
                 nullptr},
    TContentCase{"Ged", Header(128, {{0, kGED}, {31, "\x85_"}, {127, "Q"}}), &TGEDGraphic::Class},
    TContentCase{"GedTooShortForTheBytesItReads", Header(100, {{0, kGED}, {31, "\x85_"}}),
                 nullptr},
    TContentCase{"PngIsFoundByExtensionOnly",
                 Header(64, {{0, QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16)}}), nullptr},
    TContentCase{"BmpIsFoundByExtensionOnly", Header(64, {{0, "BM"}}), nullptr},
    TContentCase{"Nothing", QByteArray(), nullptr}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartedRegistry, ContentOfAStreamKeepsItsPosition)
{
  const QByteArray gif = Header(40, {{0, "GIF89a"}});
  QBuffer buffer;
  buffer.setData(gif);
  buffer.open(QIODevice::ReadOnly);
  // The signature is at offset 0 and the bytes from 17 on are zero, so the lookup must read from
  // the start and then put the position back.
  buffer.seek(17);
  EXPECT_EQ(list.GraphicFromContent(buffer), &TGIFGraphic::Class);
  EXPECT_EQ(buffer.pos(), 17);

  QTemporaryDir dir;
  const QString path = dir.filePath("picture.bin");
  testenv::WriteFile(path, gif);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  file.seek(30);
  EXPECT_EQ(list.GraphicFromContent(file), &TGIFGraphic::Class);
  EXPECT_EQ(file.pos(), 30);
  // Reads on from the file to prove that the real read position was restored too: offset 30 holds
  // a filler zero, while the start would give "G".
  EXPECT_EQ(file.read(1), QByteArray(1, '\0'));
}

TEST_F(StartedRegistry, ContentOfAnEmptyFileIsAFileError)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("empty.tga");
  testenv::WriteFile(path, QByteArray());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // An empty file raises the error, but an empty buffer, tested below, just finds no class.
  EXPECT_THROW(list.GraphicFromContent(file), EGraphicFileError);
  QBuffer empty;
  empty.open(QIODevice::ReadOnly);
  EXPECT_EQ(list.GraphicFromContent(empty), nullptr);
}

TEST_F(StartedRegistry, ClassesOfOtherModulesRaiseTheirFormatErrorUntilTheyLand)
{
  // The class can be created, but loading must end in the invalid-image error. ADD_FAILURE, unlike
  // FAIL, does not leave the function, so the loop could go on to a further class.
  for (const TGraphicClass* c : {&PNGGraphicClass()}) {
    const auto picture = c->Create();
    try {
      picture->LoadFromBytes(QByteArray("data"));
      ADD_FAILURE() << c->Name << " loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_TRUE(e.Message().startsWith("Cannot load image. Invalid or unexpected ")) << e.what();
    }
  }
}

TEST_F(StartedRegistry, TheJpegExtensionsMakeTheJpegPicture)
{
  QImage image(8, 4, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QBuffer jpeg;
  jpeg.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&jpeg, "JPEG"));
  // Follows the whole path from a file name to its class, from the class to a new object and from
  // there to loaded data. Qt writes the JPEG bytes, so the input does not depend on the code under
  // test.
  const TGraphicClass* c = list.GraphicFromExtension("photo.jpe");
  ASSERT_EQ(c, &TJPEGImage::Class);
  const auto picture = c->Create();
  picture->LoadFromBytes(jpeg.data());
  EXPECT_EQ(picture->Width(), 8);
  EXPECT_EQ(picture->Height(), 4);
}

TEST_F(StartedRegistry, ClassChains)
{
  EXPECT_TRUE(TGIFGraphic::Class.InheritsFrom(TReaderGraphic::Class));
  EXPECT_TRUE(TGIFGraphic::Class.InheritsFrom(TBitmapPicture::Class));
  EXPECT_TRUE(BitmapResClass().InheritsFrom(TBitmapPicture::Class));
  // The function must hand out the very object that the static member is, not an equal copy,
  // because the lookups are compared by address.
  EXPECT_EQ(&BitmapResClass(), &TBitmapRes::Class);
  EXPECT_EQ(&JP2ImageClass(), &TJP2Image::Class);
  EXPECT_FALSE(TPngImage::Class.InheritsFrom(TReaderGraphic::Class));
  EXPECT_FALSE(TJPEGImage::Class.InheritsFrom(TBitmapPicture::Class));
  // The name stored in the class record differs from the C++ type name.
  EXPECT_STREQ(TBitmapPicture::Class.Name, "TBitmap");
}

}  // namespace
