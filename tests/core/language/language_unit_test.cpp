/*
 * Checks a single language unit from its stored form to its use: saving and loading the XML
 * document, captions with their counters and states, references between items, sorting and
 * searching, Pascal export, display names, and the options that say which languages are valid.
 * Units consult a process-wide host for the valid and active languages and for the general unit,
 * so the fixture installs its own host and puts the former one back. Many tests build a unit in
 * memory, save it to bytes or a file and read it into a second unit; others feed handwritten
 * documents to the reader. Flags that filter while reading, and the host's active language, must
 * be set before the load. Messages to the user are caught by a recording sink and compared.
 */
#include "core/language/common_texts.h"
#include "core/language/language_export.h"
#include "core/language/language_ids.h"
#include "core/language/language_options.h"
#include "core/language/language_unit.h"
#include "core/message_sink.h"
#include "core/files/streams.h"
#include "core/system/version_info.h"
#include "core/xml/xml_stream.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

// The built-in units and options taken away for a test and put back; the
// resource functions live in the global namespace.
static void DropBuiltInLanguageResources()
{
  Q_CLEANUP_RESOURCE(picrova_languages);
}
// Has to follow a drop, as the registration is process-wide and later tests would otherwise find
// no built-in units or options.
static void RestoreBuiltInLanguageResources()
{
  Q_INIT_RESOURCE(picrova_languages);
}

namespace {

const QString ENU = QStringLiteral("ENU");
const QString DEU = QStringLiteral("DEU");
const QString FRA = QStringLiteral("FRA");

// Every test runs against a manager of its own, with three valid languages.
class LanguageTest : public testing::Test {
protected:
  // Installing a host returns the one that was in place, which TearDown needs. The valid languages
  // matter from the first unit on, because a unit takes its language list from them.
  void SetUp() override
  {
    FPrevious = SetLanguageHost(&Host);
    Host.SetValidLanguages({ENU, DEU, FRA});
  }
  // The former host is put back before the fixture's own host is destroyed, so the global pointer
  // does not outlive its target. The options are reset because several tests turn on the editing
  // mode.
  void TearDown() override
  {
    SetLanguageHost(FPrevious);
    ResetLanguageOptions();
  }

  TBasicLanguageHost Host;
  TRecordingMessageSink Sink;
  // Comes after the sink, so it is destroyed first and messages stop going to the sink before that
  // disappears.
  TScopedMessageSink SinkGuard{&Sink};

private:
  TLanguageHost* FPrevious = nullptr;
};

// Puts back the product name and build date that a test sets.
struct TVersionGuard {
  // Both values are captured when the guard is created, so it must stand before the first call
  // that changes them.
  QString product = ovinfo::GetProductName();
  ovinfo::TBuildDate date = ovinfo::GetBuildDate();
  // Restores on leaving the scope, also when a failed ASSERT ends the test early.
  ~TVersionGuard()
  {
    ovinfo::SetBuildDate(date.Year, date.Month, date.Day);
    ovinfo::SetProductName(product);
  }
};

// Builds the smallest document the reader accepts, with the unit id "demo". The items are inserted
// as they are and must already be valid XML; title and version can be changed to provoke a
// refusal.
QByteArray UnitDocument(const QByteArray& items, const QByteArray& title = "Orvane Language File",
                        const QByteArray& version = "02.00")
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Orvane_XML><DocumentProperties><Title>" + title +
         "</Title><Version>" + version +
         "</Version></DocumentProperties><Content><LanguageUnits><LanguageUnit>"
         "<UnitID>demo</UnitID><LanguageItems>" +
         items + "</LanguageItems></LanguageUnit></LanguageUnits></Content></Orvane_XML>";
}

bool LoadBytes(TLanguage& unit, const QByteArray& bytes, bool compressed = false)
{
  TRawByteStringStream stream(bytes);
  return unit.LoadFromStream(stream, compressed);
}

// The buffer writes straight into the byte array, so the returned bytes are exactly what a file
// would contain, byte order mark included.
QByteArray SavedBytes(TLanguage& unit)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(unit.SaveToStream(buffer));
  return bytes;
}

// Writes the caption records directly instead of going through SetCaption. Counters therefore stay
// at 0 and item options such as ioReference are not updated, which several tests depend on.
TLangItem* AddItem(TLanguage& unit, const QString& name,
                   std::initializer_list<std::pair<QString, QString>> captions)
{
  TLangItem* item = unit.Add(name);
  for (const auto& [id, caption] : captions)
    item->CapItem(id).Caption = caption;
  return item;
}

// --- the file format ------------------------------------------------------------

TEST_F(LanguageTest, ASavedUnitByteForByte)
{
  // Product name and build date end up in the document, so both are fixed for the comparison and
  // restored afterwards.
  const TVersionGuard version;
  ovinfo::SetProductName(QStringLiteral("Picrova"));
  ovinfo::SetBuildDate(2020, 4, 27);
  Host.SetValidLanguages({});
  TLanguage unit(QStringLiteral("demo"));
  unit.Header() = QStringList{QStringLiteral("first"), QString()};
  TLangItem* two = AddItem(unit, QStringLiteral("*slngB"), {{ENU, "Two\r\nlines"}, {DEU, "Zwei"}});
  // Only the English record gets a counter. The German one stays at 0, and a counter of 0 is not
  // written, which is why its Val element has no Cnt.
  two->CapItem(ENU).Counter = 2;
  unit.Add(QStringLiteral("--- comment"), true);
  TLangItem* title =
      AddItem(unit, QStringLiteral("Form.Caption"), {{ENU, "Title & <more>"}, {DEU, "Titel"}});
  title->CapItem(ENU).Counter = 1;
  title->CapItem(DEU).Counter = 1;

  QByteArray bytes = SavedBytes(unit);
  // The save time differs from run to run.
  const qsizetype date = bytes.indexOf("<SaveDate>") + 10;
  // A missing tag would give -1 from indexOf and so 9 here; the check stops the test before the
  // replacement cuts at a wrong place.
  ASSERT_GT(date, 10);
  bytes.replace(date, bytes.indexOf("</SaveDate>") - date, "*");
  // Several rules show here: the languages of an item are written by id, DEU before ENU, though
  // they were added the other way round; CR LF inside a caption becomes a single &#10;; an empty
  // header line is kept; a comment item has no Values; and the build date 2020, 4, 27 gives
  // version 2020.0427.1.
  EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                              "<Orvane_XML>\r\n"
                              "<DocumentProperties>\r\n"
                              "<Title>Orvane Language File</Title>\r\n"
                              "<Version>02.00</Version>\r\n"
                              "<SaveInfo>\r\n"
                              "<SaveDate>*</SaveDate>\r\n"
                              "<ApplicationInfo>\r\n"
                              "<Title>Picrova</Title>\r\n"
                              "<Version>2020.0427.1</Version>\r\n"
                              "</ApplicationInfo>\r\n"
                              "</SaveInfo>\r\n"
                              "</DocumentProperties>\r\n"
                              "<Content>\r\n"
                              "<LanguageUnits>\r\n"
                              "<LanguageUnit>\r\n"
                              "<UnitID>demo</UnitID>\r\n"
                              "<Header>\r\n"
                              "<Item Value=\"first\"/>\r\n"
                              "<Item Value=\"\"/>\r\n"
                              "</Header>\r\n"
                              "<LanguageItems>\r\n"
                              "<Item Name=\"*slngB\">\r\n"
                              "<Values>\r\n"
                              "<Val Lng=\"DEU\" Cap=\"Zwei\"/>\r\n"
                              "<Val Lng=\"ENU\" Cnt=\"2\" Cap=\"Two&#10;lines\"/>\r\n"
                              "</Values>\r\n"
                              "</Item>\r\n"
                              "<Item Name=\"--- comment\"/>\r\n"
                              "<Item Name=\"Form.Caption\">\r\n"
                              "<Values>\r\n"
                              "<Val Lng=\"DEU\" Cnt=\"1\" Cap=\"Titel\"/>\r\n"
                              "<Val Lng=\"ENU\" Cnt=\"1\" Cap=\"Title &amp; &lt;more&gt;\"/>\r\n"
                              "</Values>\r\n"
                              "</Item>\r\n"
                              "</LanguageItems>\r\n"
                              "</LanguageUnit>\r\n"
                              "</LanguageUnits>\r\n"
                              "</Content>\r\n"
                              "</Orvane_XML>\r\n"));
}

