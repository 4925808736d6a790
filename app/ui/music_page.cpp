/*
 * Builds the music widgets into layouts and a status bar handed in from outside, and keeps the
 * status texts and the progress display current. The explorer is made late: a filter on its page
 * calls Explorer() at the first show, and a direct call does the same sooner. UpdateStatus pulls
 * its figures from the explorer, so it has to be called again after they change. Progress runs
 * from CreateProgressBar through ShowProgress to FreeProgressBar, which brings back what the first
 * call hid.
 */
#include "app/ui/music_page.h"

#include "app/logic/status_panels.h"
#include "app/logic/status_texts.h"
#include "core/text/text_metrics.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

TMusicPage::TMusicPage(QBoxLayout* APageLayout, QBoxLayout* AFilesLayout, QStatusBar* AStatusBar,
                       TAudioPlayerFactory APlayerFactory, QObject* AParent)
    : QObject(AParent), FPageLayout(APageLayout), FPlayerFactory(APlayerFactory),
      FStatusBar(AStatusBar)
{
  // The page is shown only when it becomes the current one.
  APageLayout->parentWidget()->installEventFilter(this);
  // Translated from the start with the window's other texts.
  TPnMP3Explorer::RegisterTexts();

  // FPlayerFactory already holds its own copy for the explorer, so the parameter can be moved
  // from.
  FPlayer = new TPnPlayerMP3(AFilesLayout->parentWidget(), std::move(APlayerFactory));
  FPlayer->setObjectName(QStringLiteral("PnPlayerMP3"));
  FPlayer->hide();
  AFilesLayout->addWidget(FPlayer);

  for (std::size_t i = 0; i < FPanels.size(); ++i) {
    FPanels[i] = new QLabel(FStatusBar);
    FPanels[i]->setMinimumWidth(kMinStatusPanelWidth);
    FStatusBar->addWidget(FPanels[i], i == 0 ? 1 : 0);
  }
  UpdateStatus();
}

TPnMP3Explorer* TMusicPage::Explorer()
{
  if (FExplorer)
    return FExplorer;
  QWidget* page = FPageLayout->parentWidget();
  // The filter goes first: FExplorer is still null during the build, and a Show event then would
  // start a second explorer.
  page->removeEventFilter(this);
  FExplorer = new TPnMP3Explorer(page, FPlayerFactory);
  FExplorer->setObjectName(QStringLiteral("MP3Explorer"));
  FPageLayout->addWidget(FExplorer);
  // FExplorer is set by now, so the callback may call Explorer() and gets this same object. A
  // callback assigned later is never called.
  if (OnExplorerMade)
    OnExplorerMade(*FExplorer);
  // On a page on the screen already it shows now, not after the next
  // events.
  if (page->isVisible())
    FExplorer->show();
  return FExplorer;
}

bool TMusicPage::eventFilter(QObject* AWatched, QEvent* AEvent)
{
  if (AEvent->type() == QEvent::Show && AWatched == FPageLayout->parentWidget())
    (void)Explorer();
  return QObject::eventFilter(AWatched, AEvent);
}

void TMusicPage::UpdateStatus()
{
  // An explorer not made yet has no folder, no titles and an empty play
  // list.
  TMusicStatus status;
  if (FExplorer) {
    status.Folder = FExplorer->Folder();
    status.TotalFiles = FExplorer->FileCount();
    status.TotalMs = FExplorer->TotalDuration();
    status.PlayListCount = FExplorer->FileCountPL();
    status.PlayListMs = FExplorer->PlayList().TotalDuration();
  }
  const TFontTextMetrics metrics(FPanels[0]->font(), nullptr);
  // Half the status bar's width but at least 80: 1000 gives 500, 100 gives 80.
  const auto texts =
      MusicStatusTexts(status, metrics, std::max(80, FStatusBar->width() / 2));
  for (std::size_t i = 0; i < FPanels.size(); ++i)
    FPanels[i]->setText(texts[i]);
}

QProgressBar* TMusicPage::CreateProgressBar()
{
  if (FProgressBar)
    return FProgressBar;
  FStatusBar->setSizeGripEnabled(false);
  for (QLabel* panel : FPanels)
    panel->hide();
  FProgressBar = new QProgressBar(FStatusBar);
  FProgressBar->setObjectName(QStringLiteral("ProgressBarSnd"));
  FProgressBar->setRange(0, 100);
  FProgressBar->setTextVisible(false);
  // The bar is not laid out by the status bar, so it is placed by hand, here and at each
  // ShowProgress.
  FProgressBar->setGeometry(StatusProgressRect(FStatusBar->size()));
  FProgressBar->show();
  FProgressBar->raise();
  return FProgressBar;
}

void TMusicPage::ShowProgress(const QString& AText, int APercent)
{
  // The message stands in for the panels: one simple panel.
  FStatusBar->showMessage(AText);
  if (FProgressBar) {
    // QProgressBar ignores a value outside its range; 103 becomes 100 instead of being dropped.
    FProgressBar->setValue(std::clamp(APercent, 0, 100));
    FProgressBar->setGeometry(StatusProgressRect(FStatusBar->size()));
    FProgressBar->repaint();
  }
}

void TMusicPage::FreeProgressBar()
{
  // Deleting null does nothing, and the QPointer clears itself, so the next CreateProgressBar
  // makes a new bar.
  delete FProgressBar.data();
  FStatusBar->clearMessage();
  for (QLabel* panel : FPanels)
    panel->show();
  FStatusBar->setSizeGripEnabled(true);
  UpdateStatus();
}

void TMusicPage::ShowPlayer()
{
  FPlayer->show();
  FPlayer->repaint();
}

void TMusicPage::ResetPlayers()
{
  FPlayer->Reset();
  // The field is tested because Explorer() would build an explorer just to reset it.
  if (FExplorer)
    FExplorer->Player()->Reset();
}
