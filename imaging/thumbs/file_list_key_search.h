#pragma once
// TFileListKeySearch: the type-ahead search of the grid and the file list
// view. Keys typed within a second of each other form one sequence; 500 ms
// after the last key the entry after the last selected one whose name
// begins with it is selected (wrapping round to the start).
#include "core/text/bd_timer.h"
#include "imaging/thumbs/bmp_file_list.h"

#include <QChar>
#include <QString>

#include <functional>
#include <memory>

class QTimer;

class TFileListKeySearch {
public:
  // The list stays the caller's; the clock (default: the program's) is
  // read by the key timer.
  explicit TFileListKeySearch(TBmpFileList& AList, const TTickClock* Clock = nullptr);
  ~TFileListKeySearch();
  TFileListKeySearch(const TFileListKeySearch&) = delete;
  TFileListKeySearch& operator=(const TFileListKeySearch&) = delete;

  void KeyPress(QChar AKey);
  // One tick of the 100 ms timer; the timer calls it, tests may too.
  void Tick();

  // Called when a search selected an entry (SelectedIndex).
  void SetOnIndexChange(std::function<void()> value) { FOnIndexChange = std::move(value); }
  [[nodiscard]] int SelectedIndex() const { return FSelectedIndex; }
  [[nodiscard]] const QString& KeySequence() const { return FKeySequence; }
  [[nodiscard]] bool TimerActive() const;

private:
  void Search();

  TBmpFileList& FFileList;
  std::unique_ptr<QTimer> FTimer;
  TBdTimer FKeyTimer;
  QString FKeySequence;
  std::function<void()> FOnIndexChange;
  int FSelectedIndex = -1;
};
