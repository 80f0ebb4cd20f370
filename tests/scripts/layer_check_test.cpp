// scripts/check-layers: which includes break the layering, how it reports them, and that the tree
// itself keeps to it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/Wait.h"

namespace {

// The defaults of -1 and empty text are what runCheck returns when the script does not finish in
// time, so a hang fails both the exit-code 0 and the exit-code 1 expectations.
struct Outcome {
  int exitCode = -1;
  QString output;
};

// Runs the check on a folder (the source tree when none is given).
Outcome runCheck(const QString& root = QString()) {
  QProcess process;
  // Merged channels put the script's standard error into the same text as its standard output, so
  // a report on either stream is seen.
  process.setProcessChannelMode(QProcess::MergedChannels);
  // FLOW_SOURCE_DIR is joined by string-literal concatenation; the script runs through bash, and
  // the folder argument is left out entirely when root is empty.
  QStringList arguments{QStringLiteral(FLOW_SOURCE_DIR "/scripts/check-layers")};
  if (!root.isEmpty()) arguments << root;
  process.start(QStringLiteral("bash"), arguments);
  if (!process.waitForFinished(flowtest::kProcessWaitMs)) return {};
  // Output is read only after the process finishes, collecting everything the script printed at
  // once.
  return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// A tree of one file: two lines of other text, then the include on line 3.
class LayerTree {
public:
  // Creates the parent folders, then writes four lines with the include on the third, which is why
  // each report expects ":3:"; an ASSERT here ends only this call when the file cannot be opened.
  void write(const QString& path, const QString& include) {
    const QString full = dir_.filePath(path);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#pragma once\n// a file of the layer\n%1\nint value();\n").arg(include).toUtf8());
  }
  [[nodiscard]] QString root() const { return dir_.path(); }

private:
  // QTemporaryDir removes its folder and contents when destroyed, so each LayerTree is a fresh
  // tree that lasts as long as the test that made it.
  QTemporaryDir dir_;
};

struct IncludeCase {
  const char* file;
  const char* include;
  // A part of the rule the report names, or nullptr when the include is allowed.
  const char* broken;
};

// Each IncludeCase runs as its own test: one tree, one file, one include.
class LayerRule : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(LayerRule, ReportsTheFileLineAndRuleOfAForbiddenIncludeOnly) {
  const IncludeCase& c = GetParam();
  LayerTree tree;
  tree.write(QString::fromUtf8(c.file), QString::fromUtf8(c.include));
  const Outcome outcome = runCheck(tree.root());
  // An allowed include must give exit 0 and no output at all, so any printed line fails the case.
  if (!c.broken) {
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
    EXPECT_EQ(outcome.output, QString()) << outcome.output.toStdString();
    return;
  }
  EXPECT_EQ(outcome.exitCode, 1);
  const QString expected = QStringLiteral("%1:3: includes ").arg(QString::fromUtf8(c.file));
  EXPECT_TRUE(outcome.output.startsWith(expected)) << outcome.output.toStdString();
  EXPECT_TRUE(outcome.output.contains(QString::fromUtf8(c.broken))) << outcome.output.toStdString();
}

// Sibling folders earn, products and shell may not include each other, even with spaces around the
// hash; includes of base/ and of the same folder, with or without the folder prefix, pass.
INSTANTIATE_TEST_SUITE_P(
    Siblings, LayerRule,
    ::testing::Values(IncludeCase{"earn/Scan.cpp", "#include \"shell/Home.h\"", "never include one another"},
                      IncludeCase{"products/Usage.cpp", "#include \"earn/Share.h\"", "never include one another"},
                      IncludeCase{"shell/Home.cpp", "#include \"products/Usage.h\"", "never include one another"},
                      IncludeCase{"shell/Home.cpp", "  #  include \"earn/Share.h\"", "never include one another"},
                      IncludeCase{"shell/Home.cpp", "#include \"base/Routing.h\"", nullptr},
                      IncludeCase{"earn/Share.cpp", "#include \"earn/Scan.h\"", nullptr},
                      IncludeCase{"earn/Share.cpp", "#include \"Scan.h\"", nullptr}));

// Lower layers may not include higher ones: ui/ may include Categories/ but not base/, core/util
// may include platform/graphics, and app/ may include earn/ but not server/ or tests/.
INSTANTIATE_TEST_SUITE_P(
    Upwards, LayerRule,
    ::testing::Values(IncludeCase{"base/Routing.cpp", "#include \"shell/About.h\"", "base/ uses only"},
                      IncludeCase{"ui/Tip.cpp", "#include \"base/Routing.h\"", "ui/ uses only"},
                      IncludeCase{"ui/Tip.cpp", "#include \"Categories/UIColor_Common.h\"", nullptr},
                      IncludeCase{"Categories/UIColor_Common.cpp", "#include \"ui/Tip.h\"", "Categories/ uses only"},
                      IncludeCase{"core/service/WebService.cpp", "#include \"ui/Tip.h\"", "core/ uses only"},
                      IncludeCase{"core/util/Cache.cpp", "#include \"platform/graphics/Image.h\"", nullptr},
                      IncludeCase{"app/main.cpp", "#include \"earn/Share.h\"", nullptr},
                      IncludeCase{"app/main.cpp", "#include \"server/InterfaceServer.h\"", "app/ uses"},
                      IncludeCase{"app/main.cpp", "#include \"tests/support/TestHome.h\"", "app/ uses"},
                      IncludeCase{"shell/Home.cpp", "#include \"app/Tour.h\"", "shell/ uses only"}));

// server/ may use core/crypto and platform/foundation but not platform/ui or shell; core/model may
// not include core/service or platform/graphics; the cases allow a test under tests/ to include
// server/ and a bench file to include QPainter.
INSTANTIATE_TEST_SUITE_P(
    ServerAndPlatform, LayerRule,
    ::testing::Values(IncludeCase{"server/Media.cpp", "#include \"platform/ui/View.h\"", "server/ uses only"},
                      IncludeCase{"server/Media.cpp", "#include \"shell/Routing.h\"", "server/ uses only"},
                      IncludeCase{"server/Media.cpp", "#include \"core/crypto/EnvelopeCipher.h\"", nullptr},
                      IncludeCase{"server/Media.cpp", "#include \"platform/foundation/Json.h\"", nullptr},
                      IncludeCase{"core/model/Reply.cpp", "#include \"core/service/WebService.h\"", "stand-in server"},
                      IncludeCase{"core/model/Reply.cpp", "#include \"platform/graphics/Image.h\"", "stand-in server"},
                      IncludeCase{"platform/foundation/Json.cpp", "#include \"platform/graphics/Color.h\"",
                                  "platform/foundation uses only itself"},
                      IncludeCase{"platform/ui/View.cpp", "#include \"core/util/CommonUtil.h\"",
                                  "platform/ui uses only platform/"},
                      IncludeCase{"tests/shell/home_test.cpp", "#include \"server/InterfaceServer.h\"", nullptr},
                      IncludeCase{"bench/bench_x.cpp", "#include <QPainter>", nullptr}));

// Each platform/ folder includes only the folders below it in the platform order (and itself).
INSTANTIATE_TEST_SUITE_P(
    PlatformOrder, LayerRule,
    ::testing::Values(
        IncludeCase{"platform/ui/Window.cpp", "#include \"platform/services/Pasteboard.h\"",
                    "platform/ui uses only platform/foundation, platform/graphics and platform/ui"},
        IncludeCase{"platform/ui/Window.cpp", "#include \"platform/host/Driver.h\"", "platform/ui uses only"},
        IncludeCase{"platform/ui/View.cpp", "#include \"platform/web/WebView.h\"", "platform/ui uses only"},
        IncludeCase{"platform/ui/Window.cpp", "#include \"platform/graphics/Pasteboard.h\"", nullptr},
        IncludeCase{"platform/graphics/Image.cpp", "#include \"platform/ui/View.h\"", "platform/graphics uses only"},
        IncludeCase{"platform/graphics/Image.cpp", "#include \"platform/foundation/Json.h\"", nullptr},
        IncludeCase{"platform/services/SmsHandoff.cpp", "#include \"platform/host/Application.h\"", nullptr},
        IncludeCase{"platform/host/HostWindow.cpp", "#include \"platform/services/ApplicationState.h\"", nullptr},
        IncludeCase{"platform/services/CodeReader.cpp", "#include \"platform/media/CodeReading.h\"",
                    "platform/services uses only"},
        IncludeCase{"platform/media/CodeReading.cpp", "#include \"platform/services/MediaLibrary.h\"", nullptr},
        IncludeCase{"platform/media/CodeReading.cpp", "#include \"platform/web/WebView.h\"",
                    "platform/media uses only"},
        IncludeCase{"platform/host/Driver.cpp", "#include \"platform/web/WebView.h\"", "platform/host uses only"},
        IncludeCase{"platform/web/WebView.cpp", "#include \"platform/ui/View.h\"", nullptr},
        IncludeCase{"platform/web/engine/Page.cpp", "#include \"platform/web/WebView.h\"", nullptr},
        IncludeCase{"platform/web/engine/Page.cpp", "#include \"platform/services/PushService.h\"",
                    "platform/web uses only"},
        IncludeCase{"platform/web/WebView.cpp", "#include \"core/util/CommonUtil.h\"", "platform/web uses only"},
        IncludeCase{"platform/sensors/Tilt.cpp", "#include \"platform/foundation/Json.h\"",
                    "no place in the platform order"},
        IncludeCase{"core/util/Open.cpp", "#include \"platform/web/WebView.h\"", nullptr}));

// GUI-side Qt headers such as QPainter or QtGui ones are reported in shell, earn, core and app,
// while QString and QtCore headers pass there, and platform/graphics and server/ may use QPainter
// and QImage.
INSTANTIATE_TEST_SUITE_P(
    QtStaysInPlatform, LayerRule,
    ::testing::Values(IncludeCase{"shell/Home.cpp", "#include <QPainter>", "Qt outside Qt Core"},
                      IncludeCase{"earn/Scan.cpp", "#include <QtGui/QImage>", "Qt outside Qt Core"},
                      IncludeCase{"core/util/Open.cpp", "#include <QDesktopServices>", "Qt outside Qt Core"},
                      IncludeCase{"app/main.cpp", "#include <QApplication>", "Qt outside Qt Core"},
                      IncludeCase{"shell/Home.cpp", "#include <QString>", nullptr},
                      IncludeCase{"shell/Home.cpp", "#include <QtCore/QVariant>", nullptr},
                      IncludeCase{"platform/graphics/Image.cpp", "#include <QPainter>", nullptr},
                      IncludeCase{"server/Media.cpp", "#include <QImage>", nullptr}));

// Three files in one tree, two of them broken; each report line is cut to path:line by its first
// two colon-separated fields and sorted, so the script's listing order does not matter and the
// clean shell file must not appear.
TEST(LayerCheck, ReportsEveryBrokenIncludeOfATreeAndNothingElse) {
  LayerTree tree;
  tree.write(QStringLiteral("earn/Scan.cpp"), QStringLiteral("#include \"shell/Home.h\""));
  tree.write(QStringLiteral("ui/Tip.cpp"), QStringLiteral("#include \"base/Routing.h\""));
  tree.write(QStringLiteral("shell/Home.cpp"), QStringLiteral("#include \"base/Routing.h\""));
  const Outcome outcome = runCheck(tree.root());
  EXPECT_EQ(outcome.exitCode, 1);
  const QStringList lines = outcome.output.split(u'\n', Qt::SkipEmptyParts);
  QStringList reported;
  for (const QString& line : lines) {
    if (line.contains(QStringLiteral(": includes "))) reported << line.section(u':', 0, 1);
  }
  reported.sort();
  EXPECT_EQ(reported, (QStringList{QStringLiteral("earn/Scan.cpp:3"), QStringLiteral("ui/Tip.cpp:3")}))
      << outcome.output.toStdString();
}

// Run with no argument, the script checks the whole source tree; only the exit code is asserted,
// with the output printed on failure.
TEST(LayerCheck, TheSourceTreeKeepsItsLayers) {
  const Outcome outcome = runCheck();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
}

}  // namespace
