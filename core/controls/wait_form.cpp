/*
 * Keeps the windows alive while a long operation runs on the main thread. The caller shows a
 * TfmWait without a modal loop, reports progress and pumps events between its steps, through
 * TimeOut for instance; clicks and key presses reach the window only then. The button, Esc and the
 * close box all lead to AskAbort, which merely sets FCancelled after a yes, so the caller has to
 * poll Cancelled and stop by itself. Close hides the window without a question, and Release frees
 * it later, held back by event() while the question is open.
 */
#include "core/controls/wait_form.h"

#include "core/language/common_texts.h"
#include "core/controls/message_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// ---- waits

void WaitMilliseconds(int ms, bool processMessages)
{
  WaitMilliseconds(ms, processMessages, TWaitServices{});
}

void WaitMilliseconds(int ms, bool processMessages, const TWaitServices& services)
{
  // A step of 0 or less must not reach msleep, where the unsigned cast would turn a negative value
  // into an enormous wait.
  const auto sleep = [&](int step) {
    if (services.sleep)
      services.sleep(step);
    else if (step <= 0)
      QThread::yieldCurrentThread();
    else
      QThread::msleep(static_cast<unsigned long>(step));
  };
  if (!processMessages) {
    sleep(ms);
    return;
  }
  // Without the clamp, -1 would become 4294967295 ms, a wait of about 49 days.
  const TBdTimer timer(static_cast<std::uint32_t>(std::max(ms, 0)), services.clock);
  while (!timer.TimeOut()) {
    if (services.processMessages)
      services.processMessages();
    else
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The first rounds only yield; the steps then grow with the time waited,
    // so a short wait ends close to its time and a long one stays cheap.
    const std::uint32_t elapsed = timer.GetTimeDif();
    // After 40 ms the step is 10 ms, after 200 ms it is 50; below 4 ms the division gives 0, which
    // yields.
    sleep(elapsed >= 400 ? 100 : static_cast<int>(elapsed / 4));
  }
}

bool TimeOutWithMessages(const TBdTimer& timer)
{
  if (timer.TimeOut())
    return true;
  // One pass over what is pending, without waiting for new events, so the caller's work goes on
  // between calls.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return false;
}

// ---- TBusyAnimation

TBusyAnimation::TBusyAnimation(QWidget* parent) : QWidget(parent)
{
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TBusyAnimation::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  // Show events can come twice without a hide between them; a second startTimer would lose the
  // first id and leave that timer running.
  if (!FTimerId)
    FTimerId = startTimer(60);
}

void TBusyAnimation::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  if (FTimerId)
    killTimer(FTimerId);
  FTimerId = 0;
}

void TBusyAnimation::timerEvent(QTimerEvent*)
{
  // Phases run from 0 to 39, so a flight takes about 2.4 s and the last phase gives exactly t = 1
  // in paintEvent.
  FPhase = (FPhase + 1) % 40;
  update();
}

void TBusyAnimation::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto folder = [&](qreal x) {
    p.setPen(QPen(QColor(130, 90, 10), 1));
    p.setBrush(QColor(230, 190, 80));
    p.drawRoundedRect(QRectF(x, 14, 40, 26), 2, 2);
    p.setBrush(QColor(250, 215, 110));
    p.drawRoundedRect(QRectF(x, 20, 40, 20), 2, 2);
  };
  const qreal left = 12;
  // 52 is the folder's width of 40 plus the same margin of 12 as on the left.
  const qreal right = width() - 52;
  folder(left);
  folder(right);
  // The page flies on an arc from the left folder to the right one.
  const qreal t = FPhase / 39.0;
  const qreal x = left + 10 + t * (right - left);
  // 4t(1 - t) is 0 at both ends and 1 halfway, so y starts and ends at 22 and rises to about 4 in
  // the middle.
  const qreal y = 22 - 18 * 4 * t * (1 - t);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(x, y, 18, 22));
  p.setPen(QColor(140, 140, 140));
  for (int i = 0; i < 4; ++i)
    p.drawLine(QPointF(x + 3, y + 5 + 4 * i), QPointF(x + 15, y + 5 + 4 * i));
}

// ---- TfmWait

TfmWait::TfmWait(QWidget* owner) : QDialog(owner)
{
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  FAnimate = new TBusyAnimation(this);
  // Plain-text labels show "&" as it is; long texts are clipped rather than
  // widening the window.
  const auto label = [this] {
    auto* l = new QLabel(this);
    l->setTextFormat(Qt::PlainText);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
  };
  FLbHeader = label();
  FLbStatus = label();
  FLbTimeLeft = label();
  FPbProgress = new QProgressBar(this);
  FPbProgress->setRange(0, 100);
  FPbProgress->setTextVisible(false);
  FBtnCancel = new QPushButton(slngDefCancelCap, this);
  FBtnCancel->setDefault(true);
  connect(FBtnCancel, &QPushButton::clicked, this, &TfmWait::reject);

  auto* layout = new QGridLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(FAnimate, 0, 0, 1, 2);
  layout->addWidget(FLbHeader, 1, 0, 1, 2);
  layout->addWidget(FLbStatus, 2, 0, 1, 2);
  layout->addWidget(FPbProgress, 3, 0);
  layout->addWidget(FBtnCancel, 3, 1);
  layout->addWidget(FLbTimeLeft, 4, 0, 1, 2);
  layout->setColumnMinimumWidth(0, 300);
  layout->setRowMinimumHeight(3, FBtnCancel->sizeHint().height());
}

