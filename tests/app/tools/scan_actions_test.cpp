// The scan actions end to end on SANE's test backend: the devices, the
// wait window with its Cancel, the scanned page shown, its name counted up
// on the day, the rotate loop and the save; only the window is a fake.
#include "app/tools/tool_actions.h"

#include "app/logic/mainstate.h"
#include "core/message_sink.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/bitmap/image_writers.h"
#include "platform/sane_scanner.h"
#include "imaging/ui/bitmap_scroller.h"
#include "tests/app/tools/tool_fixtures.h"
#include "tests/app/tools/tool_look.h"
#include "tests/support/sane_test_config.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QTransform>

#include <memory>
#include <vector>

namespace {

// The window as the scan actions see it: what it was told to show, turn,
// save and list again; the questions answered from a script.
class FakeScanHost : public TScanHost {
public:
  TMainState state;
  std::unique_ptr<TSaneScanner> scanner;
  QString initialFolder;
  int filterIndex = 3;  // PNG
  int chosenFormat = 2;  // PNG; -1: none picked
  int formatShown = -1;
  QString saveFileName;
  // The folder the settings dialog gives back (null: the one it got);
  // false cancels it.
  QString chosenFolder;
  bool settingsOk = true;
  // Answers to the option questions in turn; -1 cancels; none left: OK.
  std::vector<int> answers;
  std::vector<QString> captions;
  QStringList sourceOptions;
  QStringList rotateOptions;
  int closes = 0;
  TBitmapRes shown;
  std::vector<int> turns;
  std::vector<QString> saved;
  std::vector<std::pair<QString, QString>> refreshed;

  TMainState& State() override { return state; }
  QWidget* Owner() override { return nullptr; }
  void StopSlideShow() override {}
  TSaneScanner& Scanner() override
  {
    if (!scanner)
      scanner = std::make_unique<TSaneScanner>();
    return *scanner;
  }
  QString InitialFolder() override { return initialFolder; }
  int& SaveFilterIndex() override { return filterIndex; }
  void SetSaveFileName(const QString& AFileName) override { saveFileName = AFileName; }
  // As the dialog: the format shown starts at the one given; a format the
  // user picks is given back and becomes the options' type; OK without a
  // pick gives back what was shown.
  bool ScanSettings(QString& AFolder, bool&, int& AFormat, TSaveOptionsImage& AOptions) override
  {
    if (!chosenFolder.isNull())
      AFolder = chosenFolder;
    formatShown = AFormat;
    if (chosenFormat >= 0) {
      AFormat = chosenFormat;
      AOptions.SelectedType = TValidImageFormat(chosenFormat);
    }
    return settingsOk;
  }
  bool SelectOption(const QString& ACaption, const QString&, const QStringList& AOptions,
                    int& AIndex) override
  {
    captions.push_back(ACaption);
    (ACaption == "Select source" ? sourceOptions : rotateOptions) = AOptions;
    if (answers.empty())
      return true;
    const int answer = answers.front();
    answers.erase(answers.begin());
    if (answer < 0)
      return false;
    AIndex = answer;
    return true;
  }
  void CloseImage() override { ++closes; }
  void ShowScan(const TBitmapRes& ABitmap) override { shown.Bitmap() = ABitmap.Bitmap(); }
  void Rotate(int ATurn) override
  {
    turns.push_back(ATurn);
    const int angle = ATurn == 1 ? -90 : ATurn == 2 ? 90 : 180;
    shown.Bitmap().SetImage(shown.Bitmap().Image().transformed(QTransform().rotate(angle)));
  }
  bool SaveImage(const QString& AFileName) override
  {
    saved.push_back(AFileName);
    return SaveBitmapToImageFile(shown.Bitmap(), AFileName, state.FSaveOptionsImg);
  }
  void RefreshFolder(const QString& AFolder, const QString& AFileName) override
  {
    refreshed.emplace_back(AFolder, AFileName);
  }
  // A fixed day, so that no scan is named across midnight from the test's.
  QDate Today() override { return QDate(2026, 3, 7); }
};

class ScanActionsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(target.isValid());
    toolfix::EnsureFormats();
    host.state.FScanAskRotate = false;
    host.chosenFolder = target.path() + "/";
  }

  // The name of the day's scan number n in the folder.
  static QString Scan(const QString& folder, int n)
  {
    return folder + QString("2026-0307_") +
           QString("%1").arg(n, 3, 10, QChar('0')) + ".png";
  }

  QTemporaryDir target;
  TRecordingMessageSink sink;
  TScopedMessageSink scoped{&sink};
  FakeScanHost host;
  TScanActions actions{host};
};

