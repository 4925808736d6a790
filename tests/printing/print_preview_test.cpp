/*
 * Checks the print preview from three sides: whole jobs run through the dialog, the form driven
 * directly, and real PDF files written through Qt. Most tests put a fake printer and a recording
 * message sink under the dialog, pass in a preview and a print callback, and then compare what the
 * callbacks saw with what the printer, the sink and the registry recorded. The preview callback
 * has to come first in a job, because it sets the page count from which the print range is taken.
 * All fixture tests share one registry key and the process-wide default locale, so these are reset
 * around each test.
 */
#include "printing/print_preview.h"

#include "core/text/bd_timer.h"
#include "core/language/language_manager.h"
#include "core/message_sink.h"
#include "core/controls/target_info.h"
#include "core/system/user_registry.h"
#include "printing/page_setup.h"
#include "printing/print_preview_form.h"
#include "printing/printer_backend.h"
#include "printing/report.h"
#include "tests/core/dialog_driver.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>
#include <vector>

namespace {

// Built on first use: the registry's own names are globals of another file.
QString PrintKey()
{
  return TUserRegistry::GeneralSubKey(TUserRegistry::kPrint);
}

// What a print callback saw of its target.
struct TargetSeen {
  TTargetDisplay display = tdScreen;
  QRect outRect;
  int minPage = 0;
  int maxPage = 0;
  bool monochrome = false;
  int pixelsPerInch = 0;
};

// Copies the values out during the callback, so a test can check them after the job has ended
// without keeping the target pointer.
TargetSeen See(const TTargetInfo* target)
{
  return TargetSeen{target->TargetDisplay, target->OutRect,     target->MinPrintPage,
                    target->MaxPrintPage,  target->IsMonochrome, target->PixelsPerInch};
}

// Base for every test that needs a printer. The members stand in for the outside world: the
// printer logs its calls, the sink collects messages in place of message boxes, and the two
// vectors record each callback in order.
class PreviewTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Settings left by an earlier test would be read as the saved setup, and checks for a value
    // that was not stored would fail.
    DeleteAppRegKey(PrintKey());
    FSavedLocale = QLocale();
    // Tests type and compare lengths such as "0.5" and "6692.9", which need a point as decimal
    // separator whatever the system locale is.
    QLocale::setDefault(QLocale::c());
  }
  void TearDown() override
  {
    DeleteAppRegKey(PrintKey());
    QLocale::setDefault(FSavedLocale);
  }

  // A preview callback that makes a job of `pages` pages.
  TOnPrintEvent Pages(int pages)
  {
    // The callback writes to members of the fixture through this, so it must not be called after
    // the test object is gone.
    return [this, pages](TPreviewDialog* sender, TTargetInfo* target) {
      ASSERT_NE(sender->PrintPages(), nullptr);
      sender->PrintPages()->MaxPage = pages;
      // A shorter job must not leave the current page behind its last page, for instance page 4
      // after the count drops to 1.
      if (sender->PrintPages()->CurrentPage > pages)
        sender->PrintPages()->CurrentPage = pages;
      previews.push_back(See(target));
    };
  }
  // A print callback that prints its range on the printer.
  TOnPrintEvent Printing()
  {
    return [this](TPreviewDialog* sender, TTargetInfo* target) {
      prints.push_back(See(target));
      sender->Printer().BeginDoc(QStringLiteral("job"));
      // NewPage only separates pages, so it runs one time less than there are pages: a range of 1
      // to 3 gives two calls and three sheets.
      for (int page = target->MinPrintPage; page < target->MaxPrintPage; ++page)
        sender->Printer().NewPage();
      sender->Printer().EndDoc();
    };
  }

  TFakePrinterBackend printer;
  TRecordingMessageSink sink;
  // Declared after the sink it points to, since members are destroyed in reverse order and the
  // sink has to outlive its registration.
  TScopedMessageSink scopedSink{&sink};
  std::vector<TargetSeen> previews;
  std::vector<TargetSeen> prints;

private:
  QLocale FSavedLocale;
};

// Gives -1 for a value that is missing or cannot be read. Tests compare with -1 to show that a job
// stored nothing, which works because the stored lengths they expect are positive.
float StoredFloat(const QString& name)
{
  float value = -1;
  return TryReadAppRegFloat(PrintKey(), name, value) ? value : -1;
}

// ---- Execute without a window

TEST_F(PreviewTest, NoPrinterGivesOneMessageAndNoForm)
{
  printer.CurrentIndex = -1;
  TPreviewDialog dialog(nullptr, &printer);
  EXPECT_FALSE(dialog.Execute(Printing(), Pages(1), {}, apmPrintHide));
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].dlgType, mtError);
  EXPECT_TRUE(sink.Messages()[0].msg.startsWith("Print function not available."));
  EXPECT_TRUE(previews.empty());
  EXPECT_TRUE(prints.empty());
  EXPECT_EQ(dialog.Form(), nullptr);
}

// A file writer without its file is no printer for a print without the
// dialog (nothing could name the file), but the preview still opens on it:
// its print dialog names the file.
TEST_F(PreviewTest, AWriterWithoutItsFileIsNoPrinterUnlessTheDialogAsks)
{
  printer.OutputFileMissing = true;
  // Each mode gets a fresh dialog and an empty sink, so the single message expected below belongs
  // to that mode alone.
  for (const TAutoPrintMode mode : {apmPrint, apmPrintHide}) {
    sink.Clear();
    TPreviewDialog dialog(nullptr, &printer);
    EXPECT_FALSE(dialog.Execute(Printing(), Pages(1), {}, mode));
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_TRUE(sink.Messages()[0].msg.startsWith("Print function not available."));
    EXPECT_EQ(dialog.Form(), nullptr);
  }
  EXPECT_TRUE(prints.empty());
  sink.Clear();
  TPreviewDialog dialog(nullptr, &printer);
  bool opened = false;
  // The handler has to be in place before Execute, which does not return until the modal window is
  // closed. It also has to close the window itself, here by the OK button.
  dialogdriver::WhenModal([&](QWidget* window) {
    opened = true;
    qobject_cast<TfmPrintPreview*>(window)->BtnOK()->click();
  });
  EXPECT_TRUE(dialog.Execute(Printing(), Pages(1), {}, apmManual));
  EXPECT_TRUE(opened);
  EXPECT_TRUE(sink.Messages().empty());
}

