/*
 * Stands in for the window so that the full-screen rules can run without one. A test sets the
 * starting state in the public fields, runs the rules and then compares the fields or searches the
 * log with Count and Quiet. Logged steps go through Add, which notes beside each one whether the
 * window was quiet at that moment, so a test can check the order of steps and also what surrounded
 * them.
 */
#pragma once
// A main window for the full-screen rules: it keeps the state the rules
// change (border, maximized, the full-screen window, where the view is, its
// colour, the cursor, the checks, the focus) and records the steps that
// have no state of their own, each with the change events and the redraw
// lock as they stood then.
#include "app/logic/full_screen.h"

#include <functional>
#include <string>
#include <vector>

class FakeFullScreenHost : public TFullScreenHost {
public:
  bool WindowBorderless() const override { return borderless; }
  bool WindowMaximized() const override { return maximized; }
  void SaveWindowPosition() override { Add("save Main"); }
  void LoadWindowPosition() override { Add("load Main"); }
  // Leaves maximized as it was, so the earlier state can still be read during full screen;
  // ShowWindowNormal clears both flags.
  void ShowWindowFullScreen() override
  {
    Add("window full screen");
    borderless = true;
  }
  void ShowWindowNormal() override
  {
    Add("window normal");
    borderless = false;
    maximized = false;
  }
  void MinimizeApplication() override { Add("minimize"); }
  void CloseMainWindow() override { Add("close"); }
  void BringMainWindowToFront() override { Add("main to front"); }
  // A count and not a flag, so nested locks show: two locks and one unlock leave 1. Anything but 0
  // at the end means that the calls did not pair up.
  void SetRedrawLock(bool locked) override { redrawLocks += locked ? 1 : -1; }
  // Counts disconnections, so the sign is the reverse of the lock's: disconnecting adds 1 and
  // connecting takes it away.
  void SetChangeEventsConnected(bool connected) override { eventsOff += connected ? -1 : 1; }
  void Repaint() override {}
  void UpdateItems() override
  {
    ++updates;
    // The hook lets a test act in the middle of an update. It is empty by default, and calling an
    // empty std::function throws.
    if (onUpdateItems)
      onUpdateItems();
  }

  void RememberActiveControl() override { remembered = focused; }
  // Fails when nothing was remembered, since Focus refuses an empty name.
  bool FocusRememberedControl() override { return Focus(remembered); }
  bool FocusGrid() override { return Focus("grid"); }
  bool FocusFileList() override { return Focus("list"); }
  bool FocusView() override { return Focus("view"); }

  bool TreeVisible() const override { return treeVisible; }
  QString TreePath() const override { return treePath; }
  void RestoreTreePath(const QString& path) override
  {
    // An empty path leaves no entry in the log, so a test sees only real restores.
    if (!path.isEmpty())
      Add("tree " + path.toStdString());
  }
  void ShowCurrentItem() override {}
  void PostKeyToFiles(int key, Qt::KeyboardModifiers) override
  {
    Add("key " + std::to_string(key) + " to files");
  }
  bool MusicScanRunning() const override { return musicScanning; }
  void PlaySoundFile(const QString& file, bool byFolder) override
  {
    Add("play " + file.toStdString() + (byFolder ? " by folder" : ""));
  }

  bool FullScreenFormExists() const override { return formExists; }
  // The view moves into the form as soon as it is made, before it is shown, and returns to the
  // main window when the form is freed.
  void CreateFullScreenWindow() override
  {
    Add("form made");
    formExists = true;
    viewIn = "form";
  }
  void ShowFullScreenWindow() override { Add("form shown"); }
  void FreeFullScreenWindow() override
  {
    Add("form freed");
    formExists = false;
    viewIn = "main";
  }
  void SetViewColor(TColor color) override { viewColor = color; }
  void SetCursorHidden(bool hidden) override { cursorHidden = hidden; }
  bool ViewHasBitmap() const override { return viewHasBitmap; }
  void ClearView() override { Add("view cleared"); }
  void ShowViewMessage(const QString& message) override { Add("message " + message.toStdString()); }
  void TabImageShow() override {}
  void TerminateLoaders() override { Add("loaders stopped"); }

  void SetFullScreenChecks(bool window, bool image) override
  {
    windowChecked = window;
    imageChecked = image;
  }
  bool FullScreenEnabled() const override { return fullScreenEnabled; }
  bool NextImageEnabled() const override { return nextEnabled; }
  bool PrevImageEnabled() const override { return prevEnabled; }
  void NextImage() override { Add("next image"); }
  void PrevImage() override { Add("previous image"); }
  void StopSlideShow() override { Add("stop show"); }

  // Compares the whole text, so "play x" does not count "play x by folder".
  [[nodiscard]] int Count(const std::string& call) const
  {
    int n = 0;
    for (const std::string& c : calls)
      n += c == call;
    return n;
  }
  // The call was made, each time with the window's redrawing off and its
  // change events disconnected.
  [[nodiscard]] bool Quiet(const std::string& call) const
  {
    // Without this, a call that was never made would pass as quiet.
    bool seen = false;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i] != call)
        continue;
      if (!quiet[i])
        return false;
      seen = true;
    }
    return seen;
  }

  bool borderless = false;
  bool maximized = false;
  bool formExists = false;
  std::string viewIn = "main";
  TColor viewColor = 0;
  bool cursorHidden = false;
  bool windowChecked = false;
  bool imageChecked = false;
  int redrawLocks = 0;
  int eventsOff = 0;
  int updates = 0;
  std::string focused = "list";
  std::string remembered;
  bool treeVisible = true;
  QString treePath = "/photos";
  bool musicScanning = false;
  bool viewHasBitmap = true;
  bool fullScreenEnabled = true;
  bool nextEnabled = true;
  bool prevEnabled = true;
  // Controls that cannot take the focus.
  std::vector<std::string> unfocusable;
  std::function<void()> onUpdateItems;
  std::vector<std::string> calls;
  // Holds one entry for each entry of calls, at the same index; only Add may extend either.
  std::vector<bool> quiet;

private:
  void Add(const std::string& call)
  {
    calls.push_back(call);
    // Both conditions must hold: a lock of 1 with the events still connected is not quiet.
    quiet.push_back(redrawLocks > 0 && eventsOff > 0);
  }
  // A refused focus leaves the old one in place, so the caller can try the next control.
  bool Focus(const std::string& control)
  {
    if (control.empty())
      return false;
    for (const std::string& u : unfocusable)
      if (u == control)
        return false;
    focused = control;
    return true;
  }
};
