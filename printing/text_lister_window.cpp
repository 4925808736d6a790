/*
 * Shows text files in panels inside a dialog and keeps their status bars, buttons and timer in
 * step with them. LoadFile adds a panel and makes its lister the current one, which Print and Copy
 * then act on; changing the tab moves that choice. While the window is visible, the timer lets
 * each panel take in new lines, if automatic scrolling was asked for. Hiding closes the readers
 * and showing opens the files again, so a hidden window holds no reader open.
 */
#include "printing/text_lister_window.h"

#include "core/language/common_texts.h"
#include "core/controls/position_saver.h"
#include "printing/list_container.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kPositionID = QStringLiteral("TextReport");
const QString kCaption = QStringLiteral("Report: ");

// A small printer: paper in, paper out, the body between.
QIcon PrintGlyph()
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(64, 64, 64));
  painter.setBrush(Qt::white);
  // With a pen one pixel wide, drawRect covers one pixel more than the given width and height, so
  // this sheet is 8 by 6 pixels.
  painter.drawRect(4, 1, 7, 5);
  painter.setBrush(QColor(160, 160, 160));
  painter.drawRect(1, 6, 13, 6);
  painter.setBrush(Qt::white);
  painter.drawRect(4, 10, 7, 5);
  painter.setPen(QColor(0, 160, 0));
  painter.drawPoint(12, 8);
  return QIcon(pixmap);
}

// Two sheets, one over the other.
QIcon CopyGlyph()
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(64, 64, 64));
  painter.setBrush(Qt::white);
  painter.drawRect(1, 1, 8, 10);
  painter.drawRect(6, 4, 8, 11);
  painter.setPen(QColor(0, 0, 160));
  for (int y = 7; y <= 12; y += 2)
    painter.drawLine(8, y, 12, y);
  return QIcon(pixmap);
}

QString FileNameOnly(const QString& fileName)
{
  return QFileInfo(fileName).fileName();
}

}  // namespace

QString CurrentLineText(int indexLine)
{
  return QStringLiteral("Current Line: ") +
         (indexLine <= 0 ? QStringLiteral("n/a") : FormatCount(indexLine));
}

QString TotalLinesText(int lines)
{
  return QStringLiteral("Total Lines: ") + FormatCount(lines);
}

// ---- TPnListText

TPnListText::TPnListText(QWidget* parent) : QWidget(parent)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  FListCntn = new TListContainer(this);
  FListCntn->SetBorderStyle(TBorderStyle::bsLowered);
  FListCntn->SetToolsOnEnter(false);
  FListCntn->ShowTools();

  FLister = new TListerTextFileEx(FListCntn);
  FLister->SetupAsLog();
  FLister->OnScroll = [this](TListControl*) { UpdateStatusBar(); };
  FLister->OnLineIdxUpdate = [this](TListControl*) { UpdateStatusBar(); };
  FListCntn->SetDiagram(FLister);

  FStatusBar = new QStatusBar(this);
  FStatusBar->setSizeGripEnabled(false);
  FStatusBar->setFixedHeight(21);
  for (QLabel*& panel : FPanels) {
    panel = new QLabel(FStatusBar);
    panel->setMinimumWidth(50);
    FStatusBar->addWidget(panel);
  }
  layout->addWidget(FListCntn, 1);
  layout->addWidget(FStatusBar);
  UpdateStatusBar();
}

// The lister is a child widget and outlives this body; its callbacks capture `this` and write to
// the labels, so they are cut before the children are destroyed.
TPnListText::~TPnListText()
{
  FLister->OnScroll = nullptr;
  FLister->OnLineIdxUpdate = nullptr;
}

// After a failure the error is shown and the name panel keeps its former text; the line counts are
// refreshed either way.
bool TPnListText::LoadFile(const QString& AFileName, bool UseExtIdx, bool AutoScroll)
{
  const bool ok = FLister->OpenFile(AFileName, UseExtIdx, AutoScroll);
  if (ok)
    FPanels[0]->setText(FileNameOnly(AFileName));
  else
    TListerTextFile::ShowOpenError(AFileName);
  UpdateStatusBar();
  return ok;
}

void TPnListText::UpdateScrollRange()
{
  FLister->UpdateLineIndex();
}

void TPnListText::UpdateStatusBar()
{
  FPanels[1]->setText(CurrentLineText(FLister->IndexLine()));
  FPanels[2]->setText(TotalLinesText(FLister->LineCount()));
  // Each panel as wide as its text and two digits more.
  const QFontMetrics metrics(FStatusBar->font());
  for (QLabel* panel : FPanels)
    panel->setFixedWidth(std::max(50, metrics.horizontalAdvance(panel->text() + QStringLiteral("00"))));
}