TEST(QtPrinter, OnlyAPdfWriterWithoutAFileNeedsOne)
{
  QTemporaryDir dir;
  TQtPrinterBackend pdf(dir.filePath("out.pdf"));
  EXPECT_FALSE(pdf.NeedsOutputFile());
  // Qt's fallback when the system has no printer is its PDF writer without
  // a file.
  TQtPrinterBackend system;
  EXPECT_EQ(system.NeedsOutputFile(), QPrinterInfo::availablePrinterNames().isEmpty());
}

// An exception from the printer list does not leave Execute; it ends in one message and a false
// result, as when there is no current printer.
TEST_F(PreviewTest, PrinterListThatRaisesCountsAsNoPrinter)
{
  printer.RaiseOnPrinters = true;
  TPreviewDialog dialog(nullptr, &printer);
  EXPECT_FALSE(dialog.Execute(Printing(), Pages(1), {}, apmPrintHide));
  EXPECT_EQ(sink.Messages().size(), 1u);
}

// Here a printer is present but its device cannot be opened. That gives a different message from
// the one for no printer, and the print callback is not reached.
TEST_F(PreviewTest, UnreachableDriverIsReported)
{
  printer.RaiseOnDevice = true;
  TPreviewDialog dialog(nullptr, &printer);
  EXPECT_FALSE(dialog.Execute(Printing(), Pages(1), {}, apmPrintHide));
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_TRUE(sink.Messages()[0].msg.startsWith("Error: Cannot access printer driver!"));
  EXPECT_TRUE(prints.empty());
}

TEST_F(PreviewTest, HiddenPrintPaintsCountsThePagesAndPrintsThemAll)
{
  TPreviewDialog dialog(nullptr, &printer);
  // Starts as true so that the check below fails if the print callback never runs. The form does
  // exist during a hidden job, it is just not visible.
  bool formShown = true;
  auto print = Printing();
  EXPECT_TRUE(dialog.Execute(
      [&](TPreviewDialog* sender, TTargetInfo* target) {
        formShown = sender->Form()->isVisible();
        print(sender, target);
      },
      Pages(3), {}, apmPrintHide));
  EXPECT_FALSE(formShown);
  ASSERT_FALSE(previews.empty()) << "the job repaints the preview first";
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].display, tdPrinter);
  EXPECT_EQ(prints[0].minPage, 1);
  EXPECT_EQ(prints[0].maxPage, 3);
  EXPECT_EQ(prints[0].pixelsPerInch, 254);
  // 170 x 257 mm at 20/20 mm on the printable area from 5/5 mm.
  EXPECT_EQ(prints[0].outRect, RectLTRB(150, 150, 1850, 2720));
  EXPECT_EQ(printer.SheetCount, 3);
  EXPECT_EQ(printer.Documents, 1);
  EXPECT_TRUE(sink.Messages().empty());
  // The page range can be reached only while the job runs, so callers have to read and set it
  // inside the callbacks.
  EXPECT_EQ(dialog.PrintPages(), nullptr);
  // A hidden job confirms its page setup, which is stored.
  EXPECT_FLOAT_EQ(StoredFloat("PrnWidthMM"), 170);
}

// A hidden bitmap export returns true without calling the print callback or touching the printer.
// The same export with a window, apmJPG, returns false.
TEST_F(PreviewTest, HiddenBitmapExportDoesNothingAndSucceeds)
{
  TPreviewDialog dialog(nullptr, &printer);
  EXPECT_TRUE(dialog.Execute(Printing(), Pages(1), {}, apmJPGHide));
  EXPECT_TRUE(prints.empty());
  EXPECT_TRUE(printer.Events.empty());
}

TEST_F(PreviewTest, HiddenPdfGoesToAPdfWriterOfItsOwn)
{
  printer.SetOrientation(poLandscape);
  // Setting up the orientation may itself be logged. Clearing the log makes front() below the
  // first event that Execute causes.
  printer.Events.clear();
  TPreviewDialog dialog(nullptr, &printer);
  QString printedOn;
  EXPECT_TRUE(dialog.Execute(
      [&](TPreviewDialog* sender, TTargetInfo* target) {
        printedOn = sender->Printer().PrinterIdentity();
        Printing()(sender, target);
      },
      Pages(2), {}, apmPDFHide, "/tmp/listing.txt"));
  ASSERT_FALSE(printer.Events.empty());
  // The extension of the given name is replaced, so listing.txt is written as listing.pdf.
  EXPECT_EQ(printer.Events.front(), "pdf:/tmp/listing.pdf");
  EXPECT_EQ(printedOn, "PDF file|pdf:/tmp/listing.pdf");
  EXPECT_NE(std::find(printer.Events.begin(), printer.Events.end(), "pdf begin:job"),
            printer.Events.end());
  EXPECT_NE(std::find(printer.Events.begin(), printer.Events.end(), "pdf newpage"),
            printer.Events.end());
  // The PDF writer is used for this job only: the printer handed to the dialog keeps its identity
  // and its orientation and sees no document.
  EXPECT_EQ(printer.PrinterIdentity(), "Fake Printer|printer");
  EXPECT_EQ(printer.CurrentOrientation, poLandscape);
  EXPECT_EQ(printer.Documents, 0) << "the printer itself printed nothing";
}

