#include "app/ui/music_page.h"

#include "app/logic/status_panels.h"
#include "app/logic/status_texts.h"
#include "core/text/text_metrics.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

TMusicPage::TMusicPage(QBoxLayout* APageLayout, QBoxLayout* AFilesLayout, QStatusBar* AStatusBar,
                       TAudioPlayerFactory APlayerFactory, QObject* AParent)
    : QObject(AParent), FStatusBar(AStatusBar)
{
  FExplorer = new TPnMP3Explorer(APageLayout->parentWidget(), APlayerFactory);
  FExplorer->setObjectName(QStringLiteral("MP3Explorer"));
  APageLayout->addWidget(FExplorer);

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

void TMusicPage::UpdateStatus()
{
  TMusicStatus status;
  status.Folder = FExplorer->Folder();
  status.TotalFiles = FExplorer->FileCount();
  status.TotalMs = FExplorer->TotalDuration();
  status.PlayListCount = FExplorer->FileCountPL();
  status.PlayListMs = FExplorer->PlayList().TotalDuration();
  const TFontTextMetrics metrics(FPanels[0]->font(), nullptr);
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
    FProgressBar->setValue(std::clamp(APercent, 0, 100));
    FProgressBar->setGeometry(StatusProgressRect(FStatusBar->size()));
    FProgressBar->repaint();
  }
}

void TMusicPage::FreeProgressBar()
{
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
  FExplorer->Player()->Reset();
}
