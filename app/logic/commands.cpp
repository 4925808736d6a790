/*
 * Carries out the requests of the command queue, in three stages at start: RunStartupQueue runs
 * the queue, FinishFirstActivation picks the first content, and WMDelayedStart applies the
 * display, play list, slide show and paste switches. The switch handlers mainly record flags in
 * the shared TMainState for those later stages, while the open and paste handlers act at once
 * through TCommandHost. DoCmdEvent holds requests back until FInitialized is set, so the stages
 * must run in this order. Once FClosing is set, opening, pasting and the delayed steps do nothing.
 */
#include "app/logic/commands.h"

#include "app/logic/main_texts.h"
#include "app/logic/path_compare.h"
#include "core/system/command_line.h"
#include "core/controls/message_dlg.h"
#include "core/controls/mru_folders.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <optional>

namespace {

// Two spellings may share a tag, as "?" and "help" do. A text ending in a colon takes a value, as
// in "ss:2000".
constexpr std::array<TSwitchRow, 14> kSwitches{{
    {swHelp, u"?"},
    {swHelp, u"help"},
    {swFlipThumbs, u"ft"},
    {swDisplayMode, u"dm:"},
    {swPaste, u"paste"},
    {swFullScreen, u"fs"},
    {swSlideShow, u"ss:"},
    {swStartScale, u"sc:"},
    {swUninstall, u"ui"},
    {swQuit, u"q"},
    {swMaximize, u"mw"},
    {swPrint, u"p"},
    {swRecurse, u"r"},
    {swPlayList, u"m3u:"},
}};

struct THelpLine {
  // Tabs is the number of tab characters between switch and text: two after a short switch, one
  // after a long one, so that the descriptions line up.
  QStringView Switch;
  int Tabs;
  QStringView Text;
};

// Help text only: a line here registers nothing. "notab", for example, has no row in kSwitches and
// is looked up in the arguments by DisplayModeSwitchValue.
constexpr std::array<THelpLine, 19> kHelpLines{{
    {u"-?", 2, u"Shows this help, same as -help"},
    {u"-help", 2, u"Shows this help, same as -?"},
    {u"-dm:<mode>", 1, u"Display Mode, <mode>: 0|1|2|3|4"},
    {u"-notab", 2, u"Don't show tabs, only with -dm:<mode>"},
    {u"-nohist", 2, u"Don't save history lists"},
    {u"-fs", 2, u"Start up in full screen"},
    {u"-paste", 2, u"Paste from clipboard on start"},
    {u"-mw", 2, u"Maximize window on start"},
    {u"-ss:<delay>", 1, u"Start up in Slide show mode with delay of <delay> ms."},
    {u"-sc:<scale>", 1, u"Start up zoom scale in percent."},
    {u"-m3u:<file>", 1, u"Load Winamp compatible playlist <file> and play."},
    {u"-setlng:<lang>", 1, u"Preselect language, refer to help for available languages"},
    {u"-ui", 2, u"Uninstall, removes all its settings file entries."},
    {u"-q", 2, u"Quit, use in combination with -ui"},
    {u"-p", 2, u"Open and Print"},
    {u"-r", 2, u"Recurse subfolders when folder or file name is specified"},
    {u"-sort:name", 1, u"Sort images by name on program start"},
    {u"-sort:random", 1, u"random image order on program start"},
    {u"<image>", 1, u"image file name or image folder"},
}};

const QString kInvalidFile = QStringLiteral("Invalid command line file or folder: ");
const QString kNoSlideShow =
    QStringLiteral("Cannot start slide show as no or invalid image/path specified.");
const QString kM3UNotFound = QStringLiteral("M3U file not found: ");
const QString kUnknownDisplayMode = QStringLiteral("Unknown Display Mode option: \"%1\"");

void ShowError(const QString& text)
{
  ShowMessageDlg(text, mtError, mbOK, 0);
}

// A whole number as the switches take it; nullopt for anything else.
std::optional<int> WholeNumber(const QString& text)
{
  bool ok = false;
  // Base 10 rules out prefixes such as "0x10". Empty text, "12a" and a number too large for an int
  // also clear ok, while "-5" passes, so callers must deal with negative values themselves.
  const int value = text.toInt(&ok, 10);
  if (!ok)
    return std::nullopt;
  return value;
}

}  // namespace

std::span<const TSwitchRow> MainCmdSwitches()
{
  return kSwitches;
}