// A hidden job has no window in which a file could be chosen, so an empty name is raised as an
// error to the caller. The form is detached even on this way out.
TEST_F(PreviewTest, HiddenPdfWithoutAFileNameRaises)
{
  TPreviewDialog dialog(nullptr, &printer);
  EXPECT_THROW(dialog.Execute(Printing(), Pages(1), {}, apmPDFHide, ""), EPrinterError);
  EXPECT_EQ(dialog.Form(), nullptr);
}

// In a hidden job a printer error is passed on to the caller and not turned into a message, and
// the page setup is left unstored.
TEST_F(PreviewTest, DocumentThatCannotBeginReachesTheCaller)
{
  printer.RaiseOnBeginDoc = true;
  TPreviewDialog dialog(nullptr, &printer);
  EXPECT_THROW(dialog.Execute(Printing(), Pages(1), {}, apmPrintHide), EPrinterError);
  EXPECT_EQ(StoredFloat("PrnWidthMM"), -1) << "a failed job stores nothing";
}

TEST_F(PreviewTest, ExecuteExPrintsOneBitmapFitted)
{
  TPreviewDialog dialog(nullptr, &printer);
  // Both flags start with the value that fails its check, so a print callback that is never called
  // cannot pass the test.
  bool ratioShown = false;
  bool ratioShownInExecute = true;
  EXPECT_TRUE(dialog.ExecuteEx(
      3000, 2000, apmPrintHide,
      [&](TPreviewDialog* sender, TTargetInfo* target) {
        ratioShown = !sender->Form()->CobSize()->isHidden();
        Printing()(sender, target);
      },
      Pages(1), 11811, 11811));
  ASSERT_EQ(prints.size(), 1u);
  // 170 x 113.33 mm centred on 210 x 297 mm, less the 5 mm margins.
  EXPECT_EQ(prints[0].outRect, RectLTRB(150, 868, 1850, 2002));
  EXPECT_TRUE(ratioShown);
  // The same dialog is used again on purpose: the size box that ExecuteEx showed must not carry
  // over into a plain Execute.
  EXPECT_TRUE(dialog.Execute(
      [&](TPreviewDialog* sender, TTargetInfo*) {
        ratioShownInExecute = !sender->Form()->CobSize()->isHidden();
      },
      Pages(1), {}, apmPrintHide));
  EXPECT_FALSE(ratioShownInExecute);
}

TEST_F(PreviewTest, ExecuteExWithUnequalResolutionsHasSquarePixels)
{
  TPreviewDialog dialog(nullptr, &printer);
  TPrintInfoRecord manual{50, 100, 10, 10, false, false, puMM};
  WritePrintSettings(printer, manual);
  EXPECT_TRUE(dialog.ExecuteEx(2000, 2000, apmPrintHide, Printing(), Pages(1), 3780, 7560));
  // 2000 x 2000 pixels of half the width they are high print twice as wide.
  EXPECT_NEAR(dialog.Info().HeightMM, 50, 0.01);
  EXPECT_NEAR(dialog.Info().WidthMM, 100, 0.01);
}

// ---- settings

TEST_F(PreviewTest, SettingsRoundTripAndTheOrientation)
{
  const TPrintInfoRecord info{80, 120, 15, 25, false, false, puInch};
  printer.SetOrientation(poLandscape);
  WritePrintSettings(printer, info);
  // A second backend shows that reading the settings has a side effect: besides returning the
  // record it turns the given printer to the stored orientation.
  TFakePrinterBackend other;
  EXPECT_EQ(ReadPrintSettings(other), info);
  EXPECT_EQ(other.CurrentOrientation, poLandscape);
}

// With no stored orientation the printer is left as it is, because the orientation belongs to the
// printer and not to the default record.
TEST_F(PreviewTest, MissingSettingsAreTheDefaultsAndKeepThePrintersOrientation)
{
  printer.SetOrientation(poLandscape);
  EXPECT_EQ(ReadPrintSettings(printer), kDefaultPrintInfo);
  EXPECT_EQ(printer.CurrentOrientation, poLandscape);
  // A value that cannot be read as a number falls back to its default by itself; the units stored
  // next to it are still taken over.
  EXPECT_TRUE(WriteAppRegString(PrintKey(), "PrnTopMM", "not a number"));
  EXPECT_TRUE(WriteAppRegInteger(PrintKey(), "PrnPrintUnits", 1));
  const TPrintInfoRecord read = ReadPrintSettings(printer);
  EXPECT_EQ(read.TopMM, kDefaultPrintInfo.TopMM);
  EXPECT_EQ(read.Units, puInch);
}

// ---- the window

TEST_F(PreviewTest, CloseConfirmsAndStoresTheSetup)
{
  TPreviewDialog dialog(nullptr, &printer);
  dialogdriver::WhenModal([](QWidget* window) {
    auto* form = qobject_cast<TfmPrintPreview*>(window);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Printer Page Settings");
    form->ChkFitOnPage()->click();
    form->BtnOK()->click();
  });
  EXPECT_TRUE(dialog.Execute(Printing(), Pages(1), {}));
  EXPECT_FALSE(dialog.Info().FitOnPage);
  // The fallback is true, so this passes only if false was really written and not when the value
  // is missing.
  EXPECT_EQ(ReadAppRegBool(PrintKey(), "PrnFitOnPage", true), false);
  EXPECT_TRUE(prints.empty());
}

// Escape counts as confirming and stores the setup. Only the close box, tested next, gives up the
// changes.
TEST_F(PreviewTest, EscapeConfirmsLikeClose)
{
  TPreviewDialog dialog(nullptr, &printer);
  dialogdriver::WhenModal([](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });
  EXPECT_TRUE(dialog.Execute(Printing(), Pages(1), {}));
  EXPECT_FLOAT_EQ(StoredFloat("PrnHeightMM"), 257);
}

