#pragma once
// What the main window does for each command of the command queue: the
// switches it registers and their effects, the open, paste, quit and invalid
// argument requests, the start-up order of one start's commands, the end of
// the first activation and the delayed start-up. Everything the commands
// need of the window goes through TCommandHost, so that a test can record
// it; messages go through the message seam.
#include "app/logic/mainstate.h"
#include "core/system/command_line.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

// The tags of the registered switches.
enum TCmdSwitchTag : std::int32_t {
  swHelp = 0,
  swFlipThumbs = 1,
  swDisplayMode = 2,
  swPaste = 3,
  swFullScreen = 4,
  swSlideShow = 5,
  swStartScale = 6,
  swUninstall = 7,
  swQuit = 8,
  swMaximize = 9,
  swPrint = 10,
  swRecurse = 11,
  swPlayList = 12,
};

struct TSwitchRow {
  TCmdSwitchTag Tag;
  QStringView Switch;
};

// The switches in the order they are registered.
std::span<const TSwitchRow> MainCmdSwitches();

// The help text of "?" and "help", its lines joined by a carriage return.
QString CommandLineHelpText();

// The error of a switch value that is no whole number.
QString InvalidIntegerText(const QString& value);

// What the commands ask of the main window.
class TCommandHost {
 public:
  virtual ~TCommandHost() = default;

  // ---- pages and layout
  // Activates the image master page; with runPageChange the page-change
  // handler runs when the page was not active.
  virtual void ActivateImageMasterPage(bool runPageChange) = 0;
  virtual void ActivateMusicMasterPage() = 0;
  [[nodiscard]] virtual int ActiveMasterPage() const = 0;
  // The "Image" page of the image page control.
  virtual void ActivateImagePage() = 0;
  [[nodiscard]] virtual int GetDisplayMode() const = 0;
  virtual void SetDisplayMode(int mode) = 0;
  virtual void HideMasterTabs(int pageIndex) = 0;
  [[nodiscard]] virtual bool ImageFullScreen() const = 0;
  virtual void EnterFullScreen() = 0;
  virtual void FocusFirstControl() = 0;
  virtual void Repaint() = 0;
  virtual void UpdateItems() = 0;
  virtual void Maximize() = 0;
  // Restores a minimized window and brings it to the front.
  virtual void RestoreAndBringToFront() = 0;

  // ---- folders and images
  [[nodiscard]] virtual QString ShellTreePath() const = 0;
  virtual void RefreshFolder(const QString& folder, const QString& fileName) = 0;
  // With the change events disconnected: no tree selection without a
  // folder, the tree enabled.
  virtual void PrepareTreeAfterStart() = 0;
  [[nodiscard]] virtual QString RecentImageFile() const = 0;
  [[nodiscard]] virtual bool RecentImageFileValid() const = 0;
  [[nodiscard]] virtual QString RecentMusicFolder() const = 0;
  [[nodiscard]] virtual bool RecentMusicFolderValid() const = 0;
  virtual void MRUFolderMP3(const QString& folder) = 0;
  virtual void BindShellChange() = 0;
  virtual void BrowseAction() = 0;
  [[nodiscard]] virtual bool HasImageView() const = 0;
  virtual void SetViewScale(float scale) = 0;
  virtual void ShowViewMessage(const QString& message) = 0;

  // ---- actions of later stages
  virtual void StopSlideShow() = 0;
  virtual void StartSlideShow() = 0;
  virtual void PasteAction() = 0;
  virtual void LoadPlayListAndPlay(const QString& fileName) = 0;
  // Restarts the 350 ms bring-to-front timer.
  virtual void RestartBringToFrontTimer() = 0;

  // ---- the window and the program
  virtual void CloseMainWindow() = 0;
  [[nodiscard]] virtual bool ModalDialogOpen() const = 0;
  [[nodiscard]] virtual bool OtherInstanceRunning() const = 0;
  virtual void ProcessMessages() = 0;
  virtual void PostQuit() = 0;
  virtual void PostDelayedStart() = 0;
};

class TMainCommands {
 public:
  // Opens the execute channel first of all, so that requests arriving while
  // the window is built wait in the queue.
  TMainCommands(TMainState& state, TCommandHost& host,
                QStringList arguments = ProgramArguments());
  TMainCommands(const TMainCommands&) = delete;
  TMainCommands& operator=(const TMainCommands&) = delete;

  [[nodiscard]] const QStringList& Arguments() const { return FArguments; }

  // ---- the first activation
  // Clears the switch flags, makes the help text, registers the switches,
  // decodes the command line, puts "p" first, "r" second and "q" last, and
  // runs the queue.
  void RunStartupQueue();
  // After the queue: help, quit or the start of the window, then the window
  // counts as initialized.
  void FinishFirstActivation();
  // The delayed start-up: full screen, display mode, focus, play list, slide
  // show and paste.
  void WMDelayedStart();
  // Runs what waits in the queue when the window can take it: initialized,
  // not closing, not listing a folder, no modal dialog open. Also run by the master timer, so that
  // a request that arrived while a dialog was open is not left waiting.
  void ProcessPendingCommands();

  // ---- the handlers of the queue; each answers true
  bool DoCmdEvent();
  bool DoCmdSwitch(std::int32_t ATag, const QString& Argument);
  bool MRULoadImage(const QString& AFileName);
  bool MRUFolder(const QString& AFolder);
  bool MRUPaste(const QString& AFileName);
  bool MRUQuitApp(const QString& AFileName);
  bool MRUInvalid(const QString& AFileName);

 private:
  void SlideShowSwitch(const QString& Argument);
  void StartScaleSwitch(const QString& Argument);
  void UninstallSwitch();
  void PlayListSwitch(const QString& Argument);
  void DisplayModeSwitchValue();

  TMainState& FState;
  TCommandHost& FHost;
  QStringList FArguments;
};
