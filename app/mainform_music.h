/*
 * Lets the music actions and the worksheet export work on the main window without knowing its
 * widgets. One object implements both host interfaces: the window starts a command through
 * Actions(), as its browse command does for the music page, and the code behind the command asks
 * for folders, progress, recent lists and dialogs through the overrides. The export takes its
 * column choice, table, fonts and title the same way. The form and the page are held by reference
 * and must outlive the object, while the actions and the text metrics are its own.
 */
#pragma once
// The main window's music side: the host of the music actions and of the
// worksheet export over the window's widgets, the recent lists, the folder
// browser and the workbook facade.
#include "app/logic/music_actions.h"
#include "app/logic/music_export.h"
#include "core/text/text_metrics.h"

#include <memory>

class TMainForm;
class TMusicPage;
class TPnMP3Explorer;

class TMainFormMusic final : public TMusicHost, public TMusicExportHost {
public:
  TMainFormMusic(TMainForm& AForm, TMusicPage& APage);

  // The reference points at a member, so it is good only as long as this object lives; callers
  // fetch it for each command instead of keeping it.
  [[nodiscard]] TMusicActions& Actions() { return FActions; }
  [[nodiscard]] TMusicPage& Page() { return FPage; }
  // The explorer's change: the music status bar, then the window's items.
  void ExplorerChange();
  // The cross-fade preferences handed to the explorer.
  void ApplyCrossFade();
  void ApplyCrossFade(TPnMP3Explorer& AExplorer);
  // ActFileMP3ExcelExecute.
  void ExportToSheet(QObject* ASender);

  // ---- TMusicHost
  [[nodiscard]] bool ExplorerBusy() const override;
  [[nodiscard]] bool ExplorerScanning() const override;
  [[nodiscard]] QString ExplorerFolder() const override;
  void ExplorerBrowseFolder(const QString& AFolder) override;
  bool ExplorerLoadPlayList(const QString& AFileName, bool AAutoStart) override;
  void ExplorerClearPlayList() override;
  void ResetExplorerPlayer() override;
  [[nodiscard]] QString ExplorerFindCaption() const override;
  void SetFindAction(const QString& ACaption) override;
  void ShowSmallPlayer() override;
  [[nodiscard]] QString SmallPlayerFileName() const override;
  [[nodiscard]] bool SmallPlayerPlaying() const override;
  void SmallPlayerPlay(const QString& AFileName) override;
  void ResetSmallPlayer() override;
  [[nodiscard]] bool HasMusicProgressBar() const override;
  void CreateMusicProgressBar() override;
  void ShowMusicProgress(const QString& AText, int APercent) override;
  void FreeMusicProgressBar() override;
  [[nodiscard]] int MusicStatusBarWidth() const override;
  // A reference is returned, so the metrics must stay alive after the call; a temporary would
  // dangle.
  [[nodiscard]] const TTextMetrics& MusicStatusMetrics() const override;
  void StopSlideShow() override;
  void ActivateMusicPage() override;
  [[nodiscard]] QString RecentCopyTarget() const override;
  void SetRecentCopyTarget(const QString& AFolder) override;
  void SetRecentFile(const QString& AFileName) override;
  void SetRecentImageFolder(const QString& AFolder) override;
  void SetRecentMusicFolder(const QString& AFolder) override;
  void SetInitialDir(const QString& AFolder) override;
  bool SelectFolder(const QString& ACaption, const QString& APrompt, const QString& AStartFolder,
                    QString& AFolder) override;
  bool CopyFiles(const QStringList& ASources, const QStringList& ATargets) override;
  bool OpenImageFolder(const QString& AFolder) override;
  void ProcessMessages() override;
  void Repaint() override;
  void UpdateItems() override;

  // ---- TMusicExportHost
  bool SelectColumns(const QString& ACaption, const QString& APrompt, const QStringList& AOptions,
                     int& ABits) override;
  TVarArray BuildTable(const TMP3RowTypes& ARowTypes, const QString& AFileNameTitle,
                       TMP3List AList) override;
  [[nodiscard]] QStringList FontFamilies() const override;
  [[nodiscard]] QString TitleText() const override;

private:
  // Members are built in the order they are declared: the form and the page are bound before
  // FActions is constructed, and FActions is destroyed before them.
  TMainForm& F;
  TMusicPage& FPage;
  TMusicActions FActions;
  // Owned here and released with the object, so no reference to these metrics may be kept beyond
  // it.
  std::unique_ptr<TFontTextMetrics> FMetrics;
};
