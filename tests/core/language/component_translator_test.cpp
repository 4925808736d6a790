/*
 * Exercises the path from a language item such as "GrpLayout.Caption" to a property of a live
 * object, and the way back from a window to a list of items. Table rows apply one item to a fresh
 * tree of test components or Qt widgets and then read the target, whether or not the item was
 * accepted. Later tests apply whole language units through TranslateToDefault and build a unit
 * with BuildLanguageItems; these install a language host for their duration and put the previous
 * one back. The Q_OBJECT classes are defined in this source file, so the generated moc file has to
 * be included at its end.
 */
#include "core/language/component_translator.h"

#include "core/language/language_unit.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>

// A component of our own: the names it answers to are its properties.
class TTestComponent : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER FCaption)
  Q_PROPERTY(QString BtnCaption MEMBER FBtnCaption)
  Q_PROPERTY(int Tag MEMBER FTag)
  Q_PROPERTY(unsigned Color MEMBER FColor)
  Q_PROPERTY(QStringList Lines MEMBER FLines)
  Q_PROPERTY(bool Visible MEMBER FVisible)
  Q_PROPERTY(double Ratio MEMBER FRatio)
  Q_PROPERTY(QString Fixed READ Fixed)
public:
  explicit TTestComponent(const QString& name, QObject* parent = nullptr) : QObject(parent)
  {
    // Paths find components by their object name, so a component without one could not be
    // addressed.
    setObjectName(name);
  }
  // The property has no WRITE or MEMBER part, so setting it must be refused and this text must
  // stay.
  QString Fixed() const { return QStringLiteral("fixed"); }

  QString FCaption;
  QString FBtnCaption;
  // Starts away from zero, so a refused text such as "abc" can be told from one that was turned
  // into 0. The change test also relies on the 7.
  int FTag = 7;
  // Unsigned, unlike Tag, so that colours with the top bit set, such as 0xFF00000F, can be
  // compared without a sign.
  unsigned FColor = 0;
  QStringList FLines;
  bool FVisible = false;
  double FRatio = 1;
};

// The font of the test component, with a name to set.
class TTestFont : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Name MEMBER FName)
public:
  QString FName;
};

// Adds a property whose value is itself an object, so a path can pass through it:
// "GrpLayout.TextFont.Name" goes from the component to its font and sets the name there.
class TFontedComponent : public TTestComponent {
  Q_OBJECT
  Q_PROPERTY(QObject* TextFont READ TextFont)
public:
  using TTestComponent::TTestComponent;
  // The font is a member and lives as long as its component. It has neither a parent nor an object
  // name, so the property is the way to reach it.
  QObject* TextFont() { return &FTextFont; }
  TTestFont FTextFont;
};

namespace {

// The fixed tree the rows work on: a form of our own components with a few
// of Qt's widgets in it.
struct TTree {
  TTree()
  {
    form = std::make_unique<TTestComponent>("FmDemo");
    // The form and the window are two separate roots; a row picks one of them, and its path is
    // resolved from there.
    grpLayout = new TFontedComponent("GrpLayout", form.get());
    panel = new TTestComponent("Panel", form.get());
    // Sits one level below the form, so it can be addressed both through Panel and directly by its
    // own name.
    inner = new TTestComponent("GrpInner", panel);
    window = std::make_unique<QWidget>();
    window->setObjectName("Window");
    button = new QPushButton("OK", window.get());
    button->setObjectName("BtnOk");
    label = new QLabel("x", window.get());
    label->setObjectName("LbName");
    group = new QGroupBox("g", window.get());
    group->setObjectName("GrpBox");
    edit = new QLineEdit(group);
    edit->setObjectName("EdName");
    action = new QAction("Open", window.get());
    action->setObjectName("ActOpen");
    combo = new QComboBox(window.get());
    combo->setObjectName("CobKind");
    combo->addItems({"one", "two", "three"});
    // A choice other than the first, so that replacing the items and losing the selection would
    // show.
    combo->setCurrentIndex(1);
    list = new QTreeWidget(window.get());
    list->setObjectName("LvFiles");
    list->setColumnCount(3);
    list->setHeaderLabels({"a", "b", "c"});
    status = new QStatusBar(window.get());
    status->setObjectName("StatusBar");
    // addWidget takes the label over as a child of the status bar. The labels stand for Panels[0]
    // and Panels[1] in the order they are added.
    status->addWidget(new QLabel("p0"));
    status->addWidget(new QLabel("p1"));
    tabs = new QTabWidget(window.get());
    tabs->setObjectName("PageControl");
    // Created without a parent, as addTab takes ownership. The visible caption is kept by the tab
    // widget and not by the page, so "TsGeneral.Caption" has to end up in tabText(0).
    page = new QWidget;
    page->setObjectName("TsGeneral");
    tabs->addTab(page, "General");
  }