// A change made in the window lives in the form until it is confirmed. Closing by the close box
// therefore leaves both the registry and the dialog's own Info as they were.
TEST_F(PreviewTest, CloseBoxReturnsFalseAndStoresNothing)
{
  TPreviewDialog dialog(nullptr, &printer);
  dialogdriver::WhenModal([](QWidget* window) {
    auto* form = qobject_cast<TfmPrintPreview*>(window);
    form->ChkFitOnPage()->click();
    window->close();
  });
  EXPECT_FALSE(dialog.Execute(Printing(), Pages(1), {}));
  EXPECT_EQ(StoredFloat("PrnWidthMM"), -1);
  EXPECT_TRUE(dialog.Info().FitOnPage);
}

TEST_F(PreviewTest, WindowComesBackWhereItWasLeft)
{
  const QRect placed(40, 30, 700, 520);
  TPreviewDialog dialog(nullptr, &printer);
  dialogdriver::WhenModal([&](QWidget* window) {
    window->setGeometry(placed);
    qobject_cast<TfmPrintPreview*>(window)->BtnOK()->click();
  });
  ASSERT_TRUE(dialog.Execute(Printing(), Pages(1), {}));
  QRect shown;
  dialogdriver::WhenModal([&](QWidget* window) {
    // The geometry is read while the second window is up, before the click on OK closes it.
    shown = window->geometry();
    qobject_cast<TfmPrintPreview*>(window)->BtnOK()->click();
  });
  ASSERT_TRUE(dialog.Execute(Printing(), Pages(1), {}));
  EXPECT_EQ(shown.size(), placed.size());
  EXPECT_EQ(shown.topLeft(), placed.topLeft());
}

TEST_F(PreviewTest, FormTextsAreRegisteredInTheirUnit)
{
  const TfmPrintPreview form(printer);
  const auto& vars = LanguagesManager().UnitTranslation(QStringLiteral("fmprevw")).Vars();
  const auto registered = [&](const QString& id, const QString* variable) {
    // Compares the address as well as the ID, since the entry has to refer to the very variable
    // the form reads. An entry with equal text elsewhere would not count.
    return std::any_of(vars.begin(), vars.end(), [&](const TTranslateItem& item) {
      return item.ID == id && item.varStr == variable;
    });
  };
  EXPECT_TRUE(registered("*slngPrintOrClose", &slngPrintOrClose));
  EXPECT_TRUE(registered("*slngPrinterChanged", &slngPrinterChanged));
  EXPECT_TRUE(registered("*slngBmpPrnDlgCaption", &slngBmpPrnDlgCaption));
  EXPECT_EQ(slngPrinterChanged,
            "Current printer has been changed. Please verify your page settings and click on "
            "\"Print\" again.");
}

// No handler is set for the modal window: in this mode the job starts by itself, skips the print
// dialog and closes the window when it is done.
TEST_F(PreviewTest, AutomaticPrintRunsWithoutTheDialogAndCloses)
{
  TPreviewDialog dialog(nullptr, &printer);
  EXPECT_TRUE(dialog.Execute(Printing(), Pages(2), {}, apmPrint));
  EXPECT_EQ(printer.DialogCount, 0);
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].maxPage, 2);
}

TEST_F(PreviewTest, AutomaticBitmapExportClosesWithoutAnything)
{
  TPreviewDialog dialog(nullptr, &printer);
  EXPECT_FALSE(dialog.Execute(Printing(), Pages(1), {}, apmJPG));
  EXPECT_TRUE(prints.empty());
}

// Unlike the automatic mode, the button goes through the print dialog once. A job that succeeds
// closes the window, so the handler needs no click on OK.
TEST_F(PreviewTest, PrintButtonPrintsAndClosesTheWindow)
{
  TPreviewDialog dialog(nullptr, &printer);
  dialogdriver::WhenModal([](QWidget* window) {
    qobject_cast<TfmPrintPreview*>(window)->BtnPrint()->click();
  });
  EXPECT_TRUE(dialog.Execute(Printing(), Pages(1), {}));
  EXPECT_EQ(printer.DialogCount, 1);
  EXPECT_EQ(prints.size(), 1u);
}

// Under the button an exception becomes an error message and the window stays open for another
// try. RunPrintJob called directly passes the same kind of error on, as a later test shows.
TEST_F(PreviewTest, RaisingCallbackUnderThePrintButtonIsShown)
{
  TPreviewDialog dialog(nullptr, &printer);
  bool stillOpen = false;
  dialogdriver::WhenModal([&](QWidget* window) {
    auto* form = qobject_cast<TfmPrintPreview*>(window);
    form->BtnPrint()->click();
    // Read before the click on OK, which closes the window and lets Execute return.
    stillOpen = form->isVisible();
    form->BtnOK()->click();
  });
  EXPECT_TRUE(dialog.Execute(
      [](TPreviewDialog*, TTargetInfo*) { throw std::runtime_error("paper jam"); }, Pages(1),
      {}));
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, "paper jam");
  EXPECT_EQ(sink.Messages()[0].dlgType, mtError);
}

// ---- the form on its own

class PreviewFormTest : public PreviewTest {
protected:
  // Builds the form without Execute, so a test can call its methods step by step with no modal
  // loop. The form is attached to a dialog because the callbacks reach the page range and the
  // printer through their sender.
  void SetUp() override
  {
    PreviewTest::SetUp();
    form = std::make_unique<TfmPrintPreview>(printer);
    dialog.AttachForm(form.get());
    form->OnPrint = Printing();
    form->OnPreviewPaint = Pages(5);
    // The form is not shown, so the layout has to be activated by hand to give the preview panel
    // its size before a paint.
    form->layout()->activate();
  }