TEST_F(LanguageTest, AMultiLineCaptionComesBackWithCrLf)
{
  TLanguage unit(QStringLiteral("demo"));
  // The caption mixes the three kinds of line end: LF, CR LF and a lone CR. Each of them comes
  // back as CR LF, so a caption need not return with the bytes it was saved from.
  AddItem(unit, QStringLiteral("*slngA"), {{ENU, "one\ntwo\r\nthree\rfour"}});
  unit.Add(QStringLiteral("comment"), true);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("demo.lng"));
  ASSERT_TRUE(unit.SaveToFile(path));

  TLanguage read;
  ASSERT_TRUE(read.LoadFromFile(path));
  EXPECT_EQ(read.LngFileID(), "demo");
  ASSERT_EQ(read.ItemCount(), 2);
  // Item names are found without regard to case.
  TLangItem* item = read.FindItem(QStringLiteral("*SLNGA"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->DoGetCaption(ENU), "one\r\ntwo\r\nthree\r\nfour");
  EXPECT_EQ(item->GetCaptionState(ENU), icValid);
  EXPECT_EQ(item->GetCounter(ENU), 0u);
  // The comment mark is not stored as such: an item read without caption values counts as a
  // comment.
  EXPECT_TRUE(read.Item(1)->IsComment());
  // The unit lists every valid language, also those it has no caption for.
  EXPECT_EQ(read.Languages(), (QStringList{ENU, DEU, FRA}));
}

struct TRefusedRow {
  const char* name;
  QByteArray document;
};
PICROVA_PRINT_ROW_BY_NAME(TRefusedRow)

class LanguageFileRefused : public LanguageTest, public testing::WithParamInterface<TRefusedRow> {};

TEST_P(LanguageFileRefused, LoadAnswersFalse)
{
  const QByteArray items = "<Item Name=\"*slngA\"><Values><Val Lng=\"ENU\" Cap=\"a\"/></Values></Item>";
  TLanguage unit;
  EXPECT_FALSE(LoadBytes(unit, GetParam().document.isEmpty() ? UnitDocument(items) : GetParam().document));
  // A refused document must leave the unit without items, also when the fault lies behind the
  // parts that were already read.
  EXPECT_EQ(unit.ItemCount(), 0);
}

// The version has to be exactly 02.00, so an older and a newer one are both refused. In cut_short
// the first 200 bytes end right after "demo" inside UnitID: title and version have been accepted
// by then, and the load still fails.
INSTANTIATE_TEST_SUITE_P(
    Checks, LanguageFileRefused,
    testing::Values(
        TRefusedRow{"other_title", UnitDocument("", "Orvane Language Files")},
        TRefusedRow{"version_01_00", UnitDocument("", "Orvane Language File", "01.00")},
        TRefusedRow{"version_02_01", UnitDocument("", "Orvane Language File", "02.01")},
        TRefusedRow{"no_document_properties",
                    "<Orvane_XML><Content><LanguageUnits><LanguageUnit/></LanguageUnits></Content></Orvane_XML>"},
        TRefusedRow{"document_type",
                    "<!DOCTYPE Orvane_XML [<!ENTITY e \"x\">]>" + UnitDocument("")},
        TRefusedRow{"cut_short", UnitDocument("").left(200)}));

// The same unit is saved twice, first in full and then for export, so the differences come from
// the flag alone.
TEST_F(LanguageTest, OptimizeExportDropsCommentsHeaderAndCounters)
{
  TLanguage unit(QStringLiteral("demo"));
  unit.Header() = QStringList{QStringLiteral("edited by hand")};
  TLangItem* item = AddItem(unit, QStringLiteral("*slngA"), {{ENU, "a"}, {DEU, "d"}});
  item->SetCounter(ENU, 3);
  item->SetCounter(DEU, 2);
  unit.Add(QStringLiteral("-- a comment --"), true);
  const QByteArray full = SavedBytes(unit);
  EXPECT_TRUE(full.contains("Cnt=\"3\""));
  EXPECT_TRUE(full.contains("<Header>"));
  EXPECT_TRUE(full.contains("-- a comment --"));

  unit.SetOptimizeExport(true);
  const QByteArray lean = SavedBytes(unit);
  EXPECT_FALSE(lean.contains("Cnt="));
  EXPECT_FALSE(lean.contains("<Header"));
  EXPECT_FALSE(lean.contains("-- a comment --"));
  // The comment is missing from the unit as well, not just from the written bytes, so a unit
  // handled this way is no longer fit for further editing.
  EXPECT_EQ(unit.ItemCount(), 1);

  TLanguage read;
  ASSERT_TRUE(LoadBytes(read, lean));
  ASSERT_EQ(read.ItemCount(), 1);
  EXPECT_EQ(read.Item(0)->DoGetCaption(DEU), "d");
  // A counter left out of the document reads as 0.
  EXPECT_EQ(read.Item(0)->GetCounter(ENU), 0u);
  EXPECT_TRUE(read.Header().isEmpty());
}