  // The two smart pointers own the roots. The plain pointers below refer to objects owned through
  // Qt's parent chain and must not be deleted separately.
  std::unique_ptr<TTestComponent> form;
  TFontedComponent* grpLayout;
  TTestComponent* panel;
  TTestComponent* inner;
  std::unique_ptr<QWidget> window;
  QPushButton* button;
  QLabel* label;
  QGroupBox* group;
  QLineEdit* edit;
  QAction* action;
  QComboBox* combo;
  QTreeWidget* list;
  QStatusBar* status;
  QTabWidget* tabs;
  QWidget* page;
};

struct ApplyRow {
  const char* name;
  bool onWindow;  // the Qt widgets' window is the root, else the form
  QString item;
  QString text;
  bool applies;
  // A function and not a value, because the row is built before the test body creates its tree.
  std::function<QVariant(TTree&)> read;
  QVariant expected;  // also after a refused item: what stays
};
PICROVA_PRINT_ROW_BY_NAME(ApplyRow)

class ApplyItemTest : public ::testing::TestWithParam<ApplyRow> {};

TEST_P(ApplyItemTest, SetsWhatThePathNames)
{
  const ApplyRow& row = GetParam();
  TTree tree;
  // The two branches have unrelated pointer types, so one is cast to QObject* to give the
  // expression a common type.
  QObject* root = row.onWindow ? static_cast<QObject*>(tree.window.get()) : tree.form.get();
  // Starts as true, so a refused item passes only if the call itself sets the flag to false.
  bool changed = true;
  EXPECT_EQ(ApplyTranslationItem(root, row.item, row.text, &changed), row.applies);
  if (!row.applies) {
    EXPECT_FALSE(changed);
  }
  // Checked for refused items too: a failed call must not leave a partial change behind.
  EXPECT_EQ(row.read(tree), row.expected);
}

// Reads through the property system, so it works for the form and its components alike and gives
// an empty text while no caption has been set.
QVariant Caption(QObject* obj)
{
  return obj->property("Caption");
}

// Names match without regard to case, and indexes count from 0: with three columns, [2] is the
// last and [3] is refused. Number properties take decimal, "#" hexadecimal and named constants;
// clRed is 0x0000FF, with red in the low byte. Refused rows read whatever a wrong write would have
// disturbed, such as the column count or the neighbouring text. Caption on a plain child widget is
// refused rather than put in its unseen window title. Qt's own properties are out of reach by
// their Qt names, so a language file cannot set columnCount to 200000000 or rename an object.
INSTANTIATE_TEST_SUITE_P(
    Paths, ApplyItemTest,
    ::testing::Values(
        ApplyRow{"root_by_dot", false, ".Caption", "Demo", true,
                 [](TTree& t) { return Caption(t.form.get()); }, "Demo"},
        ApplyRow{"root_by_its_name", false, "FmDemo.Caption", "Demo", true,
                 [](TTree& t) { return Caption(t.form.get()); }, "Demo"},
        ApplyRow{"root_name_case_ignored", false, "fmdemo.Caption", "Demo", true,
                 [](TTree& t) { return Caption(t.form.get()); }, "Demo"},
        ApplyRow{"component", false, "GrpLayout.Caption", "Layout", true,
                 [](TTree& t) { return Caption(t.grpLayout); }, "Layout"},
        ApplyRow{"component_case_ignored", false, "grplayout.caption", "Layout", true,
                 [](TTree& t) { return Caption(t.grpLayout); }, "Layout"},
        ApplyRow{"nested_component", false, "Panel.GrpInner.Caption", "Inner", true,
                 [](TTree& t) { return Caption(t.inner); }, "Inner"},
        ApplyRow{"descendant_found_deeper", false, "GrpInner.Caption", "Inner", true,
                 [](TTree& t) { return Caption(t.inner); }, "Inner"},
        ApplyRow{"own_property_name", false, "GrpLayout.BtnCaption", "&Go", true,
                 [](TTree& t) { return t.grpLayout->property("BtnCaption"); }, "&Go"},
        ApplyRow{"missing_component", false, "Nobody.Caption", "x", false,
                 [](TTree& t) { return Caption(t.form.get()); }, ""},
        ApplyRow{"missing_property", false, "GrpLayout.Nothing", "x", false,
                 [](TTree& t) { return Caption(t.grpLayout); }, ""},
        ApplyRow{"read_only_property", false, "GrpLayout.Fixed", "x", false,
                 [](TTree& t) { return t.grpLayout->property("Fixed"); }, "fixed"},
        ApplyRow{"object_property", false, "GrpLayout.TextFont.Name", "Serif", true,
                 [](TTree& t) { return QVariant(t.grpLayout->FTextFont.FName); }, "Serif"},
        ApplyRow{"object_property_missing_leaf", false, "GrpLayout.TextFont.Size", "9", false,
                 [](TTree& t) { return QVariant(t.grpLayout->FTextFont.FName); }, ""},
        ApplyRow{"integer", false, "GrpLayout.Tag", "120", true,
                 [](TTree& t) { return QVariant(t.grpLayout->FTag); }, 120},
        ApplyRow{"negative_integer", false, "GrpLayout.Tag", "-3", true,
                 [](TTree& t) { return QVariant(t.grpLayout->FTag); }, -3},
        ApplyRow{"colour_name", false, "GrpLayout.Tag", "clRed", true,
                 [](TTree& t) { return QVariant(t.grpLayout->FTag); }, 0x0000FF},
        ApplyRow{"hexadecimal", false, "GrpLayout.Tag", "#FF00", true,
                 [](TTree& t) { return QVariant(t.grpLayout->FTag); }, 0xFF00},
        ApplyRow{"cursor_name", false, "GrpLayout.Tag", "crHourGlass", true,
                 [](TTree& t) { return QVariant(t.grpLayout->FTag); }, int(Qt::WaitCursor)},
        ApplyRow{"charset_name", false, "GrpLayout.Tag", "RUSSIAN_CHARSET", true,
                 [](TTree& t) { return QVariant(t.grpLayout->FTag); }, 204},
        ApplyRow{"not_an_integer", false, "GrpLayout.Tag", "abc", false,
                 [](TTree& t) { return QVariant(t.grpLayout->FTag); }, 7},
        ApplyRow{"system_colour_unsigned", false, "GrpLayout.Color", "clBtnFace", true,
                 [](TTree& t) { return QVariant(t.grpLayout->FColor); }, 0xFF00000Fu},
        ApplyRow{"string_list_lines", false, "GrpLayout.Lines", "one\r\ntwo\r\nthree", true,
                 [](TTree& t) { return QVariant(t.grpLayout->FLines); },
                 QStringList{"one", "two", "three"}},
        ApplyRow{"converted_bool", false, "GrpLayout.Visible", "true", true,
                 [](TTree& t) { return QVariant(t.grpLayout->FVisible); }, true},
        ApplyRow{"not_a_number", false, "GrpLayout.Ratio", "wide", false,
                 [](TTree& t) { return QVariant(t.grpLayout->FRatio); }, 1.0},
        ApplyRow{"index_on_a_plain_object", false, "GrpLayout.Lines[0].Caption", "x", false,
                 [](TTree& t) { return QVariant(t.grpLayout->FLines); }, QStringList{}},
        ApplyRow{"window_caption", true, ".Caption", "Options", true,
                 [](TTree& t) { return QVariant(t.window->windowTitle()); }, "Options"},
        ApplyRow{"button_caption", true, "BtnOk.Caption", "&Okay", true,
                 [](TTree& t) { return QVariant(t.button->text()); }, "&Okay"},
        ApplyRow{"button_hint", true, "BtnOk.Hint", "Closes", true,
                 [](TTree& t) { return QVariant(t.button->toolTip()); }, "Closes"},
        ApplyRow{"label_caption", true, "LbName.Caption", "Name:", true,
                 [](TTree& t) { return QVariant(t.label->text()); }, "Name:"},
        ApplyRow{"group_caption_is_its_title", true, "GrpBox.Caption", "Layout", true,
                 [](TTree& t) { return QVariant(t.group->title()); }, "Layout"},
        ApplyRow{"edit_text", true, "EdName.Text", "typed", true,
                 [](TTree& t) { return QVariant(t.edit->text()); }, "typed"},
        ApplyRow{"child_widget_has_no_caption", true, "LvFiles.Caption", "x", false,
                 [](TTree& t) { return QVariant(t.list->windowTitle()); }, ""},
        ApplyRow{"page_hint", true, "TsGeneral.Hint", "Tip", true,
                 [](TTree& t) { return QVariant(t.page->toolTip()); }, "Tip"},
        ApplyRow{"tab_page_caption", true, "TsGeneral.Caption", "Allgemein", true,
                 [](TTree& t) { return QVariant(t.tabs->tabText(0)); }, "Allgemein"},
        ApplyRow{"action_hint_and_status", true, "ActOpen.Hint", "Opens a file", true,
                 [](TTree& t) {
                   // One Hint has to fill both the tool tip and the status tip; joining them lets
                   // a single expected value cover the two.
                   return QVariant(t.action->toolTip() + "|" + t.action->statusTip());
                 },
                 "Opens a file|Opens a file"},
        ApplyRow{"combo_items_keep_the_choice", true, "CobKind.Items", "eins\r\nzwei\r\ndrei", true,
                 [](TTree& t) {
                   // Gives "drei|1": the third item has its new text, and the index is still the 1
                   // set up in the tree.
                   return QVariant(t.combo->itemText(2) + "|" + QString::number(t.combo->currentIndex()));
                 },
                 "drei|1"},
        ApplyRow{"combo_item", true, "CobKind.Items[2].Text", "drei", true,
                 [](TTree& t) { return QVariant(t.combo->itemText(2)); }, "drei"},
        ApplyRow{"combo_item_out_of_range", true, "CobKind.Items[3].Text", "vier", false,
                 [](TTree& t) { return QVariant(t.combo->count()); }, 3},
        ApplyRow{"column", true, "LvFiles.Columns[1].Caption", "Size", true,
                 [](TTree& t) { return QVariant(t.list->headerItem()->text(1)); }, "Size"},
        ApplyRow{"column_through_items", true, "LvFiles.Columns.Items[2].Caption", "Date", true,
                 [](TTree& t) { return QVariant(t.list->headerItem()->text(2)); }, "Date"},
        ApplyRow{"column_out_of_range", true, "LvFiles.Columns[3].Caption", "x", false,
                 [](TTree& t) { return QVariant(t.list->columnCount()); }, 3},
        ApplyRow{"negative_index", true, "LvFiles.Columns[-1].Caption", "x", false,
                 [](TTree& t) { return QVariant(t.list->headerItem()->text(0)); }, "a"},
        ApplyRow{"malformed_index", true, "LvFiles.Columns[1.Caption", "x", false,
                 [](TTree& t) { return QVariant(t.list->headerItem()->text(1)); }, "b"},
        ApplyRow{"status_panel", true, "StatusBar.Panels[1].Text", "Ready", true,
                 [](TTree& t) {
                   // Limited to direct children so that labels nested inside other widgets could
                   // not shift the numbering; at(1) is the second label added.
                   return QVariant(t.status->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)
                                       .at(1)
                                       ->text());
                 },
                 "Ready"},
        ApplyRow{"status_panel_out_of_range", true, "StatusBar.Panels[2].Text", "x", false,
                 [](TTree& t) {
                   // The valid indexes are 0 and 1. Counting the labels shows that index 2 was
                   // refused without a new panel being made.
                   return QVariant(
                       t.status->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size());
                 },
                 qsizetype(2)},
        ApplyRow{"collection_of_a_button", true, "BtnOk.Items[0].Text", "x", false,
                 [](TTree& t) { return QVariant(t.button->text()); }, "OK"},
        ApplyRow{"qt_own_property_not_reached", true, "LvFiles.columnCount", "200000000", false,
                 [](TTree& t) { return QVariant(t.list->columnCount()); }, 3},
        ApplyRow{"qt_object_name_not_reached", false, "GrpLayout.objectName", "Other", false,
                 [](TTree& t) { return QVariant(t.grpLayout->objectName()); }, "GrpLayout"}));