QString CommandLineHelpText()
{
  QStringList lines{
      QStringLiteral("Orvane Picrova command line interface:"),
      QString(),
      QStringLiteral("Command line syntax:"),
      QStringLiteral("picrova [-?] | [-help] [-dm:<mode> [-notab]] [-dt] [-fs] [-ss:<delay>] "
                     "[-sc:<Scale>] [-ui -q] <image>"),
      QString(),
  };
  for (const THelpLine& line : kHelpLines)
    lines << line.Switch.toString() + QString(line.Tabs, u'\t') + line.Text.toString();
  lines << QString() << QStringLiteral("See help text for detailed information.");
  return lines.join(u'\r');
}

QString InvalidIntegerText(const QString& value)
{
  return QStringLiteral("'%1' is not a valid integer value").arg(value);
}

// State and host are kept as references, so both must outlive this object.
TMainCommands::TMainCommands(TMainState& state, TCommandHost& host, QStringList arguments)
    : FState(state), FHost(host), FArguments(std::move(arguments))
{
  EnableCommandLineDDE();
}

void TMainCommands::RunStartupQueue()
{
  TMainState& s = FState;
  // The switch handlers only ever set these flags, so they must be cleared before the queue runs.
  s.FSwHelp = s.FSwFlipThumbs = s.FSWDisplayMode = s.FSwAutoPaste = s.FSwFullScreen = false;
  s.FSwSlideShow = s.FSwUninstall = s.FSwQuit = s.FSwMaximize = s.FSwPrint = false;
  s.FSwStartScale = 0;
  s.FSwRecurse = false;
  s.FSwPlayList = false;
  s.FPlaylistFile.clear();
  s.FCmdHelp = CommandLineHelpText();

  for (const TSwitchRow& row : MainCmdSwitches())
    RegisterCmdSwitch(row.Tag, row.Switch.toString());
  // The callbacks capture this and are used by later queue runs too, so this object must stay
  // alive as long as commands can be processed.
  SetupCommandLine([this](TCommandLine&) { DoCmdEvent(); },
                   [this](const QString& f) { return MRULoadImage(f); },
                   [this](const QString& f) { return MRUPaste(f); },
                   [this](const QString& f) { return MRUFolder(f); },
                   [this](const QString& f) { return MRUInvalid(f); },
                   [this](const QString& f) { return MRUQuitApp(f); },
                   [this](std::int32_t tag, const QString& arg) { return DoCmdSwitch(tag, arg); },
                   FArguments);
  // Print first, recurse second (it must be set before the folder is
  // opened), quit last.
  MoveCommandToFront(swRecurse);
  // The command moved last ends up first: from "image, r, p" the first move makes "r, image, p"
  // and this one "p, r, image". Swapping the two calls would put recurse ahead of print.
  MoveCommandToFront(swPrint);
  MoveCommandToEnd(swQuit);
  // Called directly, because DoCmdEvent would refuse to run the queue before FInitialized is set.
  ProcessAllCommands();
}

void TMainCommands::FinishFirstActivation()
{
  TMainState& s = FState;
  if (s.FSwHelp)
    ShowMessageDlg(s.FCmdHelp, mtInformation, mbOK, 0);
  // Quitting skips the window's first content and the delayed start, so the switches that
  // WMDelayedStart applies have no effect then.
  if (s.FSwQuit) {
    FHost.PostQuit();
  } else {
    if (s.FSwMaximize)
      FHost.Maximize();
    FHost.PrepareTreeAfterStart();
    if (s.FPreferences.StartLoadMP3 && !s.FPreferences.HideMP3Explorer &&
        FHost.RecentMusicFolderValid())
      FHost.MRUFolderMP3(FHost.RecentMusicFolder());
    // The recent image is only a fallback: a pasted picture or a file already opened by the queue
    // takes precedence.
    if (s.FPreferences.StartLoadImage && FHost.RecentImageFileValid() && !s.FSwAutoPaste &&
        s.FFileName.isEmpty())
      MRULoadImage(FHost.RecentImageFile());
    FHost.ProcessMessages();
    FHost.PostDelayedStart();
  }
  // Must come before ProcessPendingCommands below, whose call of DoCmdEvent does nothing while
  // this is false. Until here, requests arriving during ProcessMessages stay in the queue.
  s.FInitialized = true;
  FHost.BindShellChange();
  if (s.FSwSetup && !s.FSwAutoPaste && s.FFileName.isEmpty())
    FHost.BrowseAction();
  // Requests that came while the start-up ran have had no event that could
  // run them since.
  ProcessPendingCommands();
}