TEST_F(LanguageTest, LoadFromFileNamesTheUnitByItsFileUntilTheDocumentDoes)
{
  QTemporaryDir dir;
  TLanguage missing;
  // The id is taken from the file name, case included, even though the load fails; a caller can
  // still say which unit was missing.
  EXPECT_FALSE(missing.LoadFromFile(dir.filePath(QStringLiteral("fmExifDateWiz.lng"))));
  EXPECT_EQ(missing.LngFileID(), "fmExifDateWiz");
  TLanguage folder(QStringLiteral("kept"));
  // A folder is no language file, so the load fails without touching the id given earlier.
  EXPECT_FALSE(folder.LoadFromFile(dir.path()));
  EXPECT_EQ(folder.LngFileID(), "kept");

  const QString path = dir.filePath(QStringLiteral("other.lng"));
  testenv::WriteFile(path, UnitDocument("<Item Name=\"a.Caption\"><Values><Val Lng=\"ENU\" Cap=\"a\"/></Values></Item>"));
  TLanguage read;
  ASSERT_TRUE(read.LoadFromFile(path));
  // The file is called other.lng, but the UnitID in the document has the last word.
  EXPECT_EQ(read.LngFileID(), "demo");
  EXPECT_EQ(read.ItemCount(), 1);
}

TEST_F(LanguageTest, TheTitleIsComparedIgnoringCase)
{
  TLanguage unit;
  EXPECT_TRUE(LoadBytes(unit, UnitDocument("", "ORVANE language FILE")));
}

TEST_F(LanguageTest, ADuplicateLanguageKeepsTheLastAndReadsOn)
{
  // ENU occurs twice in the first item, with DEU between the two. The later record replaces
  // caption and counter together, giving "second" and 3, and neither DEU nor the following item is
  // lost.
  const QByteArray items =
      "<Item Name=\"*slngA\"><Values><Val Lng=\"ENU\" Cnt=\"1\" Cap=\"first\"/>"
      "<Val Lng=\"DEU\" Cap=\"d\"/><Val Lng=\"ENU\" Cnt=\"3\" Cap=\"second\"/></Values></Item>"
      "<Item Name=\"*slngB\"><Values><Val Lng=\"ENU\" Cap=\"b\"/></Values></Item>";
  TLanguage unit;
  ASSERT_TRUE(LoadBytes(unit, UnitDocument(items)));
  ASSERT_EQ(unit.ItemCount(), 2);
  TLangItem* a = unit.FindItem(QStringLiteral("*slngA"));
  EXPECT_EQ(a->DoGetCaption(ENU), "second");
  EXPECT_EQ(a->GetCounter(ENU), 3u);
  EXPECT_EQ(a->DoGetCaption(DEU), "d");
  EXPECT_EQ(a->MaxTranslatedCounter(), 3u);
  EXPECT_EQ(unit.FindItem(QStringLiteral("*slngB"))->DoGetCaption(ENU), "b");

  // The same reading through the serializer shows the one message.
  TXMLFileDocProp document;
  // Reads in two steps because LoadFromStream does not show the serializer's messages: the
  // document is parsed first, and then the part under the unit path is read into a unit.
  ASSERT_TRUE(document.LoadFrom(UnitDocument(items)));
  TLanguage again;
  document.XMLIn(again, kLanguageUnitPath.toString());
  // The repeat is reported as a message and not as an error, so the load above could still
  // succeed.
  EXPECT_EQ(document.Serializer().Messages,
            QStringList{"Language \"ENU\" appears more than once in item \"*slngA\"."});
  EXPECT_EQ(again.ItemCount(), 2);
}

// --- run-time loading -------------------------------------------------------------------

const QByteArray kThreeItems =
    "<Item Name=\"*slngX\"><Values><Val Lng=\"DEU\" Cap=\"xd\"/><Val Lng=\"ENU\" Cap=\"x\"/>"
    "<Val Lng=\"FRA\" Cap=\"xf\"/></Values></Item>"
    "<Item Name=\"*slngY\"><Values><Val Lng=\"ENU\" Cap=\"y\"/><Val Lng=\"DEU\" Cap=\"\"/></Values></Item>"
    "<Item Name=\"*slngZ\"><Values><Val Lng=\"FRA\" Cap=\"zf\"/></Values></Item>";

TEST_F(LanguageTest, OptimizeRunLngKeepsTheActiveLanguageOrEnglish)
{
  // Set before loading, because the captions are filtered while they are read. The lower-case id
  // matches the DEU records.
  Host.SetActiveLanguage(QStringLiteral("deu"));
  TLanguage unit;
  unit.SetOptimizeRunLng(true);
  ASSERT_TRUE(LoadBytes(unit, UnitDocument(kThreeItems)));
  TLangItem* x = unit.FindItem(QStringLiteral("*slngX"));
  TLangItem* y = unit.FindItem(QStringLiteral("*slngY"));
  TLangItem* z = unit.FindItem(QStringLiteral("*slngZ"));
  EXPECT_EQ(x->Captions().Count(), 1);
  EXPECT_TRUE(x->Captions().Contains(DEU));
  EXPECT_EQ(x->ActiveCaption(), "xd");
  // An empty or missing German caption: the English record is the one kept.
  EXPECT_EQ(y->Captions().Count(), 1);
  EXPECT_TRUE(y->Captions().Contains(ENU));
  EXPECT_EQ(y->ActiveCaption(), "y");
  // *slngZ has only a French caption, which is neither the active language nor English. Nothing is
  // left of it after filtering, and an item without captions counts as a comment.
  EXPECT_TRUE(z->IsComment());
  EXPECT_EQ(z->ActiveCaption(), "");
}

TEST_F(LanguageTest, TheActiveCaptionFallsBackToEnglish)
{
  Host.SetActiveLanguage(DEU);
  TLanguage unit;
  // Read without the run-time filter, so the records of all three languages stay and the fallback
  // is decided anew at each request.
  ASSERT_TRUE(LoadBytes(unit, UnitDocument(kThreeItems)));
  EXPECT_EQ(unit.FindItem(QStringLiteral("*slngX"))->ActiveCaption(), "xd");
  EXPECT_EQ(unit.FindItem(QStringLiteral("*slngY"))->ActiveCaption(), "y");
  // No item has Italian, and changing the host's language takes effect without loading the unit
  // again.
  Host.SetActiveLanguage(QStringLiteral("ITA"));
  EXPECT_EQ(unit.FindItem(QStringLiteral("*slngX"))->ActiveCaption(), "x");
  // The editing view still shows the missing translation as missing.
  TLangItem* y = unit.FindItem(QStringLiteral("*slngY"));
  // DoGetCaption gives the stored text without the English fallback that ActiveCaption applies.
  EXPECT_EQ(y->DoGetCaption(DEU), "");
  EXPECT_EQ(y->GetCaptionState(DEU), icEmpty);
}

