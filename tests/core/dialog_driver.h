#pragma once
// Drives modal dialogs from inside their own event loop: an action queued
// before exec() runs once the expected modal window is up.
#include <QString>
#include <QWidget>

#include <functional>

namespace dialogdriver {

// Runs `action` on the next modal widget other than `except` once it is
// shown. Gives up after a few seconds: fails the test and rejects whatever
// modal window is up, so a broken dialog cannot hang the suite.
void WhenModal(std::function<void(QWidget*)> action, QWidget* except = nullptr);

// Clicks the button of `dialog` whose text, without '&', is `text`; fails the
// test when there is none.
void ClickButton(QWidget* dialog, const QString& text);

// The texts of the dialog's push buttons, in their layout order, '&' kept.
QStringList ButtonTexts(QWidget* dialog);

}  // namespace dialogdriver
