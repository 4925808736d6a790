/*
 * Checks how window and control positions are named, fitted to the desktop, saved and restored.
 * The first part runs tables of rows through the pure functions for key names and rectangles,
 * which need no window. The second part uses real widgets with private settings: it either saves a
 * widget and reads the raw values, or stores values and loads them into a widget. Forms keep their
 * whole geometry and the maximized state, while other controls keep just the bounds chosen by
 * flags.
 */
#include "core/controls/position_saver.h"

#include "core/message_sink.h"
#include "core/system/user_registry.h"
#include "tests/core/private_settings.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

struct KeyRow {
  const char* name;
  QString id;
  QString key;
};
PICROVA_PRINT_ROW_BY_NAME(KeyRow)

class PositionKeyTest : public ::testing::TestWithParam<KeyRow> {};

TEST_P(PositionKeyTest, Names)
{
  // The application title is the same for each row, so the rows vary only the identifier.
  EXPECT_EQ(PositionKeyName(GetParam().id, "Picrova"), GetParam().key);
}

// The prefix goes on the last part of the identifier, and the parts before it stay as parent keys.
// A leading application title is dropped whatever its case, but only as a whole part, so
// "PicrovaX" stays.
INSTANTIATE_TEST_SUITE_P(
    Ids, PositionKeyTest,
    ::testing::Values(KeyRow{"main", "Main", "Position-Main"},
                      KeyRow{"empty", "", "Position"},
                      KeyRow{"sub_key", "Sub\\Form", "Sub\\Position-Form"},
                      KeyRow{"deeper", "A\\B\\Form", "A\\B\\Position-Form"},
                      KeyRow{"app_title_dropped", "picrova\\Sub\\Form", "Sub\\Position-Form"},
                      KeyRow{"app_title_alone", "Picrova\\Form", "Position-Form"},
                      KeyRow{"app_title_inside_a_name", "PicrovaX\\Form", "PicrovaX\\Position-Form"},
                      KeyRow{"leading_backslash", "\\Sub\\Form", "Sub\\Position-Form"}));

struct FitRow {
  const char* name;
  QList<QRect> screens;
  QRect stored;
  QRect expected;
};
PICROVA_PRINT_ROW_BY_NAME(FitRow)

class FitRectTest : public ::testing::TestWithParam<FitRow> {};

TEST_P(FitRectTest, MovesThenClips)
{
  const FitRow& row = GetParam();
  // The rectangle is moved first and cut only if it is still too large, so a form that fits the
  // desktop never loses size.
  EXPECT_EQ(FitRectToDesktop(row.stored, DesktopRect(row.screens)), row.expected);
}

const QList<QRect> kOne{QRect(0, 0, 1920, 1080)};
// A second screen to the left, lower and smaller: the desktop is their
// bounding rectangle.
const QList<QRect> kTwo{QRect(0, 0, 1920, 1080), QRect(-1280, 200, 1280, 1024)};

// At 1500 a width of 800 would end at 2300, so the left edge moves to 1920 - 800 = 1120. With two
// screens the desktop runs from -1280 to 1920 across and from 0 to 200 + 1024 = 1224 down, so a
// height of 600 stored at 1100 moves up to 624.
INSTANTIATE_TEST_SUITE_P(
    Rects, FitRectTest,
    ::testing::Values(
        FitRow{"inside_stays", kOne, QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        FitRow{"exact_desktop", kOne, QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)},
        FitRow{"half_out_right", kOne, QRect(1500, 100, 800, 600), QRect(1120, 100, 800, 600)},
        FitRow{"half_out_left_top", kOne, QRect(-300, -50, 800, 600), QRect(0, 0, 800, 600)},
        FitRow{"out_bottom", kOne, QRect(100, 900, 800, 600), QRect(100, 480, 800, 600)},
        FitRow{"far_away", kOne, QRect(5000, 5000, 400, 300), QRect(1520, 780, 400, 300)},
        FitRow{"larger_than_desktop", kOne, QRect(-10, -10, 2500, 1500), QRect(0, 0, 1920, 1080)},
        FitRow{"on_second_screen", kTwo, QRect(-1000, 300, 800, 600), QRect(-1000, 300, 800, 600)},
        FitRow{"left_of_both", kTwo, QRect(-1500, 100, 800, 600), QRect(-1280, 100, 800, 600)},
        FitRow{"below_the_first", kTwo, QRect(500, 1100, 800, 600), QRect(500, 624, 800, 600)},
        FitRow{"higher_than_both", kTwo, QRect(0, -100, 400, 1500), QRect(0, 0, 400, 1224)}));

TEST(RestoredFormRectTest, ZeroWidthRestoresNothingAndFixedFormsKeepTheirSize)
{
  const QRect desktop(0, 0, 1920, 1080);
  // A null rectangle tells the caller to leave the form's geometry alone; a negative width counts
  // like zero.
  EXPECT_TRUE(RestoredFormRect(QRect(10, 10, 0, 500), desktop, true, QSize(300, 200)).isNull());
  EXPECT_TRUE(RestoredFormRect(QRect(10, 10, -5, 500), desktop, true, QSize(300, 200)).isNull());
  EXPECT_EQ(RestoredFormRect(QRect(1800, 10, 800, 600), desktop, true, QSize(300, 200)),
            QRect(1120, 10, 800, 600));
  // The place is worked out with the stored width of 800, giving 1120, and only then does the
  // form's own size replace the stored one. Fitting with the own width of 300 would have given
  // 1620.
  EXPECT_EQ(RestoredFormRect(QRect(1800, 10, 800, 600), desktop, false, QSize(300, 200)),
            QRect(1120, 10, 300, 200));
}