// A constant is looked up in the unit itself and then in the general unit. Finding it only in the
// second place still sets the variable, but sends a warning with the name of the unit that lacked
// it.
TEST_F(LanguageTest, SetCodeConstTakesTheGeneralUnitAndWarns)
{
  SetLanguageSupportEnabled(true);
  Host.SetActiveLanguage(ENU);
  TLanguage general(QStringLiteral("general"));
  AddItem(general, QStringLiteral("*slngShared"), {{ENU, "shared"}});
  // The host makes the general unit known to the others; a unit has no link of its own to it.
  Host.SetGeneralLanguage(&general);
  TLanguage unit(QStringLiteral("demo"));
  AddItem(unit, QStringLiteral("*slngOwn"), {{ENU, "own"}});

  QString own;
  unit.SetCodeConst(QStringLiteral("*slngown"), own);
  EXPECT_EQ(own, "own");
  EXPECT_TRUE(unit.FindItem(QStringLiteral("*slngOwn"))->Used());
  EXPECT_TRUE(Sink.Messages().empty());

  QString shared = QStringLiteral("old");
  unit.SetCodeConst(QStringLiteral("*slngShared"), shared);
  EXPECT_EQ(shared, "shared");
  ASSERT_EQ(Sink.Messages().size(), 1u);
  EXPECT_EQ(Sink.Messages()[0].msg, "*slngShared not found in demo");
  EXPECT_EQ(Sink.Messages()[0].dlgType, mtWarning);

  QString missing = QStringLiteral("kept");
  // The general unit has no further place to look. The variable keeps its text and no warning is
  // added, so the sink still holds just the one from before.
  general.SetCodeConst(QStringLiteral("*slngNowhere"), missing);
  EXPECT_EQ(missing, "kept");
  EXPECT_EQ(Sink.Messages().size(), 1u);

  // With language support off the variable is left alone although the unit has the item. This also
  // puts the process-wide switch back for later tests.
  SetLanguageSupportEnabled(false);
  QString off = QStringLiteral("off");
  unit.SetCodeConst(QStringLiteral("*slngOwn"), off);
  EXPECT_EQ(off, "off");
}

// --- references ---------------------------------------------------------------------------

struct TReferenceRow {
  const char* name;
  QString caption;
  // The language under which the reference is stored and then asked for; the target is read in the
  // same language.
  QString language;
  QString expected;
};
PICROVA_PRINT_ROW_BY_NAME(TReferenceRow)

class LanguageReference : public LanguageTest, public testing::WithParamInterface<TReferenceRow> {};

TEST_P(LanguageReference, Resolves)
{
  const TReferenceRow& row = GetParam();
  TLanguage general(QStringLiteral("general"));
  AddItem(general, QStringLiteral("*slngDefCloseCap"), {{ENU, "C&lose"}, {DEU, "&Schlie\u00dfen"}});
  AddItem(general, QStringLiteral("*slngAmp"), {{ENU, "Save && &Close"}});
  Host.SetGeneralLanguage(&general);
  TLanguage unit(QStringLiteral("demo"));
  AddItem(unit, QStringLiteral("Local"), {{ENU, "local text"}, {DEU, "lokal"}});
  // A reference to a reference, which must be followed on to the plain text.
  AddItem(unit, QStringLiteral("Chain"), {{ENU, "!$!Ref!Local"}});
  TLangItem* item = AddItem(unit, QStringLiteral("Btn.Caption"), {{row.language, row.caption}});
  // True asks for the resolved text, false for the caption as stored, which an editor needs to
  // show the reference itself.
  EXPECT_EQ(item->GetCaption(row.language, true), row.expected);
  EXPECT_EQ(item->GetCaption(row.language, false), row.caption);
}

// A reference must stand at the very start of the caption and name an existing item, otherwise the
// text is returned unchanged. The unit's own items come before the general ones. SHRef also
// removes the hot key: "C&lose" becomes "Close", and in "Save && &Close" the doubled sign turns
// into one "&" while the single one goes, giving "Save & Close".
INSTANTIATE_TEST_SUITE_P(
    Refs, LanguageReference,
    testing::Values(
        TReferenceRow{"ref_into_general", "!$!Ref!*slngDefCloseCap", ENU, "C&lose"},
        TReferenceRow{"shref_drops_the_hot_key", "!$!SHRef!*slngDefCloseCap", ENU, "Close"},
        TReferenceRow{"same_language", "!$!Ref!*slngDefCloseCap", DEU, "&Schlie\u00dfen"},
        TReferenceRow{"shref_keeps_a_doubled_ampersand", "!$!SHRef!*slngAmp", ENU, "Save & Close"},
        TReferenceRow{"own_unit_first", "!$!Ref!Local", DEU, "lokal"},
        TReferenceRow{"a_chain", "!$!Ref!Chain", ENU, "local text"},
        TReferenceRow{"no_second_bang", "!$!Ref", ENU, "!$!Ref"},
        TReferenceRow{"no_target", "!$!Ref!Nowhere", ENU, "!$!Ref!Nowhere"},
        TReferenceRow{"plain_text", "Plain!$!Ref!Local", ENU, "Plain!$!Ref!Local"}));

TEST_F(LanguageTest, AReferenceLoopRaisesWithTheItemsName)
{
  TLanguage unit(QStringLiteral("demo"));
  TLangItem* self = AddItem(unit, QStringLiteral("Self"), {{ENU, "!$!Ref!Self"}});
  // A loop over two items: A leads to B, and B, through the other kind of marker, back to A. The
  // error names A, where the lookup began.
  TLangItem* a = AddItem(unit, QStringLiteral("A"), {{ENU, "!$!Ref!B"}});
  AddItem(unit, QStringLiteral("B"), {{ENU, "!$!SHRef!A"}});
  try {
    self->ReferenceCaption();
    FAIL() << "no error";
  } catch (const ELanguageError& e) {
    EXPECT_STREQ(e.what(), "Recursion detected: Self");
  }
  try {
    a->ReferenceCaption();
    FAIL() << "no error";
  } catch (const ELanguageError& e) {
    EXPECT_STREQ(e.what(), "Recursion detected: A");
  }
  // A chain longer than the limit is refused the same way.
  TLanguage chain(QStringLiteral("chain"));
  // One reference more than allowed. The items I0 up to the last but one refer to their successor,
  // and the last one holds "end". From I1 the number of references is exactly the limit and
  // resolves; from I0 it is one above and raises.
  const int length = TLangItem::kMaxReferenceDepth + 1;
  for (int i = 0; i < length; ++i)
    AddItem(chain, QStringLiteral("I%1").arg(i), {{ENU, QStringLiteral("!$!Ref!I%1").arg(i + 1)}});
  AddItem(chain, QStringLiteral("I%1").arg(length), {{ENU, "end"}});
  EXPECT_EQ(chain.Item(1)->ReferenceCaption(), "end");
  EXPECT_THROW(chain.Item(0)->ReferenceCaption(), ELanguageError);
  // The guard is cleared again: a later lookup fails the same way.
  EXPECT_THROW(self->ReferenceCaption(), ELanguageError);
  EXPECT_TRUE(self->GetCaptionIsRef(ENU));
  // The marker is recognised from the caption itself, but the option is still missing because
  // AddItem wrote the record directly. SetCaption brings the option up to date.
  EXPECT_FALSE(self->Options().Contains(ioReference));
  self->SetCaption(ENU, QStringLiteral("!$!Ref!Self"));
  EXPECT_TRUE(self->Options().Contains(ioReference));
}

// --- editing -------------------------------------------------------------------------------