TEST(ApplyItemChangeTest, TellsWhetherTheValueChanged)
{
  TTree tree;
  bool changed = false;
  // Tag is 7 from the start, so the call succeeds and still reports no change: the return value
  // tells whether the item applied, the flag whether the value became different.
  ASSERT_TRUE(ApplyTranslationItem(tree.form.get(), "GrpLayout.Tag", "7", &changed));
  EXPECT_FALSE(changed);
  ASSERT_TRUE(ApplyTranslationItem(tree.form.get(), "GrpLayout.Tag", "8", &changed));
  EXPECT_TRUE(changed);
  // The lines are compared as a list, and a bare LF separates them just as CR LF does in the table
  // above, so this equals the existing items.
  ASSERT_TRUE(ApplyTranslationItem(tree.window.get(), "CobKind.Items", "one\ntwo\nthree", &changed));
  EXPECT_FALSE(changed);
  // A shorter list replaces the items instead of overwriting the first two, so the count falls
  // from 3 to 2.
  ASSERT_TRUE(ApplyTranslationItem(tree.window.get(), "CobKind.Items", "one\ntwo", &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(tree.combo->count(), 2);
}

struct IntegerRow {
  const char* name;
  QString text;
  // Without a value the text is not an integer. This keeps a refusal apart from every real number,
  // including -1, which "#FFFFFFFF" yields.
  std::optional<int> value;
};
PICROVA_PRINT_ROW_BY_NAME(IntegerRow)

class IntegerTextTest : public ::testing::TestWithParam<IntegerRow> {};

TEST_P(IntegerTextTest, Reads)
{
  EXPECT_EQ(IntegerFromText(GetParam().text), GetParam().value);
}

// Hexadecimal text may fill all 32 bits and is then taken as a signed int, so "#FFFFFFFF" gives
// -1, while "#100000000" needs a 33rd bit and is refused. A sign after "#" is refused as well.
// Decimal text beyond the range of int gives no value instead of a wrapped one.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerTextTest,
    ::testing::Values(IntegerRow{"decimal", "120", 120}, IntegerRow{"blanks", " 12 ", 12},
                      IntegerRow{"hex", "#1F", 0x1F}, IntegerRow{"hex_32_bits", "#FFFFFFFF", -1},
                      IntegerRow{"hex_too_long", "#100000000", std::nullopt},
                      IntegerRow{"hex_sign", "#-1", std::nullopt},
                      IntegerRow{"hash_alone", "#", std::nullopt},
                      IntegerRow{"colour", "clRed", 0x0000FF},
                      IntegerRow{"colour_case", "CLMONEYGREEN", 0xC0DCC0},
                      IntegerRow{"colour_none", "clNone", 0x1FFFFFFF},
                      IntegerRow{"cursor", "crHandPoint", int(Qt::PointingHandCursor)},
                      IntegerRow{"charset", "DEFAULT_CHARSET", 1},
                      IntegerRow{"too_large", "99999999999", std::nullopt},
                      IntegerRow{"word", "abc", std::nullopt}, IntegerRow{"empty", "", std::nullopt}));

TEST(TranslateToDefaultTest, AppliesTheGeneralUnitFirstAndMarksTheItems)
{
  TBasicLanguageHost host;
  // The host is global and lives on this test's stack, so the previous one must be back before the
  // function ends. The inner block destroys the language units while their host is still
  // installed.
  TLanguageHost* previous = SetLanguageHost(&host);
  {
    TLanguage general("general");
    general.Add("GrpLayout.Caption")->SetCaption("ENU", "General layout");
    general.Add("Panel.Caption")->SetCaption("ENU", "General panel");
    TLanguage unit("fmdemo");
    unit.Add("*slngText")->SetCaption("ENU", "a variable");
    // Both units name this caption. The general unit is applied first and this one after it, so
    // "Own layout" must remain.
    unit.Add("GrpLayout.Caption")->SetCaption("ENU", "Own layout");
    unit.Add("Nobody.Caption")->SetCaption("ENU", "x");
    // A component name cannot begin with a digit, so this item must be passed over without being
    // marked as used.
    unit.Add("2nd.Caption")->SetCaption("ENU", "x");
    TTree tree;
    // Sets the caption beforehand to the text the general unit will apply, so that item ends up
    // used but not changed.
    tree.panel->setProperty("Caption", "General panel");
    TranslateToDefault(unit, tree.form.get(), &general);
    EXPECT_EQ(Caption(tree.grpLayout), "Own layout");
    EXPECT_EQ(Caption(tree.panel), "General panel");
    EXPECT_TRUE(unit.FindItem("GrpLayout.Caption")->Used());
    EXPECT_TRUE(unit.FindItem("GrpLayout.Caption")->ChangedVal());
    EXPECT_TRUE(general.FindItem("Panel.Caption")->Used());
    EXPECT_FALSE(general.FindItem("Panel.Caption")->ChangedVal());
    EXPECT_FALSE(unit.FindItem("Nobody.Caption")->Used());
    // A name with a leading asterisk stands for a text variable and not for a component path, so
    // applying a unit to a form leaves it unmarked.
    EXPECT_FALSE(unit.FindItem("*slngText")->Used());
    EXPECT_FALSE(unit.FindItem("2nd.Caption")->Used());
  }
  SetLanguageHost(previous);
}

TEST(BuildLanguageItemsTest, MakesAnItemPerText)
{
  TBasicLanguageHost host;
  TLanguageHost* previous = SetLanguageHost(&host);
  {
    QWidget form;
    form.setObjectName("FmDemo");
    form.setWindowTitle("Demo");
    // A container without a name adds nothing to the path, but its children are still visited: the
    // button below it becomes "FmDemo.BtnOk" and not a path with an empty part.
    auto* unnamed = new QWidget(&form);
    auto* button = new QPushButton("&OK", unnamed);
    button->setObjectName("BtnOk");
    button->setToolTip("Closes the window");
    auto* group = new QGroupBox("Layout", &form);
    group->setObjectName("GrpLayout");
    auto* combo = new QComboBox(group);
    combo->setObjectName("CobKind");
    combo->addItems({"one", "two"});
    // Has a name but no text, so no item is made for it.
    auto* empty = new QLabel(&form);
    empty->setObjectName("LbEmpty");
    // Unlike the empty label, an action without texts still gets a Caption and a Hint item, both
    // with an empty reference text.
    auto* action = new QAction(&form);
    action->setObjectName("ActNothing");
    // Has a text but no name, so no path could lead back to it and no item is made.
    auto* nameless = new QLabel("no name", &form);
    (void)nameless;

    TLanguage unit("fmdemo");
    BuildLanguageItems(unit, "FmDemo", &form);
    QStringList built;
    for (int i = 0; i < unit.ItemCount(); ++i)
      built.append(unit.Item(i)->Name() + "=" + unit.Item(i)->ReferenceCaption());
    // Pins the order as well: the form first, then its children in the order they were created,
    // with a parent ahead of what it contains. Combo box entries form one item, joined by CR LF.
    EXPECT_EQ(built, (QStringList{"FmDemo.Caption=Demo", "FmDemo.BtnOk.Caption=&OK",
                                  "FmDemo.BtnOk.Hint=Closes the window",
                                  "FmDemo.GrpLayout.Caption=Layout",
                                  "FmDemo.GrpLayout.CobKind.Items=one\r\ntwo",
                                  "FmDemo.ActNothing.Caption=", "FmDemo.ActNothing.Hint="}));

    // The built items bring the texts back.
    button->setText("changed");
    // Changes one entry in place, so the round trip has to split the stored "one\r\ntwo" into
    // separate items again.
    combo->setItemText(1, "changed");
    // No general unit is passed here. The built paths start with the form's own name, which must
    // resolve to the root itself, and BtnOk must be found although its unnamed parent is absent
    // from the path.
    TranslateToDefault(unit, &form);
    EXPECT_EQ(button->text(), "&OK");
    EXPECT_EQ(combo->itemText(1), "two");
  }
  // Runs after the block has destroyed the unit and the form, so neither outlives the host it was
  // used with.
  SetLanguageHost(previous);
}

}  // namespace

#include "component_translator_test.moc"
