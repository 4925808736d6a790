#pragma once
// The texts the window writes as its items change, beside the image status
// bar's panels (status_panels.h): the information drawn over a full-screen
// image and the panels of the music status bar.
#include "app/logic/status_panels.h"
#include "core/text/text_metrics.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

struct TImageInfoRequest {
  bool ShowImageInfo = false;   // the user's choice
  bool FullScreenOpen = false;  // the text is drawn only over the full-screen view
  TImageStatus Status;          // FileName may hold a folder: only its name is shown
  QDateTime Modified;           // the current entry's time; used when Status.Index > 0
};

// The text over the picture, or nothing when it is not to be drawn.
std::optional<QString> ImageInfoText(const TImageInfoRequest& request,
                                     const QLocale& locale = QLocale());

inline constexpr int kMusicStatusPanels = 3;

struct TMusicStatus {
  QString Folder;  // the music explorer's folder; empty for none
  int TotalFiles = 0;
  std::int64_t TotalMs = 0;
  int PlayListCount = 0;
  std::int64_t PlayListMs = 0;
};

// The folder or "<none>" shortened to maxNameWidth, the totals of the tag
// list, the totals of the play list.
std::array<QString, kMusicStatusPanels> MusicStatusTexts(const TMusicStatus& status,
                                                         const TTextMetrics& metrics,
                                                         qreal maxNameWidth,
                                                         const QLocale& locale = QLocale());

enum class TThumbCacheWork { Load, Save };

// The status bar's text while the folders' thumbnail caches are read or
// written back: what happens and how far it is, the percentage held within
// 0..100 whatever the reader reports.
QString ThumbCacheProgressText(TThumbCacheWork work, int percentDone,
                               const QLocale& locale = QLocale());
