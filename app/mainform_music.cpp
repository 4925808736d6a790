// The main window's music side: the explorer on the second master page,
// the small player under the file list, the music status bar's progress,
// the folder and user sounds, the music folder actions and the export to a
// worksheet.
#include "mainform.h"
#include "mainform_music.h"

#include "app/tools/folder_browser.h"
#include "app/ui/main_actions.h"
#include "app/tools/music_workbook.h"
#include "app/tools/spreadsheet_export.h"
#include "app/ui/full_screen_form.h"
#include "app/ui/music_page.h"
#include "core/file_operations.h"
#include "core/controls/input_dialogs.h"
#include "core/controls/mru_folders.h"
#include "core/controls/mru_list.h"
#include "core/system/user_registry.h"
#include "core/system/version_info.h"

#include <QAction>
#include <QBoxLayout>
#include <QFontDatabase>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>


// ---- the window's forwards

void TMainForm::BuildMusic()
{
  // The page gets the box layouts of the music tab and of the files panel; qobject_cast gives null
  // if either widget has another kind of layout.
  FMusicPage = new TMusicPage(qobject_cast<QBoxLayout*>(FTabMasterSnd->layout()),
                              qobject_cast<QBoxLayout*>(FPnFiles->layout()), StatusBarSnd,
                              {}, this);
  FPnPlayerMP3 = FMusicPage->Player();
  // Made before an explorer can be: WireMP3Explorer calls into FMusic as soon as there is one.
  FMusic = std::make_unique<TMainFormMusic>(*this, *FMusicPage);
  // The explorer is made on demand, so its handlers can't be set here. This hook sets them at the
  // moment it is made, and must therefore be in place before the first call of MP3Explorer, which
  // may come at the end of this method.
  FMusicPage->OnExplorerMade = [this](TPnMP3Explorer& AExplorer) { WireMP3Explorer(AExplorer); };
  // An explorer not made yet scans nothing.
  FShutdown.AddWorker({QStringLiteral("music scan"),
                       [this] {
                         // MadeExplorer gives null when there is none yet, where Explorer would
                         // make one just to stop it.
                         if (TPnMP3Explorer* explorer = FMusicPage->MadeExplorer())
                           explorer->StopBrowse();
                       },
                       [this] { return MusicScanRunning(); }});
  // The translation editor collects every unit's texts at the start.
  if (HasCmdSwitch(QStringLiteral("lng"), FCommands.Arguments()))
    (void)MP3Explorer();
}

void TMainForm::WireMP3Explorer(TPnMP3Explorer& AExplorer)
{
  AExplorer.OnChange = [this](QObject*) { MP3ExplorerChange(); };
  AExplorer.OnBrowseRequest = [this](QObject*) { BrowseAction(); };
  // The abort flag is passed on by reference down to BrowseProgress, so a value set there gets
  // back to the running scan.
  AExplorer.OnBrowseProgress = [this](QObject* sender, int progress, const QString& text,
                                      bool& abort) {
    MP3ExplorerBrowseProgress(sender, progress, text, abort);
  };
  AExplorer.OnBrowseCompleted = [this](QObject*) { MP3ExplorerBrowseCompleted(); };
  AExplorer.OnCopyFiles = [this](QObject* sender, const QStringList& files) {
    MP3ExplorerCopyPlayListFiles(sender, files);
  };
  AExplorer.AfterTranslate = [this](QObject*) { MP3ExplorerAfterTranslate(); };
  // It was translated as it was made, before these handlers were set.
  MP3ExplorerAfterTranslate();
  // The settings are applied here because ApplyCrossFade without an argument skips an explorer
  // that is not made yet.
  FMusic->ApplyCrossFade(AExplorer);
}

// Makes the explorer if there is none; code that only wants to look at an existing one asks the
// page for MadeExplorer.
TPnMP3Explorer* TMainForm::MP3Explorer() const { return FMusicPage->Explorer(); }