TEST_F(LanguageTest, CountersFollowTheReference)
{
  // A counter tells whether a translation is as recent as the reference. The English edit raises
  // its counter from 1 to 2, so German at 1 is no longer confirmed; confirming sets German to 2 as
  // well, and withdrawing that puts it one below the reference.
  TLanguage unit(QStringLiteral("demo"));
  TLangItem* item = unit.Add(QStringLiteral("Form.Caption"));
  // An item without a record for the language shows this marker in place of a caption.
  EXPECT_EQ(item->DoGetCaption(DEU), "_empty_");
  item->SetCaption(ENU, QStringLiteral("Hello"));
  EXPECT_EQ(item->GetCounter(ENU), 1u);
  item->SetCaption(DEU, QStringLiteral("Hallo"));
  EXPECT_EQ(item->GetCounter(DEU), 1u);
  EXPECT_TRUE(item->GetCaptionConfirmed(DEU));
  item->SetCaption(ENU, QStringLiteral("Hello!"));
  EXPECT_EQ(item->GetCounter(ENU), 2u);
  EXPECT_FALSE(item->GetCaptionConfirmed(DEU));
  // Nothing translated since: the reference counter stays.
  item->SetCaption(ENU, QStringLiteral("Hello!!"));
  EXPECT_EQ(item->GetCounter(ENU), 2u);
  item->SetCaptionConfirmed(DEU, true);
  EXPECT_EQ(item->GetCounter(DEU), 2u);
  EXPECT_TRUE(item->GetCaptionConfirmed(DEU));
  item->SetCaptionConfirmed(DEU, false);
  EXPECT_EQ(item->GetCounter(DEU), 1u);
  EXPECT_FALSE(item->GetCaptionConfirmed(DEU));

  // A comment has nothing to translate, so it counts as confirmed and yields neither counter nor
  // caption.
  TLangItem* comment = unit.Add(QStringLiteral("note"), true);
  EXPECT_EQ(comment->GetCounter(ENU), 0u);
  EXPECT_TRUE(comment->GetCaptionConfirmed(DEU));
  EXPECT_EQ(comment->GetCaption(ENU), "");
}

TEST_F(LanguageTest, SetCaptionEncodedReadsTheCounter)
{
  TLanguage unit(QStringLiteral("demo"));
  TLangItem* item = unit.Add(QStringLiteral("Form.Caption"));
  // The form is "$", two hexadecimal digits for the counter, then the text. Here 0A gives 10, and
  // the two characters "\n" in the text become a CR LF.
  item->SetCaptionEncoded(DEU, QStringLiteral("$0AText\\nmore"));
  EXPECT_EQ(item->DoGetCaption(DEU), "Text\r\nmore");
  EXPECT_EQ(item->GetCounter(DEU), 10u);
  EXPECT_EQ(item->MaxTranslatedCounter(), 10u);
  // "zz" is not hexadecimal, so the whole string is taken as the caption. The counter becomes 0
  // and does not keep the 10 from before.
  item->SetCaptionEncoded(DEU, QStringLiteral("$zzText"));
  EXPECT_EQ(item->DoGetCaption(DEU), "$zzText");
  EXPECT_EQ(item->GetCounter(DEU), 0u);
  // Too short to hold a counter, so the sign is the caption.
  item->SetCaptionEncoded(FRA, QStringLiteral("$"));
  EXPECT_EQ(item->DoGetCaption(FRA), "$");
  item->SetCaptionAsOneLine(FRA, QStringLiteral("a\\nb\\n"));
  EXPECT_EQ(item->DoGetCaption(FRA), "a\r\nb\r\n");
}

TEST_F(LanguageTest, MainCaptionUpdateCopiesIntoUntranslatedLanguages)
{
  for (const bool update : {false, true}) {
    TLanguage unit(QStringLiteral("demo"));
    unit.SetMainCaptionUpdate(update);
    // German has the same text as English and so counts as not translated, while French differs.
    // Only the German caption may follow the English one when the update is on.
    TLangItem* item = AddItem(unit, QStringLiteral("Form.Caption"), {{ENU, "Old"}, {DEU, "Old"}, {FRA, "Vieux"}});
    item->SetCaption(ENU, QStringLiteral("New"));
    EXPECT_EQ(item->DoGetCaption(DEU), update ? "New" : "Old");
    EXPECT_EQ(item->DoGetCaption(FRA), "Vieux");
    // The item is marked when a caption was changed by the copy and not by a direct edit.
    EXPECT_EQ(item->AutoModified(), update);
  }
}

struct TStateRow {
  const char* name;
  QString reference;
  QString translation;
  // The state expected for the German caption when it is measured against the English one.
  TItemCaptionState state;
};
PICROVA_PRINT_ROW_BY_NAME(TStateRow)

class LanguageCaptionState : public LanguageTest, public testing::WithParamInterface<TStateRow> {};

TEST_P(LanguageCaptionState, OfATranslationAgainstTheReference)
{
  const TStateRow& row = GetParam();
  TLanguage unit(QStringLiteral("demo"));
  TLangItem* item = unit.Add(QStringLiteral("Form.Caption"));
  item->SetCaption(ENU, row.reference);
  item->SetCaption(DEU, row.translation);
  EXPECT_EQ(item->GetCaptionState(DEU), row.state);
  // A changed placeholder order is reported as a state of its own but still counts as valid;
  // format errors, link tag errors and empty captions do not.
  EXPECT_EQ(item->GetCaptionValid(DEU), row.state == icValid || row.state == icFormatChanged);
  // An edit of the reference checks the translation again.
  item->SetCaption(ENU, QStringLiteral("plain"));
  // The reference is changed to "plain" just before and then back, so the state must come from a
  // new check of the untouched translation and cannot be left over from the first one.
  item->SetCaption(ENU, row.reference);
  EXPECT_EQ(item->GetCaptionState(DEU), row.state);
}

// Placeholders without an index take their arguments by position, so "%s: %d" for "%d files in %s"
// would pair them with the wrong values and is an error. With "%1:s %0:d" each one names its
// argument, and the new order is merely noted. The letter's case does not matter, and a percent
// sign that starts no placeholder, as in "50% off", is ignored.
INSTANTIATE_TEST_SUITE_P(
    States, LanguageCaptionState,
    testing::Values(
        TStateRow{"same_placeholders", "%d files in %s", "%d Dateien in %s", icValid},
        TStateRow{"swapped_without_index", "%d files in %s", "%s: %d", icFormatError},
        TStateRow{"swapped_with_index", "%0:d %1:s", "%1:s %0:d", icFormatChanged},
        TStateRow{"case_and_width_ignored", "%.2f MB", "%.2F MB", icValid},
        TStateRow{"placeholder_missing", "%d and %s", "%d und", icFormatError},
        TStateRow{"link_tag_missing", "see <link>here</link>", "siehe hier", icLinkTagError},
        TStateRow{"percent_sign_alone", "50% off", "50% weg", icValid},
        TStateRow{"empty", "%d files", "", icEmpty},
        TStateRow{"empty_marker_any_case", "%d files", "_EMPTY_", icEmpty}));