bool TPnListText::CompactListingHeight() const
{
  return FLister->CompactHeight;
}

void TPnListText::SetCompactListingHeight(bool on)
{
  FLister->CompactHeight = on;
  FLister->update();
}

bool TPnListText::ToolsOnEnter() const
{
  return FListCntn->ToolsOnEnter();
}

// Switching this off also shows the tools at once, since entering with the mouse no longer decides
// about them.
void TPnListText::SetToolsOnEnter(bool on)
{
  FListCntn->SetToolsOnEnter(on);
  if (!on)
    FListCntn->ShowTools();
}

// The panel widths are measured with the status bar's font and must be worked out again when it
// changes.
void TPnListText::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange)
    UpdateStatusBar();
}

// ---- TFmTextLister

TFmTextLister::TFmTextLister(QWidget* AOwner) : QDialog(AOwner)
{
  // Without a parent the window stands on its own in the task bar.
  setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(620, 450);
  setMinimumSize(400, 300);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FClient = new QWidget(this);
  auto* clientLayout = new QVBoxLayout(FClient);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FClient, 1);

  FPnBottom = new QWidget(this);
  FPnBottom->setFixedHeight(41);
  auto* bottom = new QHBoxLayout(FPnBottom);
  bottom->setContentsMargins(8, 8, 8, 8);

  FActClose = new QAction(slngDefCloseCap, this);
  FActClose->setToolTip(slngDefCloseHnt);
  FActPrint = new QAction(PrintGlyph(), slngDefPrintCap, this);
  FActPrint->setToolTip(slngDefPrintHnt);
  FActCopy = new QAction(CopyGlyph(), slngDefCopyCap, this);
  FActCopy->setToolTip(slngDefCopyHnt);

  // The action is the master: a click triggers it, and its `changed` signal carries the enabled
  // state to the button. Automatic default is off so that a focused Print or Copy button does not
  // take the Enter key from Close.
  const auto button = [this, bottom](QAction* action) {
    auto* btn = new QPushButton(action->icon(), action->text(), FPnBottom);
    btn->setToolTip(action->toolTip());
    btn->setFixedSize(90, 25);
    btn->setAutoDefault(false);
    connect(btn, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, btn, [btn, action] { btn->setEnabled(action->isEnabled()); });
    bottom->addWidget(btn);
    return btn;
  };
  FBtnPrint = button(FActPrint);
  FBtnCopy = button(FActCopy);
  bottom->addStretch(1);
  FBtnClose = button(FActClose);
  FBtnClose->setDefault(true);
  layout->addWidget(FPnBottom);

  connect(FActClose, &QAction::triggered, this, &QDialog::reject);
  connect(FActPrint, &QAction::triggered, this,
          [this] { RunNormal([](TListerTextFileEx* lister) { lister->CallPrint(); }); });
  connect(FActCopy, &QAction::triggered, this,
          [this] { RunNormal([](TListerTextFileEx* lister) { lister->DoCopyTxtClipbrd(); }); });

  FTimer = new QTimer(this);
  FTimer->setInterval(250);
  connect(FTimer, &QTimer::timeout, this, &TFmTextLister::TimerTick);

  // Comes after resize, which only sets the starting size. The same identifier is used for saving
  // in the destructor, so the two must stay equal.
  LoadFormPosition(this, kPositionID);
  // UpdateItems is virtual, but during construction this class's own version runs, even for a
  // derived window.
  UpdateItems();
}

TFmTextLister::~TFmTextLister()
{
  SaveFormPosition(this, kPositionID);
  FTimer->stop();
}

// The first file fills the client area directly; the second creates the tabs and moves the first
// panel into them. The new lister is returned even if its file did not open, and its panel stays,
// so a caller has to ask the lister whether a file is open.
TListerTextFileEx* TFmTextLister::LoadFile(const QString& AFileName, bool UseExtIdx, bool AutoScroll)
{
  FTimer->stop();
  QWidget* host = FClient;
  // A set FLister means that a panel exists already; CloseAll clears it, so the next file starts
  // without tabs again.
  if (FLister) {
    if (!FPageCtrl) {
      FPageCtrl = new QTabWidget(FClient);
      FPageCtrl->setFocusPolicy(Qt::NoFocus);
      FClient->layout()->addWidget(FPageCtrl);
      TPnListText* first = FListCntnrs.first();
      FClient->layout()->removeWidget(first);
      FPageCtrl->addTab(first, FileNameOnly(first->Lister()->FileName()));
      // Connected only after the first tab is in, because adding it already changes the current
      // index.
      connect(FPageCtrl, &QTabWidget::currentChanged, this, &TFmTextLister::CurrentChanged);
    }
    host = nullptr;
  }
  auto* panel = new TPnListText(host);
  FListCntnrs << panel;
  FLister = panel->Lister();
  if (FPageCtrl) {
    FPageCtrl->addTab(panel, FileNameOnly(AFileName));
    FPageCtrl->setCurrentWidget(panel);
  } else {
    FClient->layout()->addWidget(panel);
  }
  if (panel->LoadFile(AFileName, UseExtIdx, AutoScroll))
    setWindowTitle(kCaption + AFileName);
  // One flag serves the whole window, so the latest file loaded decides whether the timer runs for
  // all panels.
  FAutoScrollTimer = AutoScroll && UseExtIdx;
  UpdateTimer();
  UpdateItems();
  return FLister;
}

