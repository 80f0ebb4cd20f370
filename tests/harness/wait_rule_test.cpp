// The tests' waits after a failed check: every later wait of the test ends at once, one under way
// ends as the failure is recorded, and only the waits of a cleanup go on to their end. A failure
// must be real to be seen by the waits, so the failing tests run in a process of their own (this
// program again, with the tests below registered) and this test reads what each of their waits
// returned.
#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Wait.h"

namespace {

constexpr const char* kPlantedVariable = "FLOW_HARNESS_PLANTED_FAILURES";

// What a planted test's wait returned, for the test that reads the run.
void say(const char* name, bool returned) {
  std::printf("planted %s returned %s\n", name, returned ? "true" : "false");
  std::fflush(stdout);
}

// An awaited thing that never comes while the waits keep the rule: asked again and again after the
// failure (a wait that goes on), it comes after a few asks, so that a wait breaking the rule ends
// in a blink too, returning true where it should have returned false.
struct ComesIfAskedOn {
  int asksAfterFailure = 0;
  bool operator()() {
    if (::testing::Test::HasFailure()) ++asksAfterFailure;
    return asksAfterFailure > 20;
  }
};

void failFatallyInAHelper() { FAIL() << "planted: a helper's fatal failure"; }

struct Planted {
  const char* name;
  std::function<void()> body;
};

const Planted kPlanted[] = {
    {"AWaitAfterANonFatalFailure",
     [] {
       ADD_FAILURE() << "planted: a failed check";
       ComesIfAskedOn comes;
       say("AWaitAfterANonFatalFailure", flowtest::waitUntil(std::ref(comes), "what never comes"));
     }},
    {"AWaitAfterAHelpersFatalFailure",
     [] {
       failFatallyInAHelper();
       ComesIfAskedOn comes;
       say("AWaitAfterAHelpersFatalFailure", flowtest::waitUntil(std::ref(comes)));
     }},
    {"AWaitUnderWayWhenACheckFails",
     [] {
       // The main queue's block fails a check while the wait serves the queue.
       kit::RunLoop::main().post([] { ADD_FAILURE() << "planted: a check that fails during the wait"; });
       ComesIfAskedOn comes;
       say("AWaitUnderWayWhenACheckFails", flowtest::waitUntil(std::ref(comes)));
     }},
    {"ClockStepsAfterAFailure",
     [] {
       ADD_FAILURE() << "planted: a failed check";
       ComesIfAskedOn comes;
       int steps = 0;
       const bool returned = flowtest::stepClockUntil(
           std::ref(comes), [&](double) { ++steps; }, 1, 100, 0.01, "frames");
       say("ClockStepsAfterAFailure", returned || steps > 0);
     }},
    {"ACleanupWaitAfterAFailure",
     [] {
       ADD_FAILURE() << "planted: a failed check";
       int asks = 0;
       bool returned = false;
       {
         const flowtest::CleanupWaits cleanup;
         returned = flowtest::waitUntil([&] { return ++asks >= 3; }, "a worker to end");
       }
       say("ACleanupWaitAfterAFailure", returned);
       // The cleanup's scope has ended: the rule holds again.
       ComesIfAskedOn comes;
       say("AWaitAfterTheCleanup", flowtest::waitUntil(std::ref(comes)));
     }},
};

class PlantedTest : public ::testing::Test {
public:
  explicit PlantedTest(std::function<void()> body) : body_(std::move(body)) {}
  void TestBody() override { body_(); }

private:
  std::function<void()> body_;
};

// Registered only in the run that the test below starts.
const bool kPlantedRegistered = [] {
  if (qEnvironmentVariableIsEmpty(kPlantedVariable)) return false;
  for (const Planted& planted : kPlanted) {
    ::testing::RegisterTest("Planted", planted.name, nullptr, nullptr, __FILE__, __LINE__,
                            [body = planted.body]() -> ::testing::Test* { return new PlantedTest(body); });
  }
  return true;
}();

struct PlantedRun {
  QString output;
  // What each planted wait returned, by name.
  QMap<QString, QString> returned;
};

PlantedRun runPlanted() {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kPlantedVariable), QStringLiteral("1"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  flowtest::startWithoutOurFiles(child);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Planted.*")});
  PlantedRun run;
  if (!child.waitForFinished(flowtest::kProcessWaitMs)) {
    child.kill();
    child.waitForFinished();
  }
  run.output = QString::fromUtf8(child.readAll());
  static const QRegularExpression line(QStringLiteral("^planted (\\w+) returned (\\w+)$"),
                                       QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(run.output); it.hasNext();) {
    const auto match = it.next();
    run.returned[match.captured(1)] = match.captured(2);
  }
  return run;
}

TEST(WaitRuleTest, AfterAFailedCheckEveryWaitEndsAtOnceButACleanupsWaits) {
  ASSERT_FALSE(kPlantedRegistered);
  const PlantedRun run = runPlanted();
  struct Case {
    const char* name;
    const char* returned;
  };
  const Case cases[] = {
      {"AWaitAfterANonFatalFailure", "false"},
      {"AWaitAfterAHelpersFatalFailure", "false"},
      {"AWaitUnderWayWhenACheckFails", "false"},
      // Neither ended well nor moved the clock.
      {"ClockStepsAfterAFailure", "false"},
      {"ACleanupWaitAfterAFailure", "true"},
      {"AWaitAfterTheCleanup", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run.returned.value(QString::fromLatin1(c.name), QStringLiteral("(nothing said)")).toStdString(),
              c.returned);
  }
  // Each planted test failed, by its own check alone: no wait gave up on the time.
  for (const Planted& planted : kPlanted) {
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  FAILED  ] Planted.%1 (").arg(QLatin1String(planted.name))))
        << planted.name;
  }
  EXPECT_FALSE(run.output.contains(QStringLiteral("gave up after")));
  // A wait cut short says why, naming what it would have waited for.
  EXPECT_TRUE(run.output.contains(QStringLiteral("not waiting for what never comes")));
  if (HasFailure()) std::fprintf(stderr, "the planted run's output:\n%s\n", qPrintable(run.output.right(6000)));
}

}  // namespace