TEST_F(LanguageTest, TheReferenceStateAndTheItemOptions)
{
  TLanguage unit(QStringLiteral("demo"));
  TLangItem* item = unit.Add(QStringLiteral("Form.BtnHint"));
  // A valid name has either a dot, for a component's property, or a leading star, for a constant.
  // The names added below have neither or both, and are marked invalid.
  EXPECT_TRUE(item->Options().Contains(ioInvalidName) == false);
  EXPECT_FALSE(item->Options().Contains(ioHotKey));
  // The marker text counts as empty for the reference language too, not only for translations.
  item->SetCaption(ENU, QStringLiteral("_empty_"));
  EXPECT_EQ(item->GetCaptionState(ENU), icEmpty);
  item->SetCaption(ENU, QStringLiteral("text"));
  EXPECT_EQ(item->GetCaptionState(ENU), icValid);
  EXPECT_TRUE(unit.Add(QStringLiteral("plainname"))->Options().Contains(ioInvalidName));
  EXPECT_TRUE(unit.Add(QStringLiteral("*slng.both"))->Options().Contains(ioInvalidName));
  EXPECT_TRUE(unit.Add(QStringLiteral("*slngX"))->Options().Contains(ioHotKey));
  EXPECT_TRUE(unit.Add(QStringLiteral("*slngX"))->IsConstant());
}

// --- items and languages -----------------------------------------------------------------------

TEST_F(LanguageTest, ItemsAreFoundLinearlyThenByBinarySearch)
{
  TLanguage unit(QStringLiteral("demo"));
  for (const char* name : {"b.Caption", "D.Caption", "a.Caption", "C.Caption"})
    unit.Add(QString::fromLatin1(name));
  // Before sorting, an index is simply the position of insertion, so C.Caption is found in fourth
  // place.
  EXPECT_EQ(unit.IndexOf(QStringLiteral("c.caption")), 3);
  // Sorting ignores case: a, b, C, D. In plain character order the capitals would come first and
  // the binary search would miss names spelled in another case.
  unit.SortItems();
  EXPECT_EQ(unit.Item(0)->Name(), "a.Caption");
  EXPECT_EQ(unit.Item(3)->Name(), "D.Caption");
  EXPECT_EQ(unit.IndexOf(QStringLiteral("c.caption")), 2);
  EXPECT_EQ(unit.FindItem(QStringLiteral("E.Caption")), nullptr);
  // An item added after sorting is still found.
  unit.Add(QStringLiteral("0.Caption"));
  // The new item goes to the end and not to its sorted place, where it would be first. The search
  // has to notice that the order no longer holds.
  EXPECT_EQ(unit.IndexOf(QStringLiteral("0.caption")), 4);
  // A position beyond the end is not an error; the item is appended.
  unit.Insert(99, QStringLiteral("last.Caption"));
  EXPECT_EQ(unit.IndexOf(QStringLiteral("last.Caption")), 5);
  unit.RemoveItem(0);
  EXPECT_EQ(unit.ItemCount(), 5);
  EXPECT_EQ(unit.Item(0)->Language(), &unit);
}

TEST_F(LanguageTest, LanguagesOfAUnit)
{
  // Without valid languages from the host the unit's list grows only through the calls made here.
  Host.SetValidLanguages({});
  TLanguage unit(QStringLiteral("demo"));
  unit.AddLanguage(DEU);
  // Only German was added, yet English heads the list, since it is the reference for the
  // translations.
  EXPECT_EQ(unit.Languages(), (QStringList{ENU, DEU}));
  unit.AddLanguage(QStringLiteral("deu"));
  unit.AddLanguage(FRA);
  TLangItem* item = AddItem(unit, QStringLiteral("Form.Caption"), {{ENU, "e"}, {DEU, "d"}, {FRA, "f"}});
  // Languages named in the new order come first and an unknown id is skipped. DEU is not named,
  // but it is kept and moves to the end.
  unit.SetLangOrder({FRA, QStringLiteral("XYZ"), ENU});
  EXPECT_EQ(unit.Languages(), (QStringList{FRA, ENU, DEU}));
  unit.DeleteLanguage(QStringLiteral("deu"));
  EXPECT_EQ(unit.Languages(), (QStringList{FRA, ENU}));
  // Deleting a language also deletes its captions from the items.
  EXPECT_FALSE(item->Captions().Contains(DEU));
  // An index outside the list gives an empty id instead of failing.
  EXPECT_EQ(unit.GetLanguage(5), "");
  EXPECT_EQ(unit.LanguageToIndex(QStringLiteral("enu")), 1);

  TLanguage copy(QStringLiteral("copy"));
  copy.AddLanguage(FRA);
  // The copy takes the captions along but belongs to the new unit; a pointer to the old owner
  // would be wrong as soon as that unit is destroyed.
  TLangItem* copied = copy.AddCopy(*item);
  EXPECT_EQ(copied->DoGetCaption(FRA), "f");
  EXPECT_EQ(copied->DoGetCaption(ENU), "e");
  EXPECT_EQ(copied->Language(), &copy);
  EXPECT_EQ(copy.GetLanguagesDisplayArray(false),
            (QStringList{"American English (English)", "Fran\u00e7ais (French)"}));
}

// --- export -------------------------------------------------------------------------------------

TEST_F(LanguageTest, ExportAsPascalByteForByte)
{
  TLanguage unit(QStringLiteral("demo"));
  AddItem(unit, QStringLiteral("*slngX"), {{ENU, "A\r\nB"}});
  AddItem(unit, QStringLiteral("*slngQuote"), {{ENU, "It's"}});
  // Has no leading star and so is left out of the export, as is the empty constant that follows.
  AddItem(unit, QStringLiteral("Form.Caption"), {{ENU, "not a constant"}});
  AddItem(unit, QStringLiteral("*slngEmpty"), {{ENU, ""}});
  QString words;
  // Thirty words of four letters with 29 blanks between them make 149 characters, more than one
  // output line takes.
  for (int i = 0; i < 30; ++i)
    words += (i ? QStringLiteral(" ") : QString()) + QStringLiteral("abcd");
  AddItem(unit, QStringLiteral("*slngLong"), {{ENU, words}});
  // The text is split after 100 characters, which is 20 words with their blanks, and the other 49
  // go to the second line.
  const QString first = QStringLiteral("abcd ").repeated(20);
  const QString rest = words.mid(first.size());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("demo.pas"));
  ASSERT_TRUE(unit.ExportAsPascal(path));
  // Names are padded to a common width, here 13 characters before the equals sign. A line break in
  // the caption becomes #13#10 and starts a new string piece, while an apostrophe is doubled as
  // Pascal requires.
  EXPECT_EQ(testenv::ReadFile(path),
            QByteArray("\xEF\xBB\xBF"
                       "unit demo;\r\n"
                       "interface\r\n"
                       "const\r\n"
                       "  slngX        =\r\n"
                       "    'A'#13#10 +\r\n"
                       "    'B';\r\n"
                       "  slngQuote    = 'It''s';\r\n"
                       "  slngLong     =\r\n"
                       "    '") + first.toUtf8() + "' +\r\n"
                       "    '" + rest.toUtf8() + "';\r\n"
                       "implementation\r\n"
                       "end.\r\n");
}

