#include "platform/signal_reader.h"

#include "tests/platform/signal_dispositions.h"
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
using testsig::HandlerOf;
using testsig::kEndSignals;
using testsig::TDispositionGuard;
using testsig::TEndSignalsAtStart;

class SignalReaderTaken : public ::testing::TestWithParam<int> {};

TEST_P(SignalReaderTaken, ArrivesThroughTheEventLoop)
{
  const int number = GetParam();
  const TEndSignalsAtStart defaults;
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
  const TEndSignalsAtStart defaults;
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

// How the program was started: one end signal ignored (nohup ignores
// SIGHUP, a shell's background job SIGINT) or none. The ignored one is
// dropped as it was meant to be; the others are taken as ever, the first
// through the event loop, a second one ending the process at once.
struct TStartRun {
  const char* name;
  int ignoredAtStart;  // 0: none
  std::vector<int> sent;
  int exitCode;  // 0: the body ended, the signals taken went on
};

void PrintTo(const TStartRun& run, std::ostream* os)
{
  *os << run.name;
}

class SignalReaderStart : public ::testing::TestWithParam<TStartRun> {};

TEST_P(SignalReaderStart, AnEndSignalIgnoredAtTheStartStaysIgnored)
{
  const TStartRun& run = GetParam();
  constexpr int kBodyEnded = 7;
  constexpr int kWrongDisposition = 8;
  constexpr int kNotIgnoredAfter = 9;
  const TEndSignalsAtStart start(run.ignoredAtStart);
  const int code = testenv::RunInChild([&] {
    {
      TSignalReader reader(kEndSignals);
      for (const int number : kEndSignals) {
        const bool ignored = HandlerOf(number) == SIG_IGN;
        if (ignored != (number == run.ignoredAtStart))
          return kWrongDisposition;
      }
      for (const int number : run.sent)
        raise(number);
    }
    if (run.ignoredAtStart != 0 && HandlerOf(run.ignoredAtStart) != SIG_IGN)
      return kNotIgnoredAfter;
    return kBodyEnded;
  });
  EXPECT_EQ(code, run.exitCode == 0 ? kBodyEnded : run.exitCode);
}

const TStartRun kStartRuns[] = {
    // Were the ignored one taken, its repetition would end the process.
    {"HupIgnoredAtStartStaysIgnored", SIGHUP, {SIGHUP, SIGHUP, SIGTERM}, 0},
    {"IntIgnoredAtStartStaysIgnored", SIGINT, {SIGINT, SIGINT, SIGHUP}, 0},
    {"HupIgnoredAtStartLeavesTermAndIntTaken", SIGHUP, {SIGTERM, SIGINT}, 128 + SIGINT},
    {"IntIgnoredAtStartLeavesHupAndTermTaken", SIGINT, {SIGHUP, SIGTERM}, 128 + SIGTERM},
    {"NeitherIgnoredHupIsTaken", 0, {SIGHUP, SIGTERM}, 128 + SIGTERM},
    {"NeitherIgnoredIntIsTaken", 0, {SIGINT, SIGHUP}, 128 + SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Starts, SignalReaderStart, ::testing::ValuesIn(kStartRuns),
                         [](const ::testing::TestParamInfo<TStartRun>& info) {
                           return std::string(info.param.name);
                         });

// The first signal taken after an ignored one arrives through the event
// loop as the first.
TEST(SignalReader, TheIgnoredSignalLeavesTheFirstToTheNextOne)
{
  const TEndSignalsAtStart start(SIGHUP);
  TSignalReader reader(kEndSignals);
  QSignalSpy received(&reader, &TSignalReader::Received);
  // Were it taken, the SIGINT below would end the suite's process.
  ASSERT_EQ(HandlerOf(SIGHUP), SIG_IGN);
  ASSERT_EQ(raise(SIGHUP), 0);
  ASSERT_EQ(raise(SIGINT), 0);
  ASSERT_TRUE(received.wait(kWaitMs));
  ASSERT_EQ(received.count(), 1);
  EXPECT_EQ(received.front().front().toInt(), SIGINT);
}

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