  void TearDown() override
  {
    // Detached before the form is destroyed, so the dialog does not keep a pointer to a deleted
    // form.
    dialog.AttachForm(nullptr);
    form.reset();
    PreviewTest::TearDown();
  }

  TPreviewDialog dialog{nullptr, &printer};
  std::unique_ptr<TfmPrintPreview> form;
};

// One choice in the print dialog and the page range the target should get. The fields from and to
// matter only for PageNums and are zero in the other rows; current is the page the preview stands
// on.
struct JobRow {
  const char* name;
  TPrintRange range;
  int from;
  int to;
  int current;
  int minPage;
  int maxPage;
};
PICROVA_PRINT_ROW_BY_NAME(JobRow)

class PrintJobRangeTest : public PreviewFormTest, public ::testing::WithParamInterface<JobRow> {};

TEST_P(PrintJobRangeTest, DialogChoiceGivesTheTargetsPages)
{
  const JobRow& row = GetParam();
  // The paint sets the page count to 5 through the preview callback, so it has to come before the
  // current page is chosen.
  form->PaintPreview();
  form->PrintPages().CurrentPage = row.current;
  // Plays the user: it fills in the choice, and returning true accepts the dialog. The reference
  // to the row stays valid for the whole test.
  printer.OnPrintDialog = [&row](TPrintDialogSetup& setup) {
    setup.Range = row.range;
    setup.FromPage = row.from;
    setup.ToPage = row.to;
    return true;
  };
  EXPECT_TRUE(form->RunPrintJob(true));
  // The setup handed to the dialog offers all pages from 1 to 5, whatever range is chosen in it
  // afterwards.
  EXPECT_TRUE(printer.LastDialogSetup.PageRange);
  EXPECT_EQ(printer.LastDialogSetup.MinPage, 1);
  EXPECT_EQ(printer.LastDialogSetup.MaxPage, 5);
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].minPage, row.minPage);
  EXPECT_EQ(prints[0].maxPage, row.maxPage);
  EXPECT_EQ(form->StatusText(), slngPrintingDone);
}

// The current page differs from the expected start where it must not matter: all pages gives 1 to
// 5 with page 2 showing, and pages 2 to 3 are printed with page 1 showing. Only the second row
// follows the current page, 4 to 4.
INSTANTIATE_TEST_SUITE_P(
    Preview, PrintJobRangeTest,
    ::testing::Values(JobRow{"AllPages", TPrintRange::AllPages, 0, 0, 2, 1, 5},
                      JobRow{"CurrentPageOnly", TPrintRange::CurrentPage, 0, 0, 4, 4, 4},
                      JobRow{"PageNumbers", TPrintRange::PageNums, 2, 3, 1, 2, 3}));

TEST_F(PreviewFormTest, DialogKeepsTheLastRange)
{
  form->PaintPreview();
  printer.OnPrintDialog = [](TPrintDialogSetup& setup) {
    setup.Range = TPrintRange::PageNums;
    setup.FromPage = 2;
    setup.ToPage = 4;
    return true;
  };
  EXPECT_TRUE(form->RunPrintJob(true));
  EXPECT_TRUE(form->RunPrintJob(true));
  EXPECT_EQ(printer.LastDialogSetup.FromPage, 2);
  EXPECT_EQ(printer.LastDialogSetup.ToPage, 4);
}

// With a single page there is nothing to choose, so the page range is switched off and the upper
// limit stays 0.
TEST_F(PreviewFormTest, OnePageJobOffersNoRange)
{
  form->OnPreviewPaint = Pages(1);
  form->PaintPreview();
  EXPECT_TRUE(form->RunPrintJob(true));
  EXPECT_FALSE(printer.LastDialogSetup.PageRange);
  EXPECT_EQ(printer.LastDialogSetup.MaxPage, 0);
}

// Cancelling gives a false result without a message. The preview is still painted exactly once on
// the way.
TEST_F(PreviewFormTest, CancelledDialogRepaintsAndPrintsNothing)
{
  form->PaintPreview();
  const int paints = form->PaintCount();
  printer.OnPrintDialog = [](TPrintDialogSetup&) { return false; };
  EXPECT_FALSE(form->RunPrintJob(true));
  EXPECT_TRUE(prints.empty());
  EXPECT_EQ(form->PaintCount(), paints + 1);
  EXPECT_TRUE(sink.Messages().empty());
}

// The printer is identified by more than its name: a new output during the dialog already counts
// as a change. The job then stops, because the page setup was made for the earlier printer.
TEST_F(PreviewFormTest, ChangedPrinterAsksToVerifyTheSetup)
{
  printer.OnPrintDialog = [this](TPrintDialogSetup&) {
    printer.Output = "file";
    return true;
  };
  EXPECT_FALSE(form->RunPrintJob(true));
  EXPECT_TRUE(prints.empty());
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, slngPrinterChanged);
  EXPECT_EQ(sink.Messages()[0].dlgType, mtInformation);
  // The second try goes to the printer now chosen.
  printer.OnPrintDialog = {};
  // Without a dialog handler the printer stays the same during this run, so there is no change to
  // report and the job prints.
  EXPECT_TRUE(form->RunPrintJob(true));
}

TEST_F(PreviewFormTest, AnotherPrinterChosenByNameIsAChange)
{
  printer.PrinterList << "Second Printer";
  printer.OnPrintDialog = [this](TPrintDialogSetup&) {
    printer.CurrentIndex = 1;
    return true;
  };
  EXPECT_FALSE(form->RunPrintJob(true));
  EXPECT_EQ(sink.Messages().size(), 1u);
}

