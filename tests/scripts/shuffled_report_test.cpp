// scripts/test-shuffled: which failed tests its report names, from the output GoogleTest writes
// for plain, parameterised and typed tests. The script runs in a small tree of its own whose one
// test program prints a recorded run's output.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/Wait.h"

namespace {

struct Outcome {
  int exitCode = -1;
  QString output;
};

// A tree with the script, presets and a build that puts `fake_tests` where the script looks; the
// program prints whatever the tree's run.log holds and fails.
class ShuffledTree {
public:
  ShuffledTree() {
    write(QStringLiteral("scripts/test-shuffled"), read(QStringLiteral(FLOW_SOURCE_DIR "/scripts/test-shuffled")));
    write(QStringLiteral("CMakePresets.json"),
          R"({"version": 6,
 "configurePresets": [{"name": "debug", "generator": "Ninja", "binaryDir": "${sourceDir}/build/debug"}],
 "buildPresets": [{"name": "debug", "configurePreset": "debug"}]}
)");
    write(QStringLiteral("CMakeLists.txt"), R"(cmake_minimum_required(VERSION 3.25)
project(shuffled NONE)
file(COPY ${CMAKE_SOURCE_DIR}/fake_tests DESTINATION ${CMAKE_BINARY_DIR}/tests
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
)");
    write(QStringLiteral("fake_tests"),
          QStringLiteral("#!/bin/sh\ncat '%1'\nexit 1\n").arg(dir_.filePath(QStringLiteral("run.log"))).toUtf8());
  }

  // Another test program in place of the one that prints run.log.
  void setProgram(const QByteArray& script) { write(QStringLiteral("fake_tests"), script); }
  [[nodiscard]] QString path(const QString& name) const { return dir_.filePath(name); }

  Outcome run(const QByteArray& log, const QMap<QString, QString>& more = {}) {
    write(QStringLiteral("run.log"), log);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORES"), QStringLiteral("0"));
    environment.insert(QStringLiteral("JOBS"), QStringLiteral("1"));
    environment.remove(QStringLiteral("BUSY"));
    for (auto it = more.begin(); it != more.end(); ++it) environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir_.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), {dir_.filePath(QStringLiteral("scripts/test-shuffled")), QStringLiteral("1"),
                                           QStringLiteral("fake_tests")});
    if (!process.waitForFinished(flowtest::kProcessWaitMs)) return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
  }

private:
  static QByteArray read(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
  }
  void write(const QString& path, const QByteArray& text) {
    const QString full = dir_.filePath(path);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  QTemporaryDir dir_;
};

// The tests the report names as failed, in its order.
QStringList namedFailures(const QString& output) {
  QStringList names;
  const QRegularExpression line(QStringLiteral(R"(^FAILED fake_tests (\S+) \(round 1, order \d+\)$)"),
                                QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(output); it.hasNext();) names << it.next().captured(1);
  return names;
}

}  // namespace