// --- display names ------------------------------------------------------------------------------

struct TDisplayRow {
  const char* name;
  QString id;
  // Adds the extended name after a colon inside the brackets, as in "Deutsch (German: German)".
  bool includeExt;
  QString expected;
};
PICROVA_PRINT_ROW_BY_NAME(TDisplayRow)

class LanguageDisplayName : public testing::TestWithParam<TDisplayRow> {};

TEST_P(LanguageDisplayName, OfAnID)
{
  EXPECT_EQ(GetLanguageDisplayName(GetParam().id, GetParam().includeExt), GetParam().expected);
}

// The name in the language itself comes first and starts with a capital, followed by the English
// name in brackets. An unknown id is not an error: both names are empty and only the frame " ()"
// is left.
INSTANTIATE_TEST_SUITE_P(
    Names, LanguageDisplayName,
    testing::Values(
        TDisplayRow{"english", "ENU", false, "American English (English)"},
        TDisplayRow{"german_with_ext", "DEU", true, "Deutsch (German: German)"},
        TDisplayRow{"id_ignores_case", "deu", false, "Deutsch (German)"},
        TDisplayRow{"first_letter_upper", "ITA", false, "Italiano (Italian)"},
        TDisplayRow{"serbian_cyrillic", "SRB", false, "\u0421\u0440\u043f\u0441\u043a\u0438 (Serbian)"},
        TDisplayRow{"serbian_latin", "SRL", false, "Srpski (Serbian)"},
        TDisplayRow{"chinese_traditional", "CHT", false, "\u7e41\u9ad4\u4e2d\u6587 (Chinese)"},
        TDisplayRow{"unknown_id", "XYZ", false, " ()"},
        TDisplayRow{"missing_id", "", true, "n/a"}));

// The list and the locale lookup have to be kept in step. An id added to the list alone would have
// empty names and fail here, and the count has to be changed along with it.
TEST(LanguageIds, EveryIDHasALocale)
{
  EXPECT_EQ(LanguageIdList().size(), 27);
  EXPECT_EQ(LanguageIdList().front(), "ENU");
  for (const QString& id : LanguageIdList()) {
    const TLanguageNames names = GetLanguageNames(id);
    EXPECT_FALSE(names.Native.isEmpty()) << id.toStdString();
    EXPECT_FALSE(names.English.isEmpty()) << id.toStdString();
  }
}

// --- resources and options ------------------------------------------------------------------------

TEST_F(LanguageTest, EveryBuiltResourceLoads)
{
  const QStringList resources = QDir(QStringLiteral(":/")).entryList({QStringLiteral("LNG_*")});
  // Without this check an empty listing would skip the loop and the test would pass without having
  // loaded a unit.
  ASSERT_FALSE(resources.isEmpty());
  for (const QString& name : resources) {
    TLanguage unit;
    // The resources have upper-case names, so loading by the lower-case name shows that the loader
    // adapts the case.
    EXPECT_TRUE(unit.LoadFromResource(name.toLower())) << name.toStdString();
    EXPECT_EQ(QStringLiteral("LNG_") + unit.LngFileID().toUpper(), name);
    EXPECT_GT(unit.ItemCount(), 0);
  }
  EXPECT_TRUE(Sink.Messages().empty());
}

TEST_F(LanguageTest, TheGeneralUnitHoldsTheCommonTextsExactly)
{
  TLanguage general;
  ASSERT_TRUE(general.LoadFromResource(QStringLiteral("lng_general")));
  EXPECT_EQ(general.LngFileID(), "general");
  // Loading the unit with the id "general" also registers it with the host, without a separate
  // call.
  EXPECT_EQ(Host.GeneralLanguage(), &general);
  std::vector<TTextVariable> texts(CommonTexts().begin(), CommonTexts().end());
  // The order counts, as the loop below compares by position: first the common texts, then those
  // of the info window.
  texts.insert(texts.end(), FminfoTexts().begin(), FminfoTexts().end());
  ASSERT_EQ(general.ItemCount(), static_cast<int>(texts.size()));
  for (int i = 0; i < general.ItemCount(); ++i) {
    TLangItem* item = general.Item(i);
    EXPECT_EQ(item->Name(), texts[i].itemName.toString());
    EXPECT_EQ(item->ReferenceCaption(), texts[i].englishText.toString()) << item->Name().toStdString();
    // The built-in unit holds one language only, so its texts must equal the English defaults in
    // the code. A text changed in one place has to be changed in the other.
    EXPECT_EQ(item->Captions().Count(), 1) << item->Name().toStdString();
  }
}

TEST_F(LanguageTest, AMissingResourceIsShownAndFails)
{
  TLanguage unit;
  EXPECT_FALSE(unit.LoadFromResource(QStringLiteral("lng_nosuchunit")));
  // The id is taken from the resource name without its "lng_" prefix even though the load fails,
  // while the message shows the full name in capitals.
  EXPECT_EQ(unit.LngFileID(), "nosuchunit");
  ASSERT_EQ(Sink.Messages().size(), 1u);
  EXPECT_EQ(Sink.Messages()[0].msg, "Language resource \"LNG_NOSUCHUNIT\" not found!");
  EXPECT_EQ(Sink.Messages()[0].dlgType, mtError);
}

TEST_F(LanguageTest, LoadUnitFromTheResourceSortsTheItems)
{
  TLanguage unit;
  ASSERT_TRUE(unit.LoadUnit(QStringLiteral("general")));
  // LoadUnit sorts after reading, which the plain load functions do not promise; the lookups that
  // follow can then use the binary search.
  EXPECT_TRUE(unit.Items().Sorted());
  EXPECT_NE(unit.FindItem(QStringLiteral("*SLNGDEFCLOSECAP")), nullptr);
  EXPECT_NE(unit.FindItem(QStringLiteral("*slngdefOptionsCap")), nullptr);
  // The captions are in English only, but the unit lists the host's three valid languages.
  EXPECT_EQ(unit.Languages().size(), 3);
}

TEST_F(LanguageTest, LoadUnitInTheEditingModeReadsTheFileOrFallsBack)
{
  QTemporaryDir dir;
  SetLanguageFilesFolder(dir.path());
  testenv::WriteFile(dir.filePath(QStringLiteral("demo.lng")),
                     UnitDocument("<Item Name=\"b\"/><Item Name=\"a\"/>"));
  // From here on LoadUnit reads files from the folder. The last flag is off, so it does not turn
  // to the built-in units when a file is missing.
  ASSERT_TRUE(EnableLanguageEditing(QString(), true, false));
  TLanguage demo;
  EXPECT_TRUE(demo.LoadUnit(QStringLiteral("demo")));
  // The file has b before a, so this position shows that units read from a file are sorted too.
  EXPECT_EQ(demo.Item(0)->Name(), "a");

  TLanguage general;
  // The folder has no file for this unit. The load fails without a message, so it is up to the
  // caller to report it.
  EXPECT_FALSE(general.LoadUnit(QStringLiteral("general")));
  EXPECT_TRUE(Sink.Messages().empty());
  // The same request succeeds once the fallback to the built-in units is allowed.
  ASSERT_TRUE(EnableLanguageEditing(QString(), true, true));
  EXPECT_TRUE(general.LoadUnit(QStringLiteral("general")));
  EXPECT_GT(general.ItemCount(), 90);
}