TEST_F(PreviewFormTest, BusyPrinterRefusesAndRestoresTheControls)
{
  printer.Busy = true;
  // Fitting is switched off so that the size fields can be edited. The last check then shows that
  // the refused job gave them back enabled.
  form->ChkFitOnPage()->click();
  EXPECT_FALSE(form->RunPrintJob(false));
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, slngPrinterBusy);
  EXPECT_TRUE(prints.empty());
  EXPECT_FALSE(form->IsPrinting());
  EXPECT_TRUE(form->EdWidth()->isEnabled());
}

// The callback fails with a document already open. RunPrintJob has to abort that document and
// enable the form again before it passes the error on, otherwise the printer would stay busy for
// the next job.
TEST_F(PreviewFormTest, RaisingCallbackRestoresTheFormAndPassesTheError)
{
  form->OnPrint = [](TPreviewDialog* sender, TTargetInfo*) {
    sender->Printer().BeginDoc("job");
    throw std::runtime_error("out of toner");
  };
  EXPECT_THROW(form->RunPrintJob(false), std::runtime_error);
  EXPECT_TRUE(form->isEnabled());
  EXPECT_FALSE(form->IsPrinting());
  EXPECT_TRUE(form->BtnPrint()->isEnabled());
  // A job that failed is never reported as done.
  EXPECT_EQ(form->StatusText(), slngPrintOrClose);
  EXPECT_FALSE(printer.Printing());
  ASSERT_FALSE(printer.Events.empty());
  EXPECT_EQ(printer.Events.back(), "abort");
  EXPECT_EQ(printer.Documents, 0);
}

// Both lengths are below 1 mm, and each gets its own message instead of stopping at the first. The
// check comes before the print dialog, so that is not opened at all.
TEST_F(PreviewFormTest, TooSmallAreaPrintsNothing)
{
  form->ChkFitOnPage()->click();
  form->EdWidth()->clear();
  QTest::keyClicks(form->EdWidth(), "0.5");
  form->EdHeight()->clear();
  QTest::keyClicks(form->EdHeight(), "0.5");
  EXPECT_FALSE(form->RunPrintJob(true));
  ASSERT_EQ(sink.Messages().size(), 2u);
  EXPECT_EQ(sink.Messages()[0].msg, "Minimum width: 1 mm !");
  EXPECT_EQ(sink.Messages()[1].msg, "Minimum height: 1 mm !");
  EXPECT_EQ(printer.DialogCount, 0);
  EXPECT_TRUE(prints.empty());
}

TEST_F(PreviewFormTest, MonochromePrinterAndAPrinterTarget)
{
  printer.Colors = 2;
  // The form already read the printer when it was built, so the new colour count takes effect only
  // after another read.
  form->ReadPrinterGeometry();
  EXPECT_TRUE(form->RunPrintJob(false));
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_TRUE(prints[0].monochrome);
  ASSERT_FALSE(previews.empty());
  EXPECT_TRUE(previews.back().monochrome);
}

// Each request restarts the wait. The requests come at 1000 and 1300, so the tick at 1799 does
// nothing although 799 ms have passed since the first, and the tick at 1800 paints. The manual
// clock makes this exact without real waiting.
TEST_F(PreviewFormTest, RedrawWaitsHalfASecondAfterTheLastChange)
{
  TManualTickClock clock(1000);
  const TScopedTickClock scoped(clock);
  const int paints = form->PaintCount();
  form->RequestRedraw();
  clock.Advance(300);
  form->RequestRedraw();
  clock.Advance(499);
  form->TimeOutTick();
  EXPECT_EQ(form->PaintCount(), paints);
  clock.Advance(1);
  form->TimeOutTick();
  EXPECT_EQ(form->PaintCount(), paints + 1);
  EXPECT_FALSE(form->RedrawRequest());
  form->TimeOutTick();
  EXPECT_EQ(form->PaintCount(), paints + 1) << "no request, no paint";
  // Zooming only raises the request: the next tick paints.
  form->ZoomIn();
  form->TimeOutTick();
  EXPECT_EQ(form->PaintCount(), paints + 2);
  EXPECT_EQ(form->UserScale(), 2);
}

// Lengths are held in millimetres whatever unit is shown: 170 mm appears as 170 / 25.4 * 1000 =
// 6692.9 mil, and typing 1000 mil stores 25.4 mm. Reformatting the field being typed in would
// disturb the input, so only the coupled fields are rewritten.
TEST_F(PreviewFormTest, TypingRequestsARedrawAndCouplesTheFields)
{
  TManualTickClock clock(1000);
  const TScopedTickClock scoped(clock);
  form->ChkFitOnPage()->click();
  form->RadMil()->click();
  EXPECT_EQ(form->LbWidth()->text(), "&Width [mil]:");
  EXPECT_EQ(form->EdWidth()->text(), "6692.9");
  form->EdWidth()->clear();
  QTest::keyClicks(form->EdWidth(), "1000");
  EXPECT_NEAR(form->PrintInfo().WidthMM, 25.4, 1e-4);
  EXPECT_EQ(form->EdWidth()->text(), "1000") << "the typed field stays as typed";
  // Centred: the left edge follows the width.
  EXPECT_EQ(form->EdLeft()->text(), FormatLength((210 - 25.4f) / 2, puInch));
  EXPECT_TRUE(form->RedrawRequest());
  const int paints = form->PaintCount();
  clock.Advance(500);
  form->TimeOutTick();
  EXPECT_EQ(form->PaintCount(), paints + 1);
}

// The refused letter costs one beep and leaves the text alone, so the digits around it join up to
// 12.
TEST_F(PreviewFormTest, KeyFilterRefusesLettersInTheSize)
{
  form->ChkFitOnPage()->click();
  form->EdWidth()->clear();
  QTest::keyClicks(form->EdWidth(), "1x2");
  EXPECT_EQ(form->EdWidth()->text(), "12");
  EXPECT_EQ(sink.Beeps(), 1);
}