// Fills the action fields that the music side works with. ExplorerChange tests one of them for
// null, since it may run before this, and ExportToSheet compares its sender with them.
void TMainForm::BuildMusicActions()
{
  FActFileSyncMP3 = Actions().Action(TActionId::ActFileSyncMP3);
  FActFileSyncBMP = Actions().Action(TActionId::ActFileSyncBMP);
  FActFileMP3ExcelExport = Actions().Action(TActionId::ActFileMP3ExcelExport);
  FActFileMP3ExcelAll = Actions().Action(TActionId::ActFileMP3ExcelAll);
  FActFileMP3ExcelList = Actions().Action(TActionId::ActFileMP3ExcelList);
  FActFileMP3ExcelPlayList = Actions().Action(TActionId::ActFileMP3ExcelPlayList);
  FActMP3Find = Actions().Action(TActionId::ActMP3Find);
}

void TMainForm::MP3ExplorerChange() { FMusic->ExplorerChange(); }

void TMainForm::MP3ExplorerBrowseProgress(QObject*, int progress, const QString& text, bool& abort)
{
  FMusic->Actions().BrowseProgress(progress, text, abort);
}

void TMainForm::MP3ExplorerBrowseCompleted() { FMusic->Actions().BrowseCompleted(); }

void TMainForm::MP3ExplorerCopyPlayListFiles(QObject*, const QStringList& files)
{
  FMusic->Actions().CopyPlayListFiles(files);
}

void TMainForm::MP3ExplorerAfterTranslate() { FMusic->Actions().AfterTranslate(); }

// Triggers the explorer's own find action, making the explorer first if need be.
void TMainForm::ActMP3FindExecute() { MP3Explorer()->ActTvFind->trigger(); }

// The sender is what selects the kind of export: the four methods below differ only in the action
// they pass.
void TMainForm::ActFileMP3ExcelExecute(QObject* sender) { FMusic->ExportToSheet(sender); }
void TMainForm::ActFileMP3ExcelExportExecute() { ActFileMP3ExcelExecute(FActFileMP3ExcelExport); }
void TMainForm::ActFileMP3ExcelAllExecute() { ActFileMP3ExcelExecute(FActFileMP3ExcelAll); }
void TMainForm::ActFileMP3ExcelListExecute() { ActFileMP3ExcelExecute(FActFileMP3ExcelList); }
void TMainForm::ActFileMP3ExcelPlayListExecute()
{
  ActFileMP3ExcelExecute(FActFileMP3ExcelPlayList);
}

void TMainForm::ActFileSyncMP3Execute() { FMusic->Actions().ActFileSyncMP3Execute(); }

void TMainForm::ActFileSyncBMPExecute() { FMusic->Actions().ActFileSyncBMPExecute(); }

void TMainForm::PlaySoundFile(const QString& AFileName, bool AByFolder)
{
  FMusic->Actions().PlaySoundFile(AFileName, AByFolder);
}

void TMainForm::LoadPlayListAndPlay(const QString& AFileName)
{
  FMusic->Actions().LoadPlayListAndPlay(AFileName);
}

void TMainForm::ResetSoundPlayers() { FMusicPage->ResetPlayers(); }

bool TMainForm::MusicScanRunning() const
{
  // Asking must not make an explorer, so a missing one simply counts as not busy. The shutdown
  // worker polls this.
  const TPnMP3Explorer* explorer = FMusicPage->MadeExplorer();
  return explorer && explorer->Busy();
}

// ---- TMainFormMusic

TMainFormMusic::TMainFormMusic(TMainForm& AForm, TMusicPage& APage)
    : F(AForm), FPage(APage), FActions(AForm.FState, *this),
      FMetrics(std::make_unique<TFontTextMetrics>(APage.StatusBar()->font(), nullptr))
{
}

void TMainFormMusic::ExplorerChange()
{
  FPage.UpdateStatus();
  const TMP3TagList& playList = FPage.Explorer()->PlayList();
  // BuildMusicActions sets both actions in one go, so testing the first covers the second.
  if (F.FActFileMP3ExcelAll) {
    // Exporting everything needs at least one file, exporting the play list at least one entry:
    // with 5 files and an empty play list only the first action is enabled.
    F.FActFileMP3ExcelAll->setEnabled(FPage.Explorer()->FileCount() > 0);
    F.FActFileMP3ExcelPlayList->setEnabled(playList.Count() > 0);
  }
  F.UpdateItems();
}

