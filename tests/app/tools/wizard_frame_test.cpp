/*
 * Checks how the wizard windows answer, stay open and lay out their parts. Execute blocks in a
 * modal loop, so the user's actions are queued with the driver first and run from inside that
 * loop. The installer frame ends with its first answer, while the sequence frame stays up and
 * gives one answer per ExecuteStep, the last of which becomes the result of Execute. The layout
 * tests need no loop and compare positions in pixels.
 */
#include "app/tools/wizard_frame.h"

#include "core/controls/glyph_buttons.h"
#include "core/system/version_info.h"
#include "tests/app/tools/wizard_driver.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

using wizarddriver::Click;

// What the user does to end a step or the installer frame.
enum class TEnd { Next, Back, Cancel, CloseRequest, Escape };

// Needs a window that is on screen, since the clicks and the key go to shown widgets. It is
// therefore called from a queued action and not before Execute.
void EndBy(TfmMSISetup& AWizard, TEnd AEnd)
{
  switch (AEnd) {
  case TEnd::Next: Click(AWizard.BtnNext()); break;
  case TEnd::Back: Click(AWizard.BtnPrev()); break;
  case TEnd::Cancel: Click(AWizard.BtnCancel()); break;
  case TEnd::CloseRequest: AWizard.close(); break;
  case TEnd::Escape: QTest::keyClick(&AWizard, Qt::Key_Escape); break;
  }
}

// One table serves both frames: the same user action must give the same selection whether it ends
// a dialog or just a step. A close request and Escape count as Cancel.
struct EndRow {
  const char* name;
  TEnd end;
  TW2KUserSelection expected;
};
PICROVA_PRINT_ROW_BY_NAME(EndRow)

const std::vector<EndRow> kEndRows = {
    {"next", TEnd::Next, usNext},
    {"back", TEnd::Back, usBack},
    {"cancel", TEnd::Cancel, usCancel},
    {"close_request", TEnd::CloseRequest, usCancel},
    {"escape", TEnd::Escape, usCancel},
};

class InstallerFrameEnd : public ::testing::TestWithParam<EndRow> {};