void TFmTextLister::CurrentChanged(int index)
{
  // The index is -1 when the tab widget has no current page.
  if (!FPageCtrl || index < 0)
    return;
  if (auto* panel = qobject_cast<TPnListText*>(FPageCtrl->widget(index)))
    FLister = panel->Lister();
  UpdateItems();
}

int TFmTextLister::ShowModal()
{
  if (isVisible())
    hide();
  setWindowModality(Qt::ApplicationModal);
  // A window that frees itself on close is gone when exec returns.
  const QPointer<TFmTextLister> guard(this);
  const int result = exec();
  if (guard)
    setWindowModality(Qt::NonModal);
  return result;
}

void TFmTextLister::Show()
{
  show();
  raise();
  activateWindow();
}

// The order matters: files are closed while their listers exist, and panels are deleted before the
// tab widget, which would otherwise delete them as its children and leave dangling pointers in the
// list. FPageCtrl is a QPointer and becomes null by itself.
void TFmTextLister::CloseAll()
{
  FTimer->stop();
  FLister = nullptr;
  // Removing tabs would otherwise make a dying panel current.
  if (FPageCtrl)
    disconnect(FPageCtrl, nullptr, this, nullptr);
  for (TPnListText* panel : FListCntnrs)
    panel->Lister()->CloseFile();
  qDeleteAll(FListCntnrs);
  FListCntnrs.clear();
  delete FPageCtrl.data();
  UpdateItems();
}

void TFmTextLister::UpdateItems()
{
  const bool lines = FLister && FLister->IsFileOpen() && FLister->LineCount() > 0;
  FActPrint->setEnabled(lines);
  FActCopy->setEnabled(lines);
}

void TFmTextLister::SetAutoScrollTimer(bool on)
{
  FAutoScrollTimer = on;
  UpdateTimer();
}

// One open file among the panels is enough to keep the timer running; start() on a running timer
// begins its interval afresh.
void TFmTextLister::UpdateTimer()
{
  bool open = false;
  for (TPnListText* panel : FListCntnrs)
    open = open || panel->Lister()->IsFileOpen();
  if (FAutoScrollTimer && open)
    FTimer->start();
  else
    FTimer->stop();
}

void TFmTextLister::TimerTick()
{
  if (!isVisible())
    return;
  // Stopped during the update, so that the next 250 ms are counted from the end of the work and no
  // tick comes in between.
  FTimer->stop();
  for (TPnListText* panel : FListCntnrs)
    panel->UpdateScrollRange();
  UpdateItems();
  UpdateTimer();
}

void TFmTextLister::RunNormal(const std::function<void(TListerTextFileEx*)>& output)
{
  if (!FLister)
    return;
  const bool onTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  if (onTop) {
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // Qt hides a window when its flags change, so each change has to be followed by show().
    show();
  }
  output(FLister);
  if (onTop) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
  }
}

// Counterpart of hideEvent: panels that have a file name reopen their file, and the others only
// refresh their status bar. The timer is decided after that, since it depends on files being open.
void TFmTextLister::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  for (TPnListText* panel : FListCntnrs) {
    if (!panel->Lister()->FileName().isEmpty())
      panel->Lister()->ReOpenFile();
    panel->UpdateStatusBar();
  }
  UpdateItems();
  UpdateTimer();
  if (FLister)
    FLister->parentWidget()->setFocus();
}

void TFmTextLister::hideEvent(QHideEvent* event)
{
  QDialog::hideEvent(event);
  FTimer->stop();
  // Closing the reader keeps its file name, which reopening relies on. A temporary index is
  // removed with it and has to be built again at the next show.
  for (TPnListText* panel : FListCntnrs)
    panel->Lister()->TextReader().CloseFile();
  // Called last, when the timer is stopped and the readers have let go of their files.
  if (OnHide)
    OnHide();
}
