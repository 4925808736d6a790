// Pictures to look at: with PICROVA_SHOT_DIR set, the signal lamp in every
// colour and state over a coloured and a plain background, and the main
// menu with the tool bar built from the action table on both master pages.
// Run on a real display (xvfb-run with QT_QPA_PLATFORM=xcb).
#include "app/ui/led.h"
#include "app/ui/main_actions.h"
#include "app/ui/tool_bar.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(MainWindowLook, WritesTheLampsAndTheToolBar)
{
  const QString target = qEnvironmentVariable("PICROVA_SHOT_DIR");
  if (target.isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(target));

  QWidget lamps;
  lamps.setAutoFillBackground(true);
  auto* rows = new QVBoxLayout(&lamps);
  for (const QColor background : {QColor(90, 140, 200), QColor(240, 240, 240)}) {
    auto* row = new QWidget;
    row->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, background);
    row->setPalette(palette);
    auto* line = new QHBoxLayout(row);
    for (clLedColor color : {clLedRed, clLedYellow, clLedGreen, clLedBlue})
      for (int state = 0; state < 3; ++state) {
        auto* led = new TLed;
        led->setFixedSize(32, 32);
        led->SetLedColor(color);
        led->SetLedOn(state == 1);
        led->SetNeutral(state == 2);
        line->addWidget(led);
      }
    rows->addWidget(row);
  }
  lamps.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&lamps));
  ASSERT_TRUE(lamps.grab().save(target + QStringLiteral("/led_states.png")));

  QMainWindow window;
  window.resize(1000, 120);
  // The window takes the standard glyphs from the recent list; the look
  // shows the action table's own.
  TMainActions actions(&window, [](const TActionRow& ARow) {
    return ARow.Glyph ? QIcon(QStringLiteral(":/bitmaps/%1.png").arg(QLatin1String(ARow.Glyph)))
                      : QIcon();
  });
  actions.BuildMainMenu(window.menuBar());
  auto* bar = new TToolBar(QStringLiteral("Toolbar"));
  bar->setIconSize(QSize(16, 16));
  window.addToolBar(bar);
  actions.BuildToolBar(bar);
  window.setCentralWidget(new QLabel(QStringLiteral("tool bar, image page")));
  TActionSnapshot s;
  s.Initialized = true;
  s.ValidBitmap = true;
  s.EntryCount = 3;
  s.Index = 1;
  s.PageCount = 3;
  actions.Apply(ComputeActionStates(s));
  actions.UpdatePageButton(2);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(50);
  ASSERT_TRUE(window.grab().save(target + QStringLiteral("/tool_bar_image_page.png")));
  s.MasterPage = 1;
  actions.Apply(ComputeActionStates(s));
  QTest::qWait(50);
  ASSERT_TRUE(window.grab().save(target + QStringLiteral("/tool_bar_music_page.png")));
}

}  // namespace
