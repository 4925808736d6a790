#include "platform/signal_reader.h"

#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <csignal>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kWaitMs = 30000;
const std::vector<int> kEndSignals = {SIGTERM, SIGHUP, SIGINT};

// The handler a signal has now.
void (*HandlerOf(int number))(int)
{
  struct sigaction current {};
  sigaction(number, nullptr, &current);
  return current.sa_handler;
}

// Sets a handler for the test's length and puts the old one back.
class TDispositionGuard {
public:
  TDispositionGuard(int number, void (*handler)(int)) : FNumber(number)
  {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, &FOld);
  }
  ~TDispositionGuard() { sigaction(FNumber, &FOld, nullptr); }
  TDispositionGuard(const TDispositionGuard&) = delete;
  TDispositionGuard& operator=(const TDispositionGuard&) = delete;

private:
  int FNumber;
  struct sigaction FOld {};
};

class SignalReaderTaken : public ::testing::TestWithParam<int> {};

TEST_P(SignalReaderTaken, ArrivesThroughTheEventLoop)
{
  const int number = GetParam();
  TSignalReader reader(kEndSignals);
  QSignalSpy received(&reader, &TSignalReader::Received);
  ASSERT_EQ(raise(number), 0);
  // The handler itself runs nothing of the program.
  EXPECT_EQ(received.count(), 0);
  ASSERT_TRUE(received.wait(kWaitMs));
  ASSERT_EQ(received.count(), 1);
  EXPECT_EQ(received.front().front().toInt(), number);
}

INSTANTIATE_TEST_SUITE_P(EndSignals, SignalReaderTaken, ::testing::ValuesIn(kEndSignals),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

struct TSignalRun {
  const char* name;
  std::vector<int> sent;
  int exitCode;  // what the process ends with
};

void PrintTo(const TSignalRun& run, std::ostream* os)
{
  *os << run.name;
}

class SignalReaderRun : public ::testing::TestWithParam<TSignalRun> {};

// In a child of its own: a second signal must end the process there.
TEST_P(SignalReaderRun, SecondSignalEndsTheProcessAtOnce)
{
  const TSignalRun& run = GetParam();
  constexpr int kBodyEnded = 7;
  const int code = testenv::RunInChild([&] {
    TSignalReader reader(kEndSignals);
    for (const int number : run.sent)
      raise(number);
    return kBodyEnded;
  });
  EXPECT_EQ(code, run.exitCode == 0 ? kBodyEnded : run.exitCode);
}

const TSignalRun kRuns[] = {
    {"OneTermGoesOn", {SIGTERM}, 0},
    {"OneIntGoesOn", {SIGINT}, 0},
    {"TermTwice", {SIGTERM, SIGTERM}, 128 + SIGTERM},
    {"HupThenTerm", {SIGHUP, SIGTERM}, 128 + SIGTERM},
    {"TermThenInt", {SIGTERM, SIGINT}, 128 + SIGINT},
    {"IntThenHup", {SIGINT, SIGHUP}, 128 + SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Runs, SignalReaderRun, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<TSignalRun>& info) {
                           return std::string(info.param.name);
                         });

void Ignored(int) {}

TEST(SignalReader, PreviousHandlersComeBackAndOthersStayAlone)
{
  const TDispositionGuard term(SIGTERM, Ignored);
  const TDispositionGuard hup(SIGHUP, SIG_IGN);
  {
    TSignalReader reader({SIGTERM});
    EXPECT_NE(HandlerOf(SIGTERM), &Ignored);
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
  }
  EXPECT_EQ(HandlerOf(SIGTERM), &Ignored);
  EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
}

TEST(SignalReader, FailedSetUpCatchesNothing)
{
  const TDispositionGuard term(SIGTERM, Ignored);
  const TDispositionGuard hup(SIGHUP, Ignored);
  // SIGKILL cannot be caught: the reader gives up and puts SIGTERM back.
  EXPECT_THROW(TSignalReader({SIGTERM, SIGKILL}), std::system_error);
  EXPECT_EQ(HandlerOf(SIGTERM), &Ignored);

  // A second reader would take the pipe of the first, which goes on.
  TSignalReader first({SIGTERM});
  QSignalSpy received(&first, &TSignalReader::Received);
  EXPECT_THROW(TSignalReader({SIGHUP}), std::system_error);
  EXPECT_EQ(HandlerOf(SIGHUP), &Ignored);
  ASSERT_EQ(raise(SIGTERM), 0);
  ASSERT_TRUE(received.wait(kWaitMs));
  EXPECT_EQ(received.front().front().toInt(), SIGTERM);
}

}  // namespace