struct TOptionsVersionRow {
  const char* name;
  QByteArray file;
  bool check;
  // The expected result of turning the editing mode on, which may be false without a message.
  bool ok;
  // "%1" stands for the path of the options file, which is known only when the test runs.
  QString message;
};
PICROVA_PRINT_ROW_BY_NAME(TOptionsVersionRow)

class LanguageOptionsVersion : public LanguageTest,
                               public testing::WithParamInterface<TOptionsVersionRow> {};

TEST_P(LanguageOptionsVersion, IsChecked)
{
  const TOptionsVersionRow& row = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("picrova.langedit"));
  if (!row.file.isEmpty())
    testenv::WriteFile(path, row.file);
  EXPECT_EQ(EnableLanguageEditing(path, row.check, false), row.ok);
  // The mode is on even where the version was refused. The result speaks about the options file
  // and not about the mode.
  EXPECT_TRUE(LanguageEditingMode());
  // The path is remembered only if the file exists.
  EXPECT_EQ(LanguageOptionsFile() == path, !row.file.isEmpty());
  QStringList messages;
  for (const TMessageRequest& request : Sink.Messages())
    messages.append(request.msg);
  EXPECT_EQ(messages, row.message.isEmpty() ? QStringList() : QStringList{row.message.arg(path)});
}

// Older files are accepted, also one with "1.0a" or with no version line, and section and key are
// read without regard to case and blanks. A newer one, such as 2.01 against 2.00, is refused with
// a message. In newer_unchecked the check is off, which suppresses the message but still answers
// false.
INSTANTIATE_TEST_SUITE_P(
    Options, LanguageOptionsVersion,
    testing::Values(
        TOptionsVersionRow{"current", "[Options]\nVersion=2.00\n", true, true, ""},
        TOptionsVersionRow{"older", "[options]\nversion = 1.0a\n", true, true, ""},
        TOptionsVersionRow{"no_version_is_1_00", "[Options]\nValidLanguagesEdit=ENU\n", true, true, ""},
        TOptionsVersionRow{"newer_minor", "[Options]\nVersion=2.01\n", true, false,
                           "Version mismatch error in language configuration file %1:\n"
                           "Expected version 2.00, found version 2.01"},
        TOptionsVersionRow{"newer_unchecked", "[Options]\nVersion=3.00\n", false, false, ""},
        TOptionsVersionRow{"no_file", "", true, true, ""}));

TEST_F(LanguageTest, OptionsFromTheResourceAndFromTheFile)
{
  EXPECT_FALSE(LanguageOptionsLoaded());
  EXPECT_EQ(ReadLanguageOptions(), LanguageIdList());
  EXPECT_TRUE(LanguageOptionsLoaded());
  EXPECT_EQ(Host.ValidLanguages(), LanguageIdList());
  EXPECT_TRUE(Sink.Messages().empty());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("picrova.langedit"));
  // The list has blanks around an id and ENU twice. Reading trims and drops the repeat but keeps
  // the spelling "deu".
  testenv::WriteFile(path, "; editing\n[Options]\nValidLanguagesEdit = ENU, deu ,ENU\nOther=1\n");
  ASSERT_TRUE(EnableLanguageEditing(path, true, false));
  // The default given here has no effect, because the file has a list of its own.
  EXPECT_EQ(ReadLanguageOptions(QStringLiteral("FRA")), (QStringList{ENU, QStringLiteral("deu")}));
  EXPECT_EQ(Host.ValidLanguages(), (QStringList{ENU, QStringLiteral("deu")}));

  // The empty first list leaves the stored editing languages as they are, merely written in tidy
  // form. The comment line and the foreign key stay in place, and the keys that were missing are
  // appended.
  ASSERT_TRUE(WriteLanguageOptions({}, {ENU, FRA}));
  EXPECT_EQ(testenv::ReadFile(path), "; editing\n[Options]\nValidLanguagesEdit=ENU,deu\nOther=1\n"
                                      "ValidLanguagesRun=ENU,FRA\nVersion=2.00\n");
  // True selects the list for running the program, false the one for editing.
  EXPECT_EQ(ReadLanguageOptionsList(true), (QStringList{ENU, FRA}));
  EXPECT_EQ(ReadLanguageOptionsList(false), (QStringList{ENU, QStringLiteral("deu")}));
}

TEST_F(LanguageTest, AMissingOptionsResourceWarnsUnlessADefaultServes)
{
  DropBuiltInLanguageResources();
  // Puts the resources back in a destructor, so a failing ASSERT below cannot leave later tests
  // without them.
  struct TRestore {
    ~TRestore() { RestoreBuiltInLanguageResources(); }
  } restore;
  ASSERT_FALSE(QFile::exists(kLanguageOptionsResource.toString()));
  EXPECT_TRUE(ReadLanguageOptions().isEmpty());
  // A failed read still counts as loaded, and the host keeps the valid languages it had.
  EXPECT_TRUE(LanguageOptionsLoaded());
  EXPECT_EQ(Host.ValidLanguages(), (QStringList{ENU, DEU, FRA}));
  ASSERT_EQ(Sink.Messages().size(), 1u);
  EXPECT_EQ(Sink.Messages()[0].msg, "Language options resource not found!");
  EXPECT_EQ(Sink.Messages()[0].dlgType, mtWarning);

  // With a default at hand the missing resource is no longer worth a warning: the default goes to
  // the host, and the sink still holds only the first message.
  EXPECT_EQ(ReadLanguageOptions(QStringLiteral("ENU,FRA")), (QStringList{ENU, FRA}));
  EXPECT_EQ(Host.ValidLanguages(), (QStringList{ENU, FRA}));
  EXPECT_EQ(Sink.Messages().size(), 1u);
}

TEST_F(LanguageTest, WithoutAnOptionsFileTheDefaultServes)
{
  QTemporaryDir dir;
  // A missing options file does not stop the editing mode from being turned on.
  ASSERT_TRUE(EnableLanguageEditing(dir.filePath(QStringLiteral("none.langedit")), true, false));
  EXPECT_EQ(ReadLanguageOptions(QStringLiteral("ENU,FRA")), (QStringList{ENU, FRA}));
  EXPECT_EQ(Host.ValidLanguages(), (QStringList{ENU, FRA}));
  ResetLanguageOptions();
  // After the reset there is no options file to write to, so the call fails instead of creating
  // one.
  EXPECT_FALSE(WriteLanguageOptions());
}

}  // namespace