TEST_F(ScanActionsTest, WithoutDevicesBothActionsSaySoAndScanNothing)
{
  TSaneTestConfig config({}, false);
  actions.ActTwainSourceExecute();
  actions.ActTwainAcquireExecute();
  ASSERT_EQ(sink.Messages().size(), 2u);
  for (const TMessageRequest& m : sink.Messages()) {
    EXPECT_EQ(m.msg, "No scanner devices detected.");
    EXPECT_EQ(m.dlgType, mtError);
  }
  EXPECT_TRUE(host.captions.empty()) << "no source to choose";
  EXPECT_EQ(host.closes, 0);
  EXPECT_TRUE(host.saved.empty());
  EXPECT_EQ(host.state.FTwainIndex, -1);
}

TEST_F(ScanActionsTest, OneDeviceIsChosenOnTheFirstScanAndKept)
{
  TSaneTestConfig config({"number_of_devices 1"});
  actions.ActTwainAcquireExecute();
  ASSERT_EQ(host.captions, std::vector<QString>{"Select source"});
  EXPECT_EQ(host.sourceOptions, QStringList{"Noname frontend-tester"});
  EXPECT_EQ(host.state.FTwainIndex, 0);
  EXPECT_TRUE(sink.Messages().empty());
  EXPECT_EQ(host.closes, 1);
  EXPECT_EQ(host.state.FFileNameLoaded, Scan(host.chosenFolder, 1));
  EXPECT_EQ(host.saveFileName, "Scanner");
  EXPECT_EQ(host.filterIndex, 3) << "the format chosen stays the save dialog's";
  EXPECT_EQ(toolfix::ImageSize(Scan(host.chosenFolder, 1)), QSize(157, 196));

  // The second scan asks no more.
  actions.ActTwainAcquireExecute();
  EXPECT_EQ(host.captions.size(), 1u);
}

TEST_F(ScanActionsTest, ScansOfOneDayAreCountedUpPastTheFilesThere)
{
  TSaneTestConfig config;
  host.state.FTwainIndex = 1;
  testenv::WriteFile(Scan(host.chosenFolder, 2), "taken");
  actions.ActTwainAcquireExecute();
  actions.ActTwainAcquireExecute();
  EXPECT_EQ(host.saved, (std::vector<QString>{Scan(host.chosenFolder, 1),
                                              Scan(host.chosenFolder, 3)}));
  EXPECT_EQ(testenv::ReadFile(Scan(host.chosenFolder, 2)), "taken") << "never overwritten";
  ASSERT_EQ(host.refreshed.size(), 2u);
  EXPECT_EQ(host.refreshed[1], std::make_pair(host.chosenFolder, Scan(host.chosenFolder, 3)));
  EXPECT_EQ(host.state.FScanLastFile, Scan(host.chosenFolder, 3));
}

// A run that starts with the save dialog at BMP while the scans are saved
// as JPEG (a JPEG was saved in an earlier run): the dialog shows JPEG, each
// scan's free name is counted as a JPEG, and two scans are two files.
TEST_F(ScanActionsTest, TwoScansOfADayAfterAJpegSaveAreTwoFiles)
{
  TSaneTestConfig config;
  host.state.FTwainIndex = 1;
  host.state.FSaveOptionsImg.SelectedType = vifJPG;
  host.filterIndex = 1;
  host.chosenFormat = -1;
  const auto jpeg = [&](int n) { return Scan(host.chosenFolder, n).replace(".png", ".jpg"); };
  actions.ActTwainAcquireExecute();
  EXPECT_EQ(host.formatShown, int(vifJPG));
  const QByteArray first = testenv::ReadFile(jpeg(1));
  actions.ActTwainAcquireExecute();
  EXPECT_EQ(host.saved, (std::vector<QString>{jpeg(1), jpeg(2)}));
  EXPECT_EQ(testenv::ReadFile(jpeg(1)), first);
  EXPECT_TRUE(testenv::ReadFile(jpeg(2)).startsWith("\xff\xd8"));
  EXPECT_EQ(QDir(host.chosenFolder).entryList(QDir::Files).size(), 2);
  EXPECT_EQ(host.filterIndex, 2);
}

TEST_F(ScanActionsTest, AnEmptyTargetFolderSavesIntoTheCurrentFolder)
{
  TSaneTestConfig config;
  host.state.FTwainIndex = 0;
  host.chosenFolder = "";
  host.state.FPath = target.path() + "/";
  const QString cwd = QDir::currentPath();
  actions.ActTwainAcquireExecute();
  ASSERT_EQ(host.saved.size(), 1u);
  EXPECT_EQ(host.saved[0], Scan(host.state.FPath, 1));
  EXPECT_TRUE(QFile::exists(host.saved[0]));
  EXPECT_FALSE(QFile::exists(Scan(cwd + "/", 1)));
}

// The rotate loop: each turn runs on the shown page and the question comes
// again until "Save as"; Cancel saves nothing.
struct RotateRow {
  const char* name;
  std::vector<int> answers;
  std::vector<int> turns;
  QSize saved;  // empty: nothing saved
};
PICROVA_PRINT_ROW_BY_NAME(RotateRow)

