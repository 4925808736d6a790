/*
 * Keeps the pointer to the installed message sink and falls back to the dialog sink while it is
 * null. It also maps buttons to modal results, which the recording sink uses to answer as the
 * Enter key would once its queued answers run out.
 */
#include "core/message_sink.h"

#include "core/controls/message_dlg.h"

#include <atomic>

namespace {

std::atomic<TMessageSink*> gInstalled{nullptr};

}  // namespace

int ModalResultOfButton(TMsgDlgBtn button)
{
  switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbClose: return mrClose;
    case mbHelp: return mrNone;
  }
  // Reached only by a value that is no single listed button, such as two flags combined.
  return mrNone;
}

int EnterButtonResult(TMsgDlgButtons buttons)
{
  if (buttons.testFlag(mbOK))
    return mrOk;
  if (buttons.testFlag(mbYes))
    return mrYes;
  if (buttons.testFlag(mbRetry))
    return mrRetry;
  return mrNone;
}

TMessageSink& CurrentMessageSink()
{
  TMessageSink* sink = gInstalled.load();
  return sink ? *sink : DialogMessageSink();
}

TMessageSink* SetMessageSink(TMessageSink* sink)
{
  // Swapping in one atomic step means that no other installation can slip in between reading the
  // old sink and storing the new one.
  return gInstalled.exchange(sink);
}

void DefaultBeep()
{
  CurrentMessageSink().Beep();
}

int TRecordingMessageSink::ShowMessage(const TMessageRequest& request)
{
  FMessages.push_back(request);
  if (!FAnswers.empty()) {
    // A queued answer is returned as it is, without checking that the request offers such a
    // button.
    const int result = FAnswers.front();
    FAnswers.pop_front();
    return result;
  }
  return EnterButtonResult(request.buttons);
}

void TRecordingMessageSink::Clear()
{
  FMessages.clear();
  FAnswers.clear();
  FBeeps = 0;
}