TEST_P(InstallerFrameEnd, EachButtonEndsTheDialogWithItsSelection)
{
  TfmMSISetup wizard;
  ASSERT_TRUE(wizard.CloseOnButton());
  // Queued before Execute, which does not return until the dialog has been answered.
  wizarddriver::WhenShown([&](QDialog&) { EndBy(wizard, GetParam().end); });
  EXPECT_EQ(wizard.Execute(), GetParam().expected);
  EXPECT_FALSE(wizard.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ends, InstallerFrameEnd, ::testing::ValuesIn(kEndRows),
                         [](const auto& info) { return std::string(info.param.name); });

class SequenceStepEnd : public ::testing::TestWithParam<EndRow> {};

// The first step ends in the row's way, even with Cancel, and the second with Next. The window
// must outlast the first, and the overall result is usNext in each row because the last step
// decides.
TEST_P(SequenceStepEnd, EndsTheStepAndKeepsTheWindowOpen)
{
  TfmMSISetupSeq wizard;
  std::vector<TW2KUserSelection> results;
  bool openAfterStep = false;
  bool modalInStep = false;
  // One action for each ExecuteStep below, in the same order. With fewer actions a step would wait
  // until the driver gives up.
  wizarddriver::DriveSteps({[&](TfmMSISetupSeq& w) {
                              // Looked at from inside the step, because the window has to block
                              // the rest of the application while it waits.
                              modalInStep = QApplication::activeModalWidget() == &w &&
                                            w.windowModality() == Qt::ApplicationModal;
                              EndBy(w, GetParam().end);
                            },
                            [&](TfmMSISetupSeq& w) { EndBy(w, TEnd::Next); }});
  const TW2KUserSelection result = wizard.Execute([&](TfmMSISetupSeq& w) {
    results.push_back(w.ExecuteStep());
    openAfterStep = w.isVisible();
    results.push_back(w.ExecuteStep());
  });
  EXPECT_TRUE(modalInStep);
  // ASSERT, because both entries are read below.
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], GetParam().expected);
  EXPECT_TRUE(openAfterStep);
  EXPECT_EQ(results[1], usNext);
  EXPECT_EQ(result, usNext);
  EXPECT_FALSE(wizard.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ends, SequenceStepEnd, ::testing::ValuesIn(kEndRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SequenceFrame, TheLastStepGivesTheResult)
{
  TfmMSISetupSeq wizard;
  wizarddriver::DriveSteps({[](TfmMSISetupSeq& w) { Click(w.BtnPrev()); }});
  EXPECT_EQ(wizard.ExecuteSimpleModal(), usBack);
  EXPECT_FALSE(wizard.isVisible());
}

// A sequence that asks nothing has no last step, so the result is usCancel. The window is already
// visible when the sequence starts.
TEST(SequenceFrame, ASequenceWithoutStepsClosesAtOnce)
{
  TfmMSISetupSeq wizard;
  bool ran = false;
  EXPECT_EQ(wizard.Execute([&](TfmMSISetupSeq& w) { ran = w.isVisible(); }), usCancel);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(wizard.isVisible());
  // Shown again, it runs its sequence again.
  EXPECT_EQ(wizard.Execute([](TfmMSISetupSeq&) {}), usCancel);
}

// With Cancel in use, a close request just ends the step and the window stays. Here Cancel is
// hidden or disabled, so the window itself closes, and the later steps and the result become
// usCancel.
TEST(SequenceFrame, WithoutCancelACloseRequestClosesTheWindowAndEndsTheStep)
{
  for (const bool hidden : {true, false}) {
    SCOPED_TRACE(hidden ? "cancel hidden" : "cancel disabled");
    TfmMSISetupSeq wizard;
    if (hidden)
      wizard.BtnCancel()->hide();
    else
      wizard.BtnCancel()->setEnabled(false);
    // Starts with the opposite of the expected value, like the step below, so a sequence that did
    // not run fails the test.
    bool visibleAfter = true;
    // There is one action for two steps on purpose: the second step must return at once, as
    // nothing is queued to end it.
    wizarddriver::DriveSteps({[](TfmMSISetupSeq& w) { w.close(); }});
    TW2KUserSelection step = usNext;
    const TW2KUserSelection result = wizard.Execute([&](TfmMSISetupSeq& w) {
      step = w.ExecuteStep();
      visibleAfter = w.isVisible();
      // A step of a closed window does not wait.
      EXPECT_EQ(w.ExecuteStep(), usCancel);
    });
    EXPECT_EQ(step, usCancel);
    EXPECT_FALSE(visibleAfter);
    EXPECT_EQ(result, usCancel);
  }
}

// The exception passes through Execute to the caller, and the window is hidden on the way out.
TEST(SequenceFrame, AnErrorOfTheSequenceComesOutOfExecute)
{
  TfmMSISetupSeq wizard;
  EXPECT_THROW(wizard.Execute([](TfmMSISetupSeq&) { throw std::runtime_error("page failed"); }),
               std::runtime_error);
  EXPECT_FALSE(wizard.isVisible());
}

TEST(SequenceFrame, SetClientFillsTheClientAreaAndFollowsAResize)
{
  TfmMSISetupSeq wizard;
  // Made as a window of its own without a parent. SetClient turns it into a child, and from then
  // on the wizard deletes it, as Qt parents do.
  auto* form = new QWidget(nullptr, Qt::Window);
  form->setWindowTitle("a page");
  form->resize(50, 50);
  wizard.SetClient(form);
  EXPECT_FALSE(form->isWindow());
  EXPECT_EQ(form->parentWidget(), &wizard);
  // The wizard is not on screen yet, so isVisible() would be false. isHidden() tells whether the
  // form will appear with it.
  EXPECT_FALSE(form->isHidden());
  EXPECT_EQ(wizard.Client(), form);

  const QRect area = wizard.ClientAreaRect();
  EXPECT_EQ(area.top(), wizard.WhiteBand()->height());
  EXPECT_EQ(area.left(), 0);
  EXPECT_EQ(area.width(), wizard.width());
  // QRect::bottom() is the last row inside, so + 1 gives the first row below the area. It ends
  // half a text line above the bottom line.
  EXPECT_EQ(area.bottom() + 1, wizard.BottomLine()->y() - wizard.fontMetrics().height() / 2);
  EXPECT_EQ(form->geometry(), area);

  // A control placed later is in front of the form.
  auto* control = new QLabel("on top");
  wizard.SetClient(control);
  // Qt keeps child widgets in stacking order, so the last child is the one in front.
  EXPECT_EQ(wizard.children().last(), control);

  // A shown window is told of its new size at once.
  wizard.show();
  wizard.setFixedSize(700, 480);
  EXPECT_EQ(wizard.ClientAreaRect().width(), 700);
  // The bottom line keeps its distance of 49 pixels from the lower edge: at 480 it sits at 431, as
  // it does at 291 in a window 340 high.
  EXPECT_EQ(wizard.ClientAreaRect().bottom() + 1, 480 - 49 - wizard.fontMetrics().height() / 2);
  // Both clients follow the new size, the one placed first as well as the one in front of it.
  EXPECT_EQ(form->geometry(), wizard.ClientAreaRect());
  EXPECT_EQ(control->geometry(), wizard.ClientAreaRect());
}

// ---- the window's parts

// Where a widget sits in its window.
QRect InWindow(const QWidget* AWidget)
{
  // geometry() counts from the direct parent. Mapping to the window gives positions that compare
  // even when a widget sits inside a panel.
  return QRect(AWidget->mapTo(AWidget->window(), QPoint()), AWidget->size());
}

TEST(WizardLayout, TheBaseWizardHasInfoAndHelpAtTheLeft)
{
  TfmW2KWizard wizard;
  EXPECT_EQ(wizard.size(), QSize(540, 340));
  EXPECT_EQ(wizard.windowTitle(), ovinfo::GetProductRelease(QString()));
  EXPECT_EQ(wizard.LbTitle()->text(), "Specify Title here.");
  EXPECT_EQ(wizard.LbHeader()->text(), "Specify Header here.");
  EXPECT_TRUE(wizard.LbTitle()->font().bold());
  EXPECT_EQ(wizard.LbTitle()->pos(), QPoint(16, 8));
  EXPECT_EQ(wizard.LbHeader()->pos(), QPoint(32, 30));
  EXPECT_TRUE(wizard.TopImage()->isHidden());
  EXPECT_EQ(wizard.WhiteBand()->geometry(), QRect(0, 0, 540, 60));
  EXPECT_EQ(wizard.WhiteBand()->palette().color(QPalette::Window), QColor(Qt::white));
  // The buttons are 90 wide and touch in pairs: 8 + 90 = 98 at the left and 352 + 90 = 442 at the
  // right. The last one ends at 532, which leaves 8 pixels at each side.
  EXPECT_EQ(InWindow(wizard.BtnInfo()), QRect(8, 303, 90, 25));
  EXPECT_EQ(InWindow(wizard.BtnHelp()), QRect(98, 303, 90, 25));
  EXPECT_EQ(InWindow(wizard.BtnPrev()), QRect(352, 303, 90, 25));
  EXPECT_EQ(InWindow(wizard.BtnNext()), QRect(442, 303, 90, 25));
  EXPECT_TRUE(wizard.BtnNext()->isDefault());
  EXPECT_EQ(wizard.BtnPrev()->text(), "< &Back");
  EXPECT_EQ(wizard.BtnNext()->text(), "&Next >");
  // No text: the line runs from the left edge, 49 pixels above the bottom.
  EXPECT_EQ(wizard.BottomLine()->geometry(), QRect(0, 291, 540, 10));

  wizard.SetLineText("Engraved");
  // The line starts 12 pixels after its text, so its left edge depends on the text and the font. A
  // larger font has to move it without a new call of SetLineText.
  const int margin = wizard.fontMetrics().horizontalAdvance("Engraved") + 12;
  EXPECT_EQ(wizard.BottomLine()->geometry(), QRect(margin, 291, 540 - margin, 10));
  QFont larger = wizard.font();
  larger.setPointSizeF(larger.pointSizeF() * 2);
  wizard.setFont(larger);
  EXPECT_EQ(wizard.BottomLine()->x(), QFontMetrics(larger).horizontalAdvance("Engraved") + 12);
  wizard.SetLineText(QString());
  EXPECT_EQ(wizard.BottomLine()->x(), 0);
}

TEST(WizardLayout, TheInstallerFrameHasCancelAtTheRightAndItsPicture)
{
  TfmMSISetup wizard;
  EXPECT_TRUE(wizard.BtnInfo()->isHidden());
  EXPECT_TRUE(wizard.BtnHelp()->isHidden());
  // Cancel takes the place Next has in the base wizard. Next ends at 336 + 90 = 426, 16 pixels
  // before it, and Back ends at 336, where Next begins.
  EXPECT_EQ(InWindow(wizard.BtnCancel()), QRect(442, 303, 90, 25));
  EXPECT_EQ(InWindow(wizard.BtnNext()), QRect(336, 303, 90, 25));
  EXPECT_EQ(InWindow(wizard.BtnPrev()), QRect(246, 303, 90, 25));
  EXPECT_EQ(wizard.BtnCancel()->text(), "&Cancel");
  EXPECT_EQ(wizard.LineText(), "Orvane Group");
  EXPECT_EQ(wizard.BottomLine()->x(), wizard.fontMetrics().horizontalAdvance("Orvane Group") + 12);

  const QLabel* image = wizard.TopImage();
  ASSERT_FALSE(image->isHidden());
  ASSERT_FALSE(image->pixmap().isNull());
  EXPECT_EQ(image->size(), image->pixmap().size());
  // The picture is centred in the band, 60 pixels high, and keeps the same distance from the right
  // edge as from the top.
  const int margin = (60 - image->height()) / 2;
  EXPECT_EQ(image->y(), margin);
  EXPECT_EQ(540 - image->geometry().right() - 1, margin);

  // The picture keeps to the right edge.
  wizard.show();
  wizard.setFixedSize(600, 340);
  EXPECT_EQ(600 - image->geometry().right() - 1, margin);
  // The window grew by 60 pixels, so Cancel moves from 442 to 502.
  EXPECT_EQ(InWindow(wizard.BtnCancel()).left(), 502);
}

// An unknown picture name throws instead of leaving an empty label, and the picture stays hidden.
TEST(WizardLayout, AMissingPictureIsAnError)
{
  TfmW2KWizard wizard;
  EXPECT_THROW(wizard.LoadTopImage("bmpNoSuchPicture"), std::exception);
  EXPECT_TRUE(wizard.TopImage()->isHidden());
}

}  // namespace