void TMainCommands::WMDelayedStart()
{
  TMainState& s = FState;
  // Tested again before each step, because a host call in the step before may have led to the
  // window closing.
  if (s.FClosing)
    return;
  if (s.FSwFullScreen && !s.FFileName.isEmpty() && !FHost.ImageFullScreen())
    FHost.EnterFullScreen();

  if (s.FClosing)
    return;
  // The "dm:" switch wins over "ft": with both given, only the display mode value is applied.
  if (s.FSWDisplayMode) {
    DisplayModeSwitchValue();
  } else if (s.FSwFlipThumbs) {
    FHost.Repaint();
    if (!FHost.ImageFullScreen() && FHost.GetDisplayMode() != 4)
      FHost.SetDisplayMode(4);
  }

  if (s.FClosing)
    return;
  FHost.FocusFirstControl();

  if (s.FClosing)
    return;
  if (s.FSwPlayList) {
    // Full screen comes before loading, so that the message is shown there while the play list
    // loads.
    if (s.FSwSlideShow && s.FPreferences.SlideShowFullScreen) {
      FHost.EnterFullScreen();
      FHost.ShowViewMessage(slngWhileLoadPL);
    }
    FHost.LoadPlayListAndPlay(s.FPlaylistFile);
  }

  if (s.FClosing)
    return;
  if (s.FSwSlideShow) {
    FHost.ShowViewMessage(slngStartSlideShow);
    FHost.StartSlideShow();
  }

  if (s.FClosing)
    return;
  if (s.FSwAutoPaste)
    FHost.PasteAction();
}

void TMainCommands::DisplayModeSwitchValue()
{
  // The value is fetched from the arguments here because DoCmdSwitch keeps only a flag for "dm:".
  // An unknown value, such as "7", shows an error and leaves the mode alone, but the items are
  // still updated.
  FHost.Repaint();
  if (HasCmdSwitch(QStringLiteral("notab"), FArguments))
    FHost.HideMasterTabs(FHost.ActiveMasterPage());
  QString value;
  GetCmdSwitchValue(QStringLiteral("dm:"), value, FArguments);
  // Modes 3 and 4 of the switch are the window's modes 4 and 3.
  if (value == u"1")
    FHost.SetDisplayMode(1);
  else if (value == u"2")
    FHost.SetDisplayMode(2);
  else if (value == u"3")
    FHost.SetDisplayMode(4);
  else if (value == u"4")
    FHost.SetDisplayMode(3);
  else if (value == u"0")
    FHost.ActivateMusicMasterPage();
  else
    ShowError(kUnknownDisplayMode.arg(value));
  FHost.UpdateItems();
}

void TMainCommands::ProcessPendingCommands()
{
  // The count test keeps a regular caller such as the timer from going through DoCmdEvent for an
  // empty queue.
  if (CommandLine().Count() > 0)
    DoCmdEvent();
}

bool TMainCommands::DoCmdEvent()
{
  // A listing serves events while it runs, and a folder asked for then only
  // cancels it: the request waits for the listing's end (the master timer
  // comes back for it).
  if (FState.FInitialized && !FState.FClosing && !FState.FSorting && !FHost.ModalDialogOpen())
    ProcessAllCommands();
  // The answer is true even when the queue was held back; the requests stay in it for a later
  // call.
  return true;
}

bool TMainCommands::DoCmdSwitch(std::int32_t ATag, const QString& Argument)
{
  TMainState& s = FState;
  switch (ATag) {
  case swHelp: s.FSwHelp = true; break;
  case swFlipThumbs: s.FSwFlipThumbs = true; break;
  case swDisplayMode: s.FSWDisplayMode = true; break;
  case swPaste: s.FSwAutoPaste = true; break;
  case swFullScreen: s.FSwFullScreen = true; break;
  case swSlideShow: SlideShowSwitch(Argument); break;
  case swStartScale: StartScaleSwitch(Argument); break;
  case swUninstall: UninstallSwitch(); break;
  case swQuit: s.FSwQuit = true; break;
  case swMaximize: s.FSwMaximize = true; break;
  case swPrint: s.FSwPrint = true; break;
  case swRecurse: s.FSwRecurse = true; break;
  case swPlayList: PlayListSwitch(Argument); break;
  // An unknown tag is ignored and still answered with true.
  default: break;
  }
  return true;
}