void TMainFormMusic::ApplyCrossFade()
{
  // An explorer made later takes the settings then.
  if (TPnMP3Explorer* explorer = FPage.MadeExplorer())
    ApplyCrossFade(*explorer);
}

void TMainFormMusic::ApplyCrossFade(TPnMP3Explorer& AExplorer)
{
  const TPicrovaOptions& p = F.FState.FPreferences;
  AExplorer.SetUseCrossFade(p.UseMP3CrossFade);
  AExplorer.SetCrossFadeMS(p.MP3CrossFadeMS);
}

void TMainFormMusic::ExportToSheet(QObject* ASender)
{
  // Any sender that matches none of the actions below, null included, counts as the tool button.
  TMusicExportSender sender = TMusicExportSender::ToolButton;
  // The null test matters: a null sender would otherwise equal an action field that is still null.
  // Passing FActFileMP3ExcelList, for example, fails the first two comparisons and ends as List.
  if (ASender && ASender == F.FActFileMP3ExcelExport)
    sender = TMusicExportSender::ExportMenu;
  else if (ASender && ASender == F.FActFileMP3ExcelAll)
    sender = TMusicExportSender::All;
  else if (ASender && ASender == F.FActFileMP3ExcelList)
    sender = TMusicExportSender::List;
  else if (ASender && ASender == F.FActFileMP3ExcelPlayList)
    sender = TMusicExportSender::PlayList;
  // Declared outside the try block, so that the handler can still read the workbook's file name.
  TMusicWorkbook sheet;
  try {
    ExportMusicList(sender, *this, sheet);
  } catch (const EExcelError& error) {
    // A workbook file was made, so the program is there: the error is one
    // of the sheet, and says so.
    TMSExcel::ShowWriteError(sheet.Excel().FileName(), QString::fromUtf8(error.what()));
  }
}

// Goes through Explorer and so makes one if needed, unlike TMainForm::MusicScanRunning.
bool TMainFormMusic::ExplorerBusy() const { return FPage.Explorer()->Busy(); }

bool TMainFormMusic::ExplorerScanning() const { return FPage.Explorer()->Browsing(); }

QString TMainFormMusic::ExplorerFolder() const { return FPage.Explorer()->Folder(); }

void TMainFormMusic::ExplorerBrowseFolder(const QString& AFolder)
{
  FPage.Explorer()->BrowseFolder(AFolder);
}

bool TMainFormMusic::ExplorerLoadPlayList(const QString& AFileName, bool AAutoStart)
{
  return FPage.Explorer()->LoadPlayList(AFileName, AAutoStart);
}

void TMainFormMusic::ExplorerClearPlayList() { FPage.Explorer()->ActLvPlayDelAllExecute(); }

void TMainFormMusic::ResetExplorerPlayer() { FPage.Explorer()->Player()->Reset(); }

QString TMainFormMusic::ExplorerFindCaption() const { return FPage.Explorer()->ActTvFind->text(); }

void TMainFormMusic::SetFindAction(const QString& ACaption)
{
  // A QAction's tool tip follows its text only until one is set, so both are written.
  F.FActMP3Find->setText(ACaption);
  F.FActMP3Find->setToolTip(ACaption);
}

void TMainFormMusic::ShowSmallPlayer() { FPage.ShowPlayer(); }

QString TMainFormMusic::SmallPlayerFileName() const { return FPage.Player()->FileName(); }

bool TMainFormMusic::SmallPlayerPlaying() const { return FPage.Player()->Playing(); }

void TMainFormMusic::SmallPlayerPlay(const QString& AFileName)
{
  // Handing over the file name is the whole request; no separate start call follows here.
  FPage.Player()->SetFileName(AFileName);
}

void TMainFormMusic::ResetSmallPlayer() { FPage.Player()->Reset(); }

bool TMainFormMusic::HasMusicProgressBar() const { return FPage.ProgressBar() != nullptr; }

// The window keeps the pointer too, because the layout's ProgressBarSnd hook reads it from there.
void TMainFormMusic::CreateMusicProgressBar() { F.FProgressBarSnd = FPage.CreateProgressBar(); }

