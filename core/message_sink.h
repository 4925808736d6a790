#pragma once
// The one seam through which the program shows a message or asks a question,
// and sounds the default beep. The program plugs in the real message dialog;
// tests install a TRecordingMessageSink and script the answers.
#include <QFlags>
#include <QString>

#include <deque>
#include <vector>

// Dialog types, in the platform's order from 0.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Message buttons; a dialog takes a set of them.
enum TMsgDlgBtn {
  mbYes = 0x0001,
  mbNo = 0x0002,
  mbOK = 0x0004,
  mbCancel = 0x0008,
  mbAbort = 0x0010,
  mbRetry = 0x0020,
  mbIgnore = 0x0040,
  mbAll = 0x0080,
  mbNoToAll = 0x0100,
  mbYesToAll = 0x0200,
  mbHelp = 0x0400,
  mbClose = 0x0800,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// Modal results, with the platform's numbers.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrClose = 8;
constexpr int mrAll = 12;
constexpr int mrNoToAll = 13;
constexpr int mrYesToAll = 14;

// The modal result a button gives (mrNone for Help, which does not close).
int ModalResultOfButton(TMsgDlgBtn button);

// The button that Enter presses: OK when present, else Yes, else Retry; its
// result, or mrNone when the set has none of the three.
int EnterButtonResult(TMsgDlgButtons buttons);

// How the dialog chooses its caption and button texts.
enum class TMessageDlgMode {
  FollowLanguage,  // translated when the language support is on
  Translated,      // always the translated texts (ShowMessageDlgEx)
  Platform,        // always the platform's own texts
};

struct TMessageRequest {
  QString msg;
  TMsgDlgType dlgType = mtInformation;
  TMsgDlgButtons buttons = mbOK;
  int helpCtx = 0;
  TMessageDlgMode mode = TMessageDlgMode::FollowLanguage;
  int defaultResult = mrNone;  // mrNone: the dialog's own choice of default button
};

class TMessageSink {
 public:
  virtual ~TMessageSink() = default;
  // Shows the message modally and returns the modal result.
  virtual int ShowMessage(const TMessageRequest& request) = 0;
  virtual void Beep() = 0;
};

// The sink in use: the one installed, else the program's default (the real
// message dialog and the desktop's beep).
TMessageSink& CurrentMessageSink();
// Installs a sink (not owned; nullptr brings back the default) and returns
// the one it replaces (nullptr when that was the default).
TMessageSink* SetMessageSink(TMessageSink* sink);

// Installs a sink for the lifetime of the guard.
class TScopedMessageSink {
 public:
  explicit TScopedMessageSink(TMessageSink* sink) : FPrevious(SetMessageSink(sink)) {}
  ~TScopedMessageSink() { SetMessageSink(FPrevious); }
  TScopedMessageSink(const TScopedMessageSink&) = delete;
  TScopedMessageSink& operator=(const TScopedMessageSink&) = delete;

 private:
  TMessageSink* FPrevious;
};

// Sounds the default beep through the current sink.
void DefaultBeep();

// For tests: records every message and beep; answers with the queued results
// in order, then with the result of the Enter button.
class TRecordingMessageSink : public TMessageSink {
 public:
  int ShowMessage(const TMessageRequest& request) override;
  void Beep() override { ++FBeeps; }

  void QueueAnswer(int result) { FAnswers.push_back(result); }

  [[nodiscard]] const std::vector<TMessageRequest>& Messages() const { return FMessages; }
  [[nodiscard]] int Beeps() const { return FBeeps; }
  void Clear();

 private:
  std::vector<TMessageRequest> FMessages;
  std::deque<int> FAnswers;
  int FBeeps = 0;
};
