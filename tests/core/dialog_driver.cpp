/*
 * Lets tests work a modal dialog although their own code waits until it closes. WhenModal queues a
 * poll that runs inside the dialog's event loop and hands the modal window to the action, which
 * can use the button helpers on it. On failure a dialog at hand is rejected, so the test does not
 * hang.
 */
#include "tests/core/dialog_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace dialogdriver {

namespace {

constexpr int kPollMs = 5;
constexpr int kGiveUpMs = 30000;

void Poll(std::shared_ptr<std::function<void(QWidget*)>> action, QPointer<QWidget> except,
          int waited)
{
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != except.data() && modal->isVisible()) {
    (*action)(modal);
    return;
  }
  if (waited >= kGiveUpMs) {
    ADD_FAILURE() << "no modal window appeared";
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    return;
  }
  // waited adds up the nominal delays rather than measured time, so the limit is reached after
  // 6000 polls of 5 ms.
  QTimer::singleShot(kPollMs, [=] { Poll(action, except, waited + kPollMs); });
}

}  // namespace

void WhenModal(std::function<void(QWidget*)> action, QWidget* except)
{
  auto shared = std::make_shared<std::function<void(QWidget*)>>(std::move(action));
  QPointer<QWidget> guard(except);
  QTimer::singleShot(0, [=] { Poll(shared, guard, 0); });
}

QStringList ButtonTexts(QWidget* dialog)
{
  QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
  // Sorted by position within the window, so the texts come out from left to right.
  std::stable_sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
    return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
  });
  QStringList texts;
  for (QPushButton* button : buttons)
    if (!button->isHidden())
      texts << button->text();
  return texts;
}

void ClickButton(QWidget* dialog, const QString& text)
{
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->text().remove('&') == text && !button->isHidden()) {
      button->click();
      return;
    }
  }
  ADD_FAILURE() << "no button " << text.toStdString() << " among "
                << ButtonTexts(dialog).join(", ").toStdString();
  if (auto* box = qobject_cast<QDialog*>(dialog))
    box->reject();
}

}  // namespace dialogdriver
