/*
 * Builds message boxes from a request, runs them and turns the clicked button into a modal result.
 * ShowMessageDlg and ShowMessageDlgEx only fill in a request for the current message sink; the
 * sink defined here shows it through ExecuteMessageDialog. CreateMessageDialog stores each
 * button's result as a property on the button, and ModalResultOfDialogButton reads it back after
 * the click, so no lookup by standard button is needed.
 */
#include "core/controls/message_dlg.h"

#include "core/language/common_texts.h"
#include "core/controls/form_f1help.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr const char* kResultProperty = "picrovaModalResult";

// Ties a button flag to its Qt button and its text. The text is held by pointer and read when a
// box is built, so a string changed in the meantime shows in the next box.
struct TButtonSpec {
  TMsgDlgBtn button;
  QMessageBox::StandardButton standard;  // NoButton: a button of our own
  QString* translated;                   // nullptr: keeps the platform's text
};

// In the order of the button set, which is the order they are added in.
const TButtonSpec kButtons[] = {
    {mbYes, QMessageBox::Yes, &slngDefYes},
    {mbNo, QMessageBox::No, &slngDefNo},
    {mbOK, QMessageBox::Ok, &slngDefOkCap},
    {mbCancel, QMessageBox::Cancel, &slngDefCancelCap},
    {mbAbort, QMessageBox::Abort, &slngDefAbort},
    {mbRetry, QMessageBox::Retry, &slngDefRetry},
    {mbIgnore, QMessageBox::Ignore, &slngDefIgnore},
    {mbAll, QMessageBox::NoButton, &slngDefAll},
    {mbNoToAll, QMessageBox::NoToAll, &slngDefNoToAll},
    {mbYesToAll, QMessageBox::YesToAll, &slngDefYesToAll},
    {mbHelp, QMessageBox::Help, nullptr},
    {mbClose, QMessageBox::Close, nullptr},
};

// FollowLanguage is decided anew for each box, from whether language support is on at that moment.
bool UsesTranslatedTexts(TMessageDlgMode mode)
{
  switch (mode) {
    case TMessageDlgMode::Translated: return true;
    case TMessageDlgMode::Platform: return false;
    case TMessageDlgMode::FollowLanguage: return LanguageSupportEnabled();
  }
  return false;
}

QString PlatformCaption(TMsgDlgType type)
{
  switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    case mtCustom: break;
  }
  return QGuiApplication::applicationDisplayName();
}

QString TranslatedCaption(const TMessageRequest& request)
{
  switch (request.dlgType) {
    case mtWarning: return slngDefWarning;
    case mtError: return slngDefError;
    case mtInformation: return slngDefInformation;
    case mtConfirmation: return slngDefConfirmation;
    case mtCustom: break;
  }
  // A custom message has no translated caption: Translated mode leaves the title empty, while
  // FollowLanguage falls back to the application's display name.
  return request.mode == TMessageDlgMode::Translated ? QString()
                                                     : PlatformCaption(mtCustom);
}

QMessageBox::Icon IconOf(TMsgDlgType type)
{
  switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
  }
  return QMessageBox::NoIcon;
}

class TDialogSink : public TMessageSink {
 public:
  int ShowMessage(const TMessageRequest& request) override
  {
    return ExecuteMessageDialog(request);
  }
  void Beep() override { QApplication::beep(); }
};

}  // namespace

