#pragma once
// The main window's music widgets: the music explorer filling the second
// master page, the small player at the bottom of the "Files" page (hidden
// until a sound plays there), and the music status bar's panels with the
// progress bar of a browse. The explorer, a good part of the window's build,
// is made when its page is first shown or first asked for.
#include "music/ui/music_explorer.h"
#include "music/ui/player_panel.h"

#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QString>

#include <array>
#include <functional>

class QBoxLayout;
class QLabel;
class QStatusBar;

class TMusicPage : public QObject {
  Q_OBJECT
public:
  static constexpr int kStatusPanels = 3;

  // The explorer goes into APageLayout, the player at the end of
  // AFilesLayout, the panels into AStatusBar; all are owned by their parents.
  TMusicPage(QBoxLayout* APageLayout, QBoxLayout* AFilesLayout, QStatusBar* AStatusBar,
             TAudioPlayerFactory APlayerFactory = {}, QObject* AParent = nullptr);

  // The explorer, made now if it was not yet.
  [[nodiscard]] TPnMP3Explorer* Explorer();
  // The explorer if it has been made, else nullptr.
  [[nodiscard]] TPnMP3Explorer* MadeExplorer() const { return FExplorer; }
  // Called once the explorer is made, before it is shown.
  std::function<void(TPnMP3Explorer&)> OnExplorerMade;
  [[nodiscard]] TPnPlayerMP3* Player() const { return FPlayer; }
  [[nodiscard]] QStatusBar* StatusBar() const { return FStatusBar; }
  [[nodiscard]] const std::array<QLabel*, kStatusPanels>& Panels() const { return FPanels; }

  // The folder, the index's totals and the play list's in the panels.
  void UpdateStatus();

  // A progress bar placed inside the status bar, which shows one simple
  // panel and no size grip meanwhile.
  QProgressBar* CreateProgressBar();
  [[nodiscard]] QProgressBar* ProgressBar() const { return FProgressBar; }
  void ShowProgress(const QString& AText, int APercent);
  // The bar freed, the panels and the size grip back.
  void FreeProgressBar();
  // The small player shown and painted.
  void ShowPlayer();
  // Both players stopped, their files let go.
  void ResetPlayers();

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  QBoxLayout* FPageLayout;
  TAudioPlayerFactory FPlayerFactory;
  TPnMP3Explorer* FExplorer = nullptr;
  TPnPlayerMP3* FPlayer;
  QStatusBar* FStatusBar;
  std::array<QLabel*, kStatusPanels> FPanels{};
  QPointer<QProgressBar> FProgressBar;
};
