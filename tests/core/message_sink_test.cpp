/*
 * Checks the result numbers of dialog buttons, the choice of the Enter button, and the routing of
 * messages and beeps to the current sink. A TScopedMessageSink makes a recorder current until its
 * scope ends. Meanwhile the recorder stands in for the user: it gives queued answers first and
 * logs each request.
 */
#include "core/message_sink.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace {

struct ButtonCase {
  const char* name;
  TMsgDlgBtn button;
  int result;
};
PICROVA_PRINT_ROW_BY_NAME(ButtonCase)

class MessageSinkButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(MessageSinkButtons, ResultHasThePlatformNumber)
{
  EXPECT_EQ(ModalResultOfButton(GetParam().button), GetParam().result);
}

// PrintToStringParamName builds the test suffix from the printed row, so that text must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    All, MessageSinkButtons,
    ::testing::Values(ButtonCase{"OK", mbOK, 1}, ButtonCase{"Cancel", mbCancel, 2},
                      ButtonCase{"Abort", mbAbort, 3}, ButtonCase{"Retry", mbRetry, 4},
                      ButtonCase{"Ignore", mbIgnore, 5}, ButtonCase{"Yes", mbYes, 6},
                      ButtonCase{"No", mbNo, 7}, ButtonCase{"All", mbAll, 12},
                      ButtonCase{"NoToAll", mbNoToAll, 13},
                      ButtonCase{"YesToAll", mbYesToAll, 14}, ButtonCase{"Help", mbHelp, 0}),
    ::testing::PrintToStringParamName());

TEST(MessageSink, EnterPressesOkThenYesThenRetry)
{
  EXPECT_EQ(EnterButtonResult(mbOK | mbCancel | mbYes), mrOk);
  EXPECT_EQ(EnterButtonResult(mbYes | mbNo | mbRetry), mrYes);
  EXPECT_EQ(EnterButtonResult(mbAbort | mbRetry | mbIgnore), mrRetry);
  // With none of OK, Yes or Retry in the set, Enter has no result; Cancel is not a fallback.
  EXPECT_EQ(EnterButtonResult(mbNo | mbCancel), mrNone);
}

TEST(MessageSink, RecorderAnswersInOrderThenWithTheEnterButton)
{
  TRecordingMessageSink recorder;
  TScopedMessageSink guard(&recorder);
  recorder.QueueAnswer(mrNo);
  TMessageRequest question{"Delete?", mtConfirmation, mbYes | mbNo};
  EXPECT_EQ(CurrentMessageSink().ShowMessage(question), mrNo);
  // The one queued answer is used up, so the Enter button of Yes and No decides: mrYes.
  EXPECT_EQ(CurrentMessageSink().ShowMessage(question), mrYes);
  DefaultBeep();
  ASSERT_EQ(recorder.Messages().size(), 2u);
  EXPECT_EQ(recorder.Messages()[0].msg, "Delete?");
  EXPECT_EQ(recorder.Messages()[0].dlgType, mtConfirmation);
  EXPECT_EQ(recorder.Beeps(), 1);
}

TEST(MessageSink, GuardsNestAndRestoreTheDefault)
{
  TMessageSink* defaultSink = &CurrentMessageSink();
  TRecordingMessageSink outer;
  TRecordingMessageSink inner;
  {
    TScopedMessageSink outerGuard(&outer);
    {
      TScopedMessageSink innerGuard(&inner);
      DefaultBeep();
    }
    // The inner guard has ended, so these two beeps reach outer while inner stays at 1.
    DefaultBeep();
    DefaultBeep();
  }
  EXPECT_EQ(inner.Beeps(), 1);
  EXPECT_EQ(outer.Beeps(), 2);
  EXPECT_EQ(&CurrentMessageSink(), defaultSink);
}

}  // namespace