void TMainCommands::SlideShowSwitch(const QString& Argument)
{
  if (Argument.isEmpty())
    return;
  // A value that is no number is reported and changes nothing.
  const std::optional<int> delay = WholeNumber(Argument);
  if (!delay) {
    ShowError(InvalidIntegerText(Argument));
    return;
  }
  FHost.ActivateImageMasterPage(true);
  // An image must already be open when this switch runs. Without one, neither the flag nor the
  // stored delay changes.
  if (FState.FFileName.isEmpty()) {
    ShowError(kNoSlideShow);
    return;
  }
  FState.FSwSlideShow = true;
  FState.FPreferences.SlideShowDelayMS = ClampSlideShowDelay(*delay);
}

void TMainCommands::StartScaleSwitch(const QString& Argument)
{
  if (Argument.isEmpty())
    return;
  const std::optional<int> scale = WholeNumber(Argument);
  if (!scale) {
    ShowError(InvalidIntegerText(Argument));
    return;
  }
  // The scale is stored even when it can't be applied now. A negative one never reaches the view;
  // 150 sets a scale of 1.5.
  FState.FSwStartScale = *scale;
  if (*scale >= 0 && FHost.HasImageView())
    FHost.SetViewScale(static_cast<float>(*scale) / 100.0f);
}

void TMainCommands::UninstallSwitch()
{
  // Settings must not be removed under a running instance, so the question isn't even asked then.
  // The flag only records the consent; nothing is removed here.
  if (FHost.OtherInstanceRunning()) {
    ShowMessageDlg(slngUninstCloseApp, mtInformation, mbOK, 0);
    return;
  }
  if (ShowMessageDlg(slngUninstConfirm, mtConfirmation, mbYes | mbNo, 0) == mrYes)
    FState.FSwUninstall = true;
}

void TMainCommands::PlayListSwitch(const QString& Argument)
{
  if (Argument.isEmpty())
    return;
  // A relative name is resolved against the current directory at this moment: "../a.m3u" from
  // "/home/music" becomes "/home/a.m3u". The stored path therefore stays valid if the directory
  // changes before WMDelayedStart loads it. A folder of that name fails the isFile test.
  const QString path = QDir::cleanPath(QFileInfo(Argument).absoluteFilePath());
  if (QFileInfo(path).isFile()) {
    FState.FSwPlayList = true;
    FState.FPlaylistFile = path;
  } else {
    ShowError(kM3UNotFound + path);
  }
}

bool TMainCommands::MRULoadImage(const QString& AFileName)
{
  if (FState.FClosing)
    return true;
  FHost.StopSlideShow();
  FHost.ActivateImageMasterPage(false);
  // Mode 3 shows the thumbnails, so the page is switched to make the opened image visible.
  if (FHost.GetDisplayMode() == 3)
    FHost.ActivateImagePage();
  FHost.RestoreAndBringToFront();
  // The file already open is not loaded again, and a pending recurse switch is then kept for the
  // next request.
  if (!SameFileName(AFileName, FState.FFileName)) {
    // The recurse switch counts for one opening: it is handed over before RefreshFolder lists the
    // folder, then cleared. Without it, FRecursive is turned off here.
    FState.FRecursive = FState.FSwRecurse;
    FState.FSwRecurse = false;
    FHost.RefreshFolder(QString(), AFileName);
  }
  return true;
}

bool TMainCommands::MRUFolder(const QString& AFolder)
{
  // The folder already shown is not listed again; the slide show, the window and a pending recurse
  // switch are left untouched.
  if (FState.FClosing || SameFolder(AFolder, FHost.ShellTreePath()))
    return true;
  FHost.StopSlideShow();
  FHost.ActivateImageMasterPage(false);
  FHost.RestoreAndBringToFront();
  // Unlike MRULoadImage, this only turns recursion on; without the switch FRecursive keeps its
  // value.
  if (FState.FSwRecurse)
    FState.FRecursive = true;
  FState.FSwRecurse = false;
  FHost.RefreshFolder(IncludeTrailingSlash(AFolder), QString());
  return true;
}

bool TMainCommands::MRUPaste(const QString&)
{
  if (FState.FClosing)
    return true;
  FHost.ActivateImageMasterPage(false);
  if (FHost.GetDisplayMode() == 3)
    FHost.ActivateImagePage();
  FHost.RestoreAndBringToFront();
  FHost.PasteAction();
  // Restarted after the paste, so that its delay counts from the end of the paste.
  FHost.RestartBringToFrontTimer();
  return true;
}

bool TMainCommands::MRUQuitApp(const QString&)
{
  // Closes the window at once, whereas the "q" switch only sets a flag that FinishFirstActivation
  // reads.
  FHost.CloseMainWindow();
  return true;
}

bool TMainCommands::MRUInvalid(const QString& AFileName)
{
  ShowError(kInvalidFile + AFileName);
  return true;
}