class ScanRotate : public ScanActionsTest, public ::testing::WithParamInterface<RotateRow> {};

TEST_P(ScanRotate, TurnsUntilSaved)
{
  const RotateRow& row = GetParam();
  TSaneTestConfig config;
  host.state.FTwainIndex = 0;
  host.state.FScanAskRotate = true;
  host.answers = row.answers;
  actions.ActTwainAcquireExecute();
  EXPECT_EQ(host.captions, std::vector<QString>(row.answers.size(), "Rotate file"));
  const QString name = Scan(host.chosenFolder, 1);
  EXPECT_EQ(host.rotateOptions, (QStringList{"Save as " + name, QString::fromUtf8("Turn left 90°"),
                                             QString::fromUtf8("Turn right 90°"),
                                             QString::fromUtf8("Turn 180°")}));
  EXPECT_EQ(host.turns, row.turns);
  if (row.saved.isEmpty()) {
    EXPECT_TRUE(host.saved.empty());
    EXPECT_TRUE(host.refreshed.empty());
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_TRUE(host.state.FScanLastFile.isEmpty());
    EXPECT_EQ(host.state.FFileName, "<Scanner>");
    return;
  }
  EXPECT_EQ(host.saved, std::vector<QString>{name});
  EXPECT_EQ(toolfix::ImageSize(name), row.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ScanRotate,
    ::testing::Values(RotateRow{"SavedStraightAway", {0}, {}, QSize(157, 196)},
                      RotateRow{"TurnedLeftThenSaved", {1, 0}, {1}, QSize(196, 157)},
                      RotateRow{"HalfTurnAndRightThenSaved", {3, 2, 0}, {3, 2}, QSize(196, 157)},
                      RotateRow{"TurnedThenCancelled", {2, -1}, {2}, QSize()}));

TEST_F(ScanActionsTest, ACancelledScanShowsAndSavesNothing)
{
  // A slow page: about 280 KB at 150 dpi, sent 64 KiB every 200 ms.
  TSaneTestConfig config({"resolution 150", "read-delay true", "read-delay-duration 200000"});
  host.state.FTwainIndex = 0;
  sink.QueueAnswer(mrYes);  // "cancel?" answered yes
  const toolfix::TWaitCancel cancel;
  actions.ActTwainAcquireExecute();
  EXPECT_EQ(sink.Messages().size(), 1u) << "the abort question only";
  EXPECT_EQ(host.closes, 0) << "the shown image stays";
  EXPECT_TRUE(host.saved.empty());
  EXPECT_TRUE(QDir(target.path()).isEmpty());
}

TEST_F(ScanActionsTest, CancelledSettingsScanNothing)
{
  TSaneTestConfig config;
  host.state.FTwainIndex = 0;
  host.settingsOk = false;
  host.filterIndex = 2;
  actions.ActTwainAcquireExecute();
  EXPECT_EQ(host.closes, 0);
  EXPECT_TRUE(host.saved.empty());
  EXPECT_EQ(host.filterIndex, 2);
}

// The look of a scanned page in the view: as scanned, turned left in the
// rotate loop, and the saved file loaded again; under PICROVA_SHOT_DIR.
class ViewScanHost : public FakeScanHost {
public:
  TBitmapScroller view;
  void ShowScan(const TBitmapRes& ABitmap) override
  {
    FakeScanHost::ShowScan(ABitmap);
    view.SetBitmapScale(shown.Bitmap(), 0);
    toollook::Shoot(view, "scan_in_view.png");
  }
  void Rotate(int ATurn) override
  {
    FakeScanHost::Rotate(ATurn);
    view.SetBitmapScale(shown.Bitmap(), 0);
    toollook::Shoot(view, "scan_in_view_turned.png");
  }
};

TEST(ScanActionsLook, AScannedPageInTheView)
{
  if (toollook::ShotFolder().isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  TSaneTestConfig config({"mode Color", "test-picture \"Color pattern\"", "resolution 100"});
  toolfix::EnsureFormats();
  QTemporaryDir target;
  TRecordingMessageSink sink;
  TScopedMessageSink scoped(&sink);
  ViewScanHost host;
  host.view.resize(640, 480);
  host.view.SetColor(color::RGB(64, 64, 64));
  host.state.FTwainIndex = 0;
  host.chosenFolder = target.path() + "/";
  host.answers = {1, 0};
  host.view.show();
  TScanActions(host).ActTwainAcquireExecute();
  ASSERT_EQ(host.saved.size(), 1u);
  TBitmapRes saved;
  ASSERT_TRUE(LoadImageToBitmap(host.saved[0], saved, 0));
  host.view.SetBitmapScale(saved.Bitmap(), 0);
  toollook::Shoot(host.view, "scan_saved_in_view.png");
}

}  // namespace