// Turning the page exchanges width and height, 100 x 50 becoming 50 x 100. The values are swapped
// and not recalculated, so they can be compared exactly, and the page itself is now 297 mm wide.
TEST_F(PreviewFormTest, OrientationSwapsTheAreaAndTurnsThePrinter)
{
  form->ChkFitOnPage()->click();
  form->EdWidth()->clear();
  QTest::keyClicks(form->EdWidth(), "100");
  form->EdHeight()->clear();
  QTest::keyClicks(form->EdHeight(), "50");
  form->RadLandscape()->click();
  EXPECT_EQ(printer.CurrentOrientation, poLandscape);
  EXPECT_EQ(form->PrintInfo().WidthMM, 50);
  EXPECT_EQ(form->PrintInfo().HeightMM, 100);
  EXPECT_NEAR(form->Setup().Page.HorzSizeMM, 297, 0.01);
  EXPECT_TRUE(sink.Messages().empty());
}

// The sizes are compared whenever the geometry is read. A mismatch is only reported through the
// sink and does not raise.
TEST_F(PreviewFormTest, MismatchedPageIsReported)
{
  printer.PortraitGeometry.PhysicalWidth = 3000;
  form->ReadPrinterGeometry();
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, "Printer page size mismatch.");
}

TEST_F(PreviewFormTest, OnePageHidesThePageButtonsAndBeepsAtTheEnd)
{
  form->OnPreviewPaint = Pages(1);
  form->PaintPreview();
  EXPECT_TRUE(form->UpDown()->isHidden());
  // The key goes to an edit field and still pages, so paging works wherever the focus is. At the
  // last page it beeps and the page stays.
  QTest::keyClick(form->EdWidth(), Qt::Key_PageDown);
  EXPECT_EQ(form->PrintPages().CurrentPage, 1);
  EXPECT_EQ(sink.Beeps(), 1);
}