std::unique_ptr<QMessageBox> CreateMessageDialog(const TMessageRequest& request)
{
  const bool translated = UsesTranslatedTexts(request.mode);
  auto box = std::make_unique<QMessageBox>();
  box->setIcon(IconOf(request.dlgType));
  box->setText(request.msg);
  box->setWindowTitle(translated ? TranslatedCaption(request) : PlatformCaption(request.dlgType));

  QPushButton* defaultButton = nullptr;
  QPushButton* enterButton = nullptr;
  const int enterResult = EnterButtonResult(request.buttons);
  for (const TButtonSpec& spec : kButtons) {
    if (!request.buttons.testFlag(spec.button))
      continue;
    QPushButton* button = nullptr;
    // Qt has no standard button for "All", so it is added by text with a role of its own.
    if (spec.standard == QMessageBox::NoButton)
      button = box->addButton(translated ? *spec.translated : QStringLiteral("&All"),
                              QMessageBox::AcceptRole);
    else
      button = box->addButton(spec.standard);
    // Replaces the text Qt gave the standard button. Help and Close have no translated text and
    // keep Qt's.
    if (translated && spec.translated)
      button->setText(*spec.translated);
    const int result = ModalResultOfButton(spec.button);
    button->setProperty(kResultProperty, result);
    if (spec.button == mbHelp) {
      // Copied out because the click comes after this function has returned, when the request may
      // be gone.
      const int helpCtx = request.helpCtx;
      QObject::connect(button, &QPushButton::clicked, [helpCtx] { ShowHelpContext(helpCtx); });
    }
    // Buttons with the result mrNone are left out here and below, so none of them becomes the
    // default.
    if (result != mrNone && result == enterResult)
      enterButton = button;
    if (request.defaultResult != mrNone && result == request.defaultResult)
      defaultButton = button;
  }
  // The requested default wins over the Enter button. For Yes and No with defaultResult mrNo, No
  // is the default; with mrNone, or a result no shown button has, the choice falls to the button
  // matching enterResult, if there is one.
  if (!defaultButton)
    defaultButton = enterButton;
  if (defaultButton)
    box->setDefaultButton(defaultButton);
  return box;
}

int ModalResultOfDialogButton(const QObject* button)
{
  // No button means the box was closed without a click, which counts as Cancel even when the box
  // has no Cancel button. A button without the property gives the same result.
  if (!button)
    return mrCancel;
  const QVariant result = button->property(kResultProperty);
  return result.isValid() ? result.toInt() : mrCancel;
}

// The prepare callback runs once, before the box is first shown; its changes last through the
// rounds that Help causes, because the same box is run again.
int ExecuteMessageDialog(const TMessageRequest& request,
                         const std::function<void(QMessageBox&)>& prepare)
{
  std::unique_ptr<QMessageBox> box = CreateMessageDialog(request);
  if (prepare)
    prepare(*box);
  // Tracked here rather than read from clickedButton(), which keeps the last
  // click when the box is rejected from outside.
  QAbstractButton* clicked = nullptr;
  QObject::connect(box.get(), &QMessageBox::buttonClicked,
                   [&clicked](QAbstractButton* button) { clicked = button; });
  for (;;) {
    // Cleared for each round: after a click on Help, closing the box without a button must give
    // mrCancel and not find the old Help click, which would open the box again.
    clicked = nullptr;
    box->exec();
    // The box closes on every button; Help has already opened its topic and
    // is no answer, so the question is asked again.
    if (clicked && box->buttonRole(clicked) == QMessageBox::HelpRole)
      continue;
    return ModalResultOfDialogButton(clicked);
  }
}

TMessageSink& DialogMessageSink()
{
  // Created on the first call and kept until the program ends, so the returned reference stays
  // valid for callers that store it.
  static TDialogSink sink;
  return sink;
}

int ShowMessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx)
{
  // mrNone requests no particular default, which leaves the choice to the Enter button.
  return CurrentMessageSink().ShowMessage(
      {msg, dlgType, buttons, helpCtx, TMessageDlgMode::FollowLanguage, mrNone});
}

int ShowMessageDlgEx(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                     int helpCtx, int defaultResult)
{
  // Unlike ShowMessageDlg, uses the translated texts even when language support is off, and lets
  // the caller choose the default button by its result.
  return CurrentMessageSink().ShowMessage(
      {msg, dlgType, buttons, helpCtx, TMessageDlgMode::Translated, defaultResult});
}
