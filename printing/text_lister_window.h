#pragma once
// The "Report: ..." window: one panel per listing (a list container around
// the lister and a status bar of file name, current line and total lines),
// tabs from the second file on, a 250 ms timer that takes in the lines a
// writer appends, and Close, Print and Copy.
#include "printing/lister_text.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QStatusBar;
class QTimer;
class TListContainer;

// "Current Line: " with the index line ("n/a" when there is none).
QString CurrentLineText(int indexLine);
QString TotalLinesText(int lines);

class TPnListText : public QWidget {
  Q_OBJECT
public:
  explicit TPnListText(QWidget* parent = nullptr);
  ~TPnListText() override;

  bool LoadFile(const QString& AFileName, bool UseExtIdx, bool AutoScroll);
  void UpdateScrollRange();
  void UpdateStatusBar();

  TListerTextFileEx* Lister() const { return FLister; }
  TListContainer* ListCntn() const { return FListCntn; }
  QStatusBar* StatusBar() const { return FStatusBar; }
  QLabel* StatusPanel(int index) const { return FPanels[index]; }
  bool CompactListingHeight() const;
  void SetCompactListingHeight(bool on);
  bool ToolsOnEnter() const;
  void SetToolsOnEnter(bool on);

protected:
  void changeEvent(QEvent* event) override;

private:
  TListerTextFileEx* FLister;
  TListContainer* FListCntn;
  QStatusBar* FStatusBar;
  QLabel* FPanels[3];
};

class TFmTextLister : public QDialog {
  Q_OBJECT
public:
  explicit TFmTextLister(QWidget* AOwner = nullptr);
  ~TFmTextLister() override;

  TListerTextFileEx* LoadFile(const QString& AFileName, bool UseExtIdx, bool AutoScroll);
  // Modal; a visible window is hidden first, since its modality can only
  // change while it is hidden.
  int ShowModal();
  void Show();
  void CloseAll();
  virtual void UpdateItems();

  TListerTextFileEx* Lister() const { return FLister; }
  const QList<TPnListText*>& Panels() const { return FListCntnrs; }
  QTabWidget* PageCtrl() const { return FPageCtrl; }
  QTimer* Timer() const { return FTimer; }
  QAction* ActPrint() const { return FActPrint; }
  QAction* ActCopy() const { return FActCopy; }
  QAction* ActClose() const { return FActClose; }
  QPushButton* BtnPrint() const { return FBtnPrint; }
  QPushButton* BtnCopy() const { return FBtnCopy; }
  QPushButton* BtnClose() const { return FBtnClose; }
  bool AutoScrollTimer() const { return FAutoScrollTimer; }
  void SetAutoScrollTimer(bool on);

  std::function<void()> OnHide;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void TimerTick();
  void CurrentChanged(int index);
  // Runs an output with the stay-on-top flag cleared and then restored.
  void RunNormal(const std::function<void(TListerTextFileEx*)>& output);
  void UpdateTimer();

  QWidget* FPnBottom;
  QWidget* FClient;
  QPointer<QTabWidget> FPageCtrl;
  QAction* FActPrint;
  QAction* FActClose;
  QAction* FActCopy;
  QPushButton* FBtnClose;
  QPushButton* FBtnPrint;
  QPushButton* FBtnCopy;
  QList<TPnListText*> FListCntnrs;
  TListerTextFileEx* FLister = nullptr;
  QTimer* FTimer;
  bool FAutoScrollTimer = false;
};