// Paging paints at once, without waiting for a tick, and the preview target covers just the
// current page. Going past either end beeps: once at page 5 and once at page 1.
TEST_F(PreviewFormTest, PagingByKeysAndWheel)
{
  form->PaintPreview();
  EXPECT_FALSE(form->UpDown()->isHidden());
  EXPECT_EQ(form->PageText(), "Page 1 of 5");
  QTest::keyClick(form->EdLeft(), Qt::Key_PageDown);
  EXPECT_EQ(form->PrintPages().CurrentPage, 2);
  EXPECT_EQ(previews.back().minPage, 2);
  EXPECT_EQ(previews.back().maxPage, 2);
  QTest::keyClick(form->EdLeft(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(form->PageText(), "Page 5 of 5");
  QTest::keyClick(form.get(), Qt::Key_PageDown);
  EXPECT_EQ(sink.Beeps(), 1);
  QTest::keyClick(form->EdLeft(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(form->PrintPages().CurrentPage, 1);
  QTest::keyClick(form.get(), Qt::Key_PageUp);
  EXPECT_EQ(sink.Beeps(), 2);

  // One wheel notch is 120 units. Turned down it goes to the next page, while turned up with Ctrl
  // it zooms in and leaves the page alone.
  QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form->PreviewPanel(), &down);
  EXPECT_EQ(form->PrintPages().CurrentPage, 2);
  QWheelEvent zoomIn(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form->PreviewPanel(), &zoomIn);
  EXPECT_EQ(form->UserScale(), 2);
}

TEST_F(PreviewFormTest, ClicksOnThePreviewZoomAndDragsScroll)
{
  form->show();
  form->PaintPreview();
  QWidget* image = form->PreviewImage();
  QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(form->UserScale(), 3);
  QTest::mouseClick(image, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(form->UserScale(), 2);
  // Shift with the left button asks for the opposite of a plain click or nothing at all; what
  // counts here is that it beeps and the scale stays at 2.
  QTest::mouseClick(image, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
  EXPECT_EQ(sink.Beeps(), 1);
  EXPECT_EQ(form->UserScale(), 2);
  // A drag of 20 pixels is no click.
  QMouseEvent start(QEvent::MouseMove, QPointF(40, 40), QPointF(40, 40), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(image, &start);
  QMouseEvent move(QEvent::MouseMove, QPointF(40, 20), QPointF(40, 20), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(image, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(40, 20), QPointF(40, 20),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // The release comes 20 pixels above the start of the drag. Taken as a plain left click it would
  // have zoomed in, so a scale of 2 shows that it was recognised as a drag.
  QApplication::sendEvent(image, &release);
  EXPECT_EQ(form->UserScale(), 2);
}

TEST_F(PreviewFormTest, PreviewPageAndItsTarget)
{
  form->resize(900, 700);
  // The panel must have its final size before the paint, because the expected layout below is
  // worked out from that size.
  form->layout()->activate();
  form->PaintPreview();
  ASSERT_FALSE(previews.empty());
  const TargetSeen seen = previews.back();
  EXPECT_EQ(seen.display, tdPreview);
  const TPreviewLayout layout =
      form->Setup().LayoutPreview(form->PreviewPanel()->size(), 1, false);
  EXPECT_EQ(seen.outRect, layout.PrintArea);
  EXPECT_EQ(seen.pixelsPerInch, layout.PixelsPerInch);
  const QImage& image = form->PreviewBitmap();
  EXPECT_EQ(image.size(), layout.Image);
  EXPECT_EQ(image.format(), QImage::Format_RGB888);
  // The sample points are taken from the layout and the image size, so they stay on the right
  // parts of the picture at any panel size.
  EXPECT_EQ(image.pixelColor(image.width() - 1, 1), QColor(155, 154, 179));
  EXPECT_EQ(image.pixelColor(layout.Page.width() + 1, layout.Page.height() + 1), Qt::black);
  EXPECT_EQ(image.pixelColor(layout.Gutter.center()), Qt::white);
  EXPECT_EQ(image.pixelColor(0, 0), Qt::black);
}

TEST_F(PreviewFormTest, TinyAreaShowsThePageWithoutContent)
{
  form->ChkFitOnPage()->click();
  form->EdWidth()->clear();
  QTest::keyClicks(form->EdWidth(), "0.5");
  // Clears paints made during typing, so that an empty list means this paint did not call the
  // callback. The width of 0.5 mm is below the minimum of 1 mm.
  previews.clear();
  form->PaintPreview();
  EXPECT_TRUE(previews.empty());
}

TEST_F(PreviewFormTest, ViewportPreviewMapsPrinterPixels)
{
  form->UseViewportPreview = true;
  form->PaintPreview();
  ASSERT_FALSE(previews.empty());
  EXPECT_EQ(previews.back().pixelsPerInch, 254);
  // Measured from the edge of the sheet, without taking off the 5 mm margin: 20 mm gives 200, 200
  // + 1700 = 1900 and 200 + 2570 = 2770. The print target of the same setup starts at 150.
  EXPECT_EQ(previews.back().outRect, RectLTRB(200, 200, 1900, 2770));
}

// ---- real PDF files

// The output of pdfinfo on the file; empty when it did not run.
QString PdfInfo(const QString& fileName)
{
  QProcess process;
  process.start(QStringLiteral("pdfinfo"), {fileName});
  // A program that could not start or ran longer than a minute is treated like one that failed, so
  // callers only have to test for an empty text.
  if (!process.waitForFinished(60000) || process.exitCode() != 0)
    return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// A listing of `lines` coloured lines below one legend line, its pages
// counted by the preview paint and printed by the print callback.
struct ListingJob {
  // Shared by both callbacks, so the page count found by the preview can still be read after the
  // job. The callbacks hold a pointer to the job, which must outlive Execute.
  TRptReport report;
  int lines = 150;

  void Print(TTargetInfo* target)
  {
    const auto line = [](int index, QString& text, TColor& color) {
      text = QStringLiteral("%1 listing line").arg(index + 1, 4);
      // Every third line is red, starting with index 0, and the others are black.
      color = index % 3 ? color::clBlack : color::RGB(200, 0, 0);
      return true;
    };
    const auto legend = [](int, QString& text, TColor&) {
      text = QStringLiteral("Legend");
      return true;
    };
    // The last index is inclusive: 150 lines run from 0 to 149.
    report.PrintListing(target, 1, 0, lines - 1, legend, line, line);
  }
  TOnPrintEvent Preview()
  {
    return [this](TPreviewDialog* sender, TTargetInfo* target) {
      // The count is known only after the listing has been laid out on the target, so it is read
      // after Print.
      Print(target);
      sender->PrintPages()->MaxPage = report.NumPages();
    };
  }
  TOnPrintEvent Printing()
  {
    return [this](TPreviewDialog* sender, TTargetInfo* target) {
      // Only BeginDoc and EndDoc are called here. Unlike the fixture's print callback there is no
      // NewPage, as the page breaks come from the listing itself.
      sender->Printer().BeginDoc(QStringLiteral("listing"));
      Print(target);
      sender->Printer().EndDoc();
    };
  }
};

TEST_F(PreviewTest, HiddenPdfOfAListingHasItsPagesAtThePrintersSize)
{
  if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
    GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TQtPrinterBackend system;
  TPreviewDialog dialog(nullptr, &system);
  ListingJob job;
  ASSERT_TRUE(dialog.Execute(job.Printing(), job.Preview(), {}, apmPDFHide,
                             dir.filePath(QStringLiteral("listing.txt"))));
  const int pages = job.report.NumPages();
  EXPECT_GE(pages, 2);
  const QString info = PdfInfo(dir.filePath(QStringLiteral("listing.pdf")));
  ASSERT_FALSE(info.isEmpty());
  // The line breaks on both sides of the pattern force the whole number to match, so 3 pages are
  // not found in a count of 30.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("\\nPages: +%1\\n").arg(pages))))
      << info.toStdString();
  // The page in points, as the printer measures it in its own pixels.
  const TPrinterGeometry geometry = system.Geometry();
  const QRegularExpressionMatch size =
      QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts")).match(info);
  ASSERT_TRUE(size.hasMatch()) << info.toStdString();
  // A point is 1/72 inch, so pixels divided by the resolution and multiplied by 72 give points:
  // 2100 pixels at 254 per inch are 595.3. Half a point is allowed for rounding.
  EXPECT_NEAR(size.captured(1).toDouble(), geometry.PhysicalWidth * 72.0 / geometry.ResolutionX,
              0.5);
  EXPECT_NEAR(size.captured(2).toDouble(), geometry.PhysicalHeight * 72.0 / geometry.ResolutionY,
              0.5);
}

TEST_F(PreviewTest, HiddenPdfToAnUnwritablePlaceFails)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The folder is not created by the job, so the PDF cannot be opened. The failure has to reach
  // the caller as EPrinterError, since a hidden job has no window to show it.
  const QString missing = dir.filePath(QStringLiteral("no such folder/listing.txt"));
  TQtPrinterBackend system;
  TPreviewDialog dialog(nullptr, &system);
  ListingJob job;
  EXPECT_THROW(dialog.Execute(job.Printing(), job.Preview(), {}, apmPDFHide, missing),
               EPrinterError);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no such folder/listing.pdf"))));
  EXPECT_EQ(StoredFloat("PrnWidthMM"), -1) << "a failed job stores nothing";
}

}  // namespace