TEST(ShuffledReport, NamesEveryFailedTestOnceWhateverItsKind) {
  struct Case {
    const char* what;
    const char* log;  // as GoogleTest writes it
    QStringList failed;
  };
  const Case cases[] = {
      {"a plain test",
       "[ RUN      ] Plain.Fails\n"
       "demo.cpp:3: Failure\n"
       "[  FAILED  ] Plain.Fails (0 ms)\n"
       "[  FAILED  ] 1 test, listed below:\n"
       "[  FAILED  ] Plain.Fails\n",
       {QStringLiteral("Plain.Fails")}},
      {"a parameterised test alone",
       "[ RUN      ] Numbers/Param.FailsOnTwo/1\n"
       "demo.cpp:5: Failure\n"
       "[  FAILED  ] Numbers/Param.FailsOnTwo/1, where GetParam() = 2 (0 ms)\n"
       "[  FAILED  ] 1 test, listed below:\n"
       "[  FAILED  ] Numbers/Param.FailsOnTwo/1, where GetParam() = 2\n",
       {QStringLiteral("Numbers/Param.FailsOnTwo/1")}},
      {"a parameter that prints with blanks and parentheses",
       "[  FAILED  ] Cases/Rule.Holds/3, where GetParam() = (\"a b\", 4 ms) (12 ms)\n"
       "[  FAILED  ] 1 test, listed below:\n"
       "[  FAILED  ] Cases/Rule.Holds/3, where GetParam() = (\"a b\", 4 ms)\n",
       {QStringLiteral("Cases/Rule.Holds/3")}},
      {"plain, typed and parameterised together",
       "[  FAILED  ] Plain.Fails (0 ms)\n"
       "[  FAILED  ] Typed/1.FailsForDouble, where TypeParam = double (0 ms)\n"
       "[  FAILED  ] Numbers/Param.FailsOnTwo/1, where GetParam() = 2 (1 ms)\n"
       "[  FAILED  ] 3 tests, listed below:\n"
       "[  FAILED  ] Plain.Fails\n"
       "[  FAILED  ] Typed/1.FailsForDouble, where TypeParam = double\n"
       "[  FAILED  ] Numbers/Param.FailsOnTwo/1, where GetParam() = 2\n",
       {QStringLiteral("Numbers/Param.FailsOnTwo/1"), QStringLiteral("Plain.Fails"),
        QStringLiteral("Typed/1.FailsForDouble")}},
  };
  ShuffledTree tree;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = tree.run(QByteArray("[==========] Running tests.\n") + c.log + " 1 FAILED TEST\n");
    EXPECT_EQ(outcome.exitCode, 1) << outcome.output.toStdString();
    QStringList named = namedFailures(outcome.output);
    named.sort();
    EXPECT_EQ(named.join(u' ').toStdString(), c.failed.join(u' ').toStdString()) << outcome.output.toStdString();
    EXPECT_FALSE(outcome.output.contains(QStringLiteral("ENDED fake_tests"))) << outcome.output.toStdString();
  }
}

// BUSY=N runs N busy loops beside the programs (the program sees them) and stops them with the
// script, which leaves nothing of its own running.
TEST(ShuffledReport, BusyLoopsRunBesideTheProgramsAndEndWithTheScript) {
  ShuffledTree tree;
  const QString root = QFileInfo(tree.path(QStringLiteral("."))).canonicalFilePath();
  // The tree's busy loops running while the program runs: processes named so, in the tree.
  const QString seen = tree.path(QStringLiteral("loops.txt"));
  tree.setProgram(
      QStringLiteral("#!/bin/sh\n"
                     "n=0\n"
                     "for p in /proc/[0-9]*; do\n"
                     "  [ \"$(readlink \"$p/cwd\" 2>/dev/null)\" = '%1' ] || continue\n"
                     "  case \"$(tr '\\000' ' ' < \"$p/cmdline\" 2>/dev/null)\" in busy-loop*) n=$((n + 1)) ;; esac\n"
                     "done\n"
                     "echo $n > '%2'\n"
                     "echo '[  PASSED  ] 1 test.'\n")
          .arg(root, seen)
          .toUtf8());
  const auto loopsSeen = [&] {
    QFile file(seen);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed().toInt() : -1;
  };
  // Processes still working in the tree: its loops or its shells, once the script has ended.
  const auto leftBehind = [&] {
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget() == root) ++count;
    }
    return count;
  };
  struct Case {
    const char* busy;
    int loops;
  };
  for (const Case c : {Case{"3", 3}, Case{"0", 0}}) {
    SCOPED_TRACE(c.busy);
    const Outcome outcome = tree.run({}, {{QStringLiteral("BUSY"), QString::fromLatin1(c.busy)}});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
    EXPECT_EQ(loopsSeen(), c.loops) << outcome.output.toStdString();
    EXPECT_TRUE(outcome.output.contains(QStringLiteral("%1 busy loops").arg(c.loops))) << outcome.output.toStdString();
    EXPECT_EQ(leftBehind(), 0);
  }
}