void TMainFormMusic::ShowMusicProgress(const QString& AText, int APercent)
{
  FPage.ShowProgress(AText, APercent);
}

void TMainFormMusic::FreeMusicProgressBar()
{
  // Cleared before the bar is freed, so that the layout's hook can't hand out a pointer to a bar
  // that is gone.
  F.FProgressBarSnd = nullptr;
  FPage.FreeProgressBar();
}

int TMainFormMusic::MusicStatusBarWidth() const { return FPage.StatusBar()->width(); }

// Built once, in the constructor, from the status bar's font.
const TTextMetrics& TMainFormMusic::MusicStatusMetrics() const { return *FMetrics; }

void TMainFormMusic::StopSlideShow() { F.StopSlideShow(); }

void TMainFormMusic::ActivateMusicPage() { F.ActivateMusicMasterPage(); }

QString TMainFormMusic::RecentCopyTarget() const
{
  // Without a copy target list the answer is an empty string, and SetRecentCopyTarget does
  // nothing.
  return F.FCopyTarget ? F.FCopyTarget->MRUFolder() : QString();
}

void TMainFormMusic::SetRecentCopyTarget(const QString& AFolder)
{
  if (F.FCopyTarget)
    F.FCopyTarget->SetMRUFolder(AFolder);
}

// Unlike the copy target, the recent file and folder lists are used without a null test, so they
// must exist before the music actions run.
void TMainFormMusic::SetRecentFile(const QString& AFileName) { F.FMRUList->SetMRUFile(AFileName); }

void TMainFormMusic::SetRecentImageFolder(const QString& AFolder)
{
  F.FMRUFoldersImg->SetMRUFolder(AFolder);
}

void TMainFormMusic::SetRecentMusicFolder(const QString& AFolder)
{
  F.FMRUFoldersMP3->SetMRUFolder(AFolder);
}

void TMainFormMusic::SetInitialDir(const QString& AFolder) { F.FMRUList->SetInitialDir(AFolder); }

bool TMainFormMusic::SelectFolder(const QString& ACaption, const QString& APrompt,
                                  const QString& AStartFolder, QString& AFolder)
{
  return SelectFolderDlg(ACaption, APrompt, AStartFolder, AFolder);
}

bool TMainFormMusic::CopyFiles(const QStringList& ASources, const QStringList& ATargets)
{
  // While the full screen window is visible it owns the copy's dialogs, as they would otherwise
  // belong to the main window behind it. FFullForm is null once full screen has been left, hence
  // the test before isVisible. The cast gives both branches a common pointer type.
  QWidget* owner = F.FFullForm && F.FFullForm->isVisible() ? static_cast<QWidget*>(F.FFullForm.data()) : &F;
  return ShellCopyFileList(owner, ASources, ATargets);
}

bool TMainFormMusic::OpenImageFolder(const QString& AFolder) { return F.MRUFolderImg(AFolder); }

void TMainFormMusic::ProcessMessages() { F.ProcessMessages(); }

void TMainFormMusic::Repaint() { F.Repaint(); }

void TMainFormMusic::UpdateItems() { F.UpdateItems(); }

bool TMainFormMusic::SelectColumns(const QString& ACaption, const QString& APrompt,
                                   const QStringList& AOptions, int& ABits)
{
  return SelectChecksDlg(ACaption, APrompt, AOptions, QString(), ABits);
}

TVarArray TMainFormMusic::BuildTable(const TMP3RowTypes& ARowTypes,
                                     const QString& AFileNameTitle, TMP3List AList)
{
  // BuildVarArray reports the table's size through these two; they are dropped, and the caller
  // gets the table alone.
  int rows = 0;
  int cols = 0;
  return FPage.Explorer()->BuildVarArray(ARowTypes, AFileNameTitle, rows, cols, AList);
}

QStringList TMainFormMusic::FontFamilies() const { return QFontDatabase::families(); }

QString TMainFormMusic::TitleText() const
{
  return ApplicationTitle() + u' ' + ovinfo::GetVersionText(false);
}