class PositionSaverTest : public ::testing::Test {
protected:
  void SetUp() override { ResetNoRegistryRightsWarning(); }
  // Adds the given values to the key and leaves others already there, so a test can store an
  // incomplete position.
  static void Store(const QString& key, const QMap<QString, int>& values)
  {
    TUserRegistry reg{QString()};
    ASSERT_TRUE(reg.OpenApplicationKey(true));
    ASSERT_TRUE(reg.OpenKey(key, true));
    for (auto it = values.begin(); it != values.end(); ++it)
      reg.WriteInteger(it.key(), it.value());
    ASSERT_TRUE(reg.Flush());
  }

  TPrivateSettings FSettings;
};

TEST_F(PositionSaverTest, AFormIsSavedWithItsMaximizedState)
{
  QWidget form;
  form.setGeometry(40, 50, 320, 240);
  SaveMainFormPosition(&form);
  EXPECT_EQ(TPrivateSettings::Values("Position-Main"),
            (QMap<QString, QString>{
                {"Maximized", "0"}, {"Left", "40"}, {"Top", "50"}, {"Width", "320"}, {"Height", "240"}}));

  form.show();
  form.showMaximized();
  SaveFormPosition(&form, "Tools\\Rename");
  const auto values = TPrivateSettings::Values("Tools\\Position-Rename");
  EXPECT_EQ(values.value("Maximized"), "1");
  // For a maximized form the size saved is the normal one, so that it has a sensible size to
  // return to.
  EXPECT_EQ(values.value("Width"), QString::number(form.normalGeometry().width()));
}

TEST_F(PositionSaverTest, AFormComesBackInsideTheDesktop)
{
  const QRect desktop = CurrentDesktopRect();
  ASSERT_FALSE(desktop.isEmpty());
  // The form is placed to stick out on the right and at the top, whatever the size of the screen
  // the test runs on.
  Store("Position-Main", {{"Left", desktop.right() - 100}, {"Top", desktop.top() - 40},
                          {"Width", 300}, {"Height", 200}, {"Maximized", 0}});
  QWidget form;
  LoadMainFormPosition(&form);
  // Calculated from x and width, because QRect::right() is one less than their sum.
  EXPECT_EQ(form.geometry(), QRect(desktop.x() + desktop.width() - 300, desktop.y(), 300, 200));
  EXPECT_FALSE(form.windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(PositionSaverTest, AZeroWidthRestoresOnlyTheMaximizedState)
{
  // Left and Top are valid here, yet a width of zero rejects the whole rectangle; the maximized
  // state is applied regardless.
  Store("Position-Main", {{"Left", 10}, {"Top", 10}, {"Width", 0}, {"Height", 200}, {"Maximized", 1}});
  QWidget form;
  form.setGeometry(30, 40, 250, 150);
  LoadMainFormPosition(&form);
  EXPECT_EQ(form.geometry(), QRect(30, 40, 250, 150));
  EXPECT_TRUE(form.windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(PositionSaverTest, AFixedSizeFormKeepsItsSize)
{
  Store("Position-Dlg", {{"Left", 20}, {"Top", 30}, {"Width", 600}, {"Height", 400}});
  QWidget form;
  form.setFixedSize(200, 100);
  LoadFormPosition(&form, "Dlg");
  EXPECT_EQ(form.geometry(), QRect(20, 30, 200, 100));
}

TEST_F(PositionSaverTest, WithoutAKeyNothingMoves)
{
  QWidget form;
  form.setGeometry(30, 40, 250, 150);
  LoadFormPosition(&form, "Nothing");
  EXPECT_EQ(form.geometry(), QRect(30, 40, 250, 150));
  // Loading must not create the key it looks for.
  EXPECT_FALSE(TPrivateSettings::KeyExists("Position-Nothing"));
}

TEST_F(PositionSaverTest, AControlKeepsOnlyItsFlaggedBounds)
{
  QWidget parent;
  auto* panel = new QWidget(&parent);
  panel->setGeometry(5, 6, 70, 80);
  TPositionSaver saver("Splitter");
  saver.SaveToRegistry(panel, psWidth | psLeft);
  // Top and Height were not flagged and are not written, and a control has no Maximized value.
  EXPECT_EQ(TPrivateSettings::Values("Position-Splitter"),
            (QMap<QString, QString>{{"Left", "5"}, {"Width", "70"}}));

  panel->setGeometry(1, 2, 3, 4);
  // Only Top is added; Left 5 and Width 70 remain from the save above. Height is not flagged on
  // loading, so the panel keeps its 4.
  Store("Position-Splitter", {{"Top", 99}});
  saver.LoadFromRegistry(panel, psLeft | psTop | psWidth);
  EXPECT_EQ(panel->geometry(), QRect(5, 99, 70, 4));
}

TEST_F(PositionSaverTest, AStoreThatCannotBeWrittenWarnsOnceForForms)
{
  FSettings.MakeUnwritable();
  TRecordingMessageSink sink;
  TScopedMessageSink scoped(&sink);
  QWidget form;
  QWidget control(&form);
  // A control's failed save stays silent. It comes before the forms because after their warning a
  // missing message would prove nothing.
  TPositionSaver("Panel").SaveToRegistry(&control, psLeft);
  EXPECT_TRUE(sink.Messages().empty());
  SaveMainFormPosition(&form);
  SaveFormPosition(&form, "Other");
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages().front().msg, NoRegistryRightsMessage());
  EXPECT_EQ(sink.Messages().front().dlgType, mtWarning);
}

}  // namespace