TfmWait::~TfmWait()
{
  // Hiding here, while the object is still a TfmWait, lets its own hideEvent hand the activation
  // back; from the base destructor that override would no longer be reached.
  FDestroying = true;
  Close();
}

void TfmWait::Show(const QString& caption, const QString& header)
{
  // The window can be shown again after Close, which left this flag set; a stale flag would let
  // the close box shut the window unasked.
  FUserClose = false;
  setWindowTitle(caption);
  SetHeader(header);
  FCancelled = false;
  // This also makes the bar visible, so it is hidden again below until the operation reports real
  // progress.
  ProgressStatus(0, QString(), QString());
  FPbProgress->setVisible(false);
  FBtnCancel->setText(slngDefCancelCap);
  FBtnCancel->setEnabled(true);
  // Read before show(), after which this window may be the active one itself. hideEvent activates
  // the remembered window again.
  FActiveWindow = QApplication::activeWindow();
  // Qt applies a change of modality only when the window is shown, so this has to precede show().
  setWindowModality(Qt::ApplicationModal);
  // Centred on the owner, else on the screen of the active window.
  adjustSize();
  QWidget* anchor = parentWidget() ? parentWidget()->window() : FActiveWindow.data();
  QRect area;
  if (anchor && anchor->isVisible())
    area = anchor->frameGeometry();
  else if (QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  if (area.isValid()) {
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
  }
  show();
  FBtnCancel->setFocus();
}

void TfmWait::SetHeader(const QString& header)
{
  FLbHeader->setText(header);
}

void TfmWait::ProgressStatus(int progress, const QString& status, const QString& timeLeft)
{
  // A negative value hides the bar and leaves its position alone; 130 is shown as 100.
  if (progress >= 0)
    FPbProgress->setValue(std::min(progress, 100));
  FPbProgress->setVisible(progress >= 0);
  FLbStatus->setText(status);
  FLbTimeLeft->setText(timeLeft);
}

void TfmWait::SetTime(std::uint32_t initMS)
{
  FTimer.SetTime(initMS);
}

bool TfmWait::TimeOut(bool)
{
  return TimeOutWithMessages(FTimer);
}

void TfmWait::DisableCancel()
{
  FBtnCancel->setEnabled(false);
}

void TfmWait::Close()
{
  // Stays set until the next Show, so a close event arriving after this is accepted without
  // asking.
  FUserClose = true;
  if (isVisible())
    hide();
}

void TfmWait::Release()
{
  deleteLater();
}

void TfmWait::reject()
{
  // QDialog::reject is deliberately not called: it would hide the window while the operation is
  // still running.
  AskAbort();
}

void TfmWait::AskAbort()
{
  // The question runs an event loop of its own, in which another close or Esc can arrive here; the
  // flag prevents a second question on top of the first.
  if (FCancelled || FInDialog)
    return;
  FInDialog = true;
  const int answer = ShowMessageDlg(slngDefConfirmCancel, mtConfirmation, mbYes | mbNo, 0);
  FInDialog = false;
  if (answer == mrYes)
    FCancelled = true;
  if (FReleasePending) {
    // Qt's books still hold the release it delivered to us and can hold back
    // a second deleteLater(), so the window frees itself from a queued call.
    FReleasePending = false;
    // With this window as context the call is dropped if the window is destroyed earlier, for
    // example along with its owner.
    QTimer::singleShot(0, this, [this] { delete this; });
  }
}

bool TfmWait::event(QEvent* event)
{
  // Freed while the abort question runs its loop inside our own handler:
  // the question is closed (it answers Cancel, so nothing is cancelled) and
  // the release is posted again once it has returned.
  if (event->type() == QEvent::DeferredDelete && FInDialog) {
    FReleasePending = true;
    // The active modal widget can be this window, being application modal itself, hence the
    // comparison.
    if (auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        question && question != this)
      question->reject();
    // Swallowing the event keeps the object alive for AskAbort, which is still on the stack and
    // goes on to use its members.
    return true;
  }
  return QDialog::event(event);
}

void TfmWait::closeEvent(QCloseEvent* event)
{
  if (FDestroying || FUserClose) {
    event->accept();
    return;
  }
  event->ignore();
  AskAbort();
}

void TfmWait::hideEvent(QHideEvent* event)
{
  QDialog::hideEvent(event);
  // Activation is handed back only while the program is in front, so that a finished operation
  // does not push it over another application.
  if (FActiveWindow && FActiveWindow->isVisible() &&
      QGuiApplication::applicationState() == Qt::ApplicationActive)
    FActiveWindow->activateWindow();
}
