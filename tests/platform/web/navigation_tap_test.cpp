// The matching of reported bridge texts to the engine's lossy form of the same navigation.
#include <QUrl>

#include <gtest/gtest.h>

#include "platform/web/NavigationTap.h"

using kit::NavigationTap;
using Source = kit::NavigationTap::Source;

namespace {

// What the engine hands over for a page text: its canonical text turned into a QUrl.
QUrl engineForm(const char* canonical) { return QUrl::fromEncoded(QByteArray(canonical)); }

}  // namespace

// Each case gets a fresh tap, so a report left from one case cannot match another; the reported
// side may differ from the engine's text in braces, raw non-ASCII, scheme case, surrounding
// whitespace and quotes, and must still pair.
TEST(NavigationTapTest, MatchesReportedTextsToTheEnginesLossyForm) {
  struct Case {
    const char* reported;   // what the page wrote (or the navigation event gave)
    const char* canonical;  // the engine's text of the same navigation
  };
  // Case 4 reports the percent-encoded form itself, so it must pair when both sides are already
  // equal.
  const Case cases[] = {
      {"jscall://getUserInfo#p#mobile#p#function(v){}", "jscall://getUserInfo#p#mobile#p#function(v)%7B%7D"},
      {"jscall://setTitle#p#中文", "jscall://setTitle#p#%E4%B8%AD%E6%96%87"},
      {"jscall://setTitle#p#%E4%B8%AD%E6%96%87", "jscall://setTitle#p#%E4%B8%AD%E6%96%87"},
      {"jscall://tip#p#1+1=2", "jscall://tip#p#1+1=2"},
      {"JSCALL://setTitle#p#Caps", "jscall://setTitle#p#Caps"},
      {"  jscall://back#p#-2\n", "jscall://back#p#-2"},
      {"jscall://tip#p#it's a \"test\"", "jscall://tip#p#it's%20a%20%22test%22"},
      // Beyond QUrl on both sides ("%23" where it expects a host): still paired.
      {"jscall://setTitle%23p%23abc", "jscall://setTitle%23p%23abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    NavigationTap tap;
    tap.report(Source::Frame, QString::fromUtf8(c.reported), 0);
    // The report was made at time 0 and taken at 0.01, so a report a hundredth of a second old
    // still counts.
    const auto text = tap.take(engineForm(c.canonical), 0.01);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, QString::fromUtf8(c.reported).trimmed());
    // A successful take consumes its report.
    EXPECT_EQ(tap.pendingCount(), 0u);
  }
}

TEST(NavigationTapTest, LeavesOtherNavigationsAlone) {
  NavigationTap tap;
  tap.report(Source::Navigate, QStringLiteral("jscall://setTitle#p#a"), 0);
  // Same function but another argument, then another scheme: neither pairs, and neither failed
  // take removes the pending report.
  EXPECT_FALSE(tap.take(engineForm("jscall://setTitle#p#b"), 0).has_value());
  EXPECT_FALSE(tap.take(engineForm("http://example.com/"), 0).has_value());
  EXPECT_EQ(tap.pendingCount(), 1u);
}

TEST(NavigationTapTest, ReportsAreTakenInOrderOnce) {
  NavigationTap tap;
  tap.report(Source::Frame, QStringLiteral("jscall://addScore#p#5#p#7"), 0);
  // A second report of the same call differing only in scheme case is kept as its own entry rather
  // than merged.
  tap.report(Source::Frame, QStringLiteral("JSCALL://addScore#p#5#p#7"), 0);
  const QUrl engine = engineForm("jscall://addScore#p#5#p#7");
  // Both reports pair with one engine form; takes return them in the order reported, each once,
  // then nothing.
  EXPECT_EQ(tap.take(engine, 0), QStringLiteral("jscall://addScore#p#5#p#7"));
  EXPECT_EQ(tap.take(engine, 0), QStringLiteral("JSCALL://addScore#p#5#p#7"));
  EXPECT_FALSE(tap.take(engine, 0).has_value());
}

TEST(NavigationTapTest, AFollowedLinkKeepsItsOwnTextOverItsNavigationEvent) {
  NavigationTap tap;
  tap.report(Source::Link, QStringLiteral("JSCALL://setTitle#p#x"), 0);
  // The same navigation seen again by the navigation event, scheme lower-cased by the engine.
  tap.report(Source::Navigate, QStringLiteral("jscall://setTitle#p#x"), 0);
  // The Navigate report of an already pending Link report adds no entry.
  EXPECT_EQ(tap.pendingCount(), 1u);
  // The link's own capitalised text wins over the event's lower-cased one.
  EXPECT_EQ(tap.take(engineForm("jscall://setTitle#p#x"), 0), QStringLiteral("JSCALL://setTitle#p#x"));
}

TEST(NavigationTapTest, ForgetsReportsWhoseNavigationNeverCame) {
  NavigationTap tap;
  tap.report(Source::Frame, QStringLiteral("jscall://setTitle#p#old"), 0);
  // Taken one second past lifetimeSeconds after the report, it no longer pairs.
  EXPECT_FALSE(tap.take(engineForm("jscall://setTitle#p#old"), NavigationTap::lifetimeSeconds + 1).has_value());
  // capacity + 10 reports at one time: the tap holds at most capacity of them.
  for (size_t i = 0; i < NavigationTap::capacity + 10; ++i) {
    tap.report(Source::Frame, QStringLiteral("jscall://tip#p#%1").arg(i), 1);
  }
  EXPECT_EQ(tap.pendingCount(), NavigationTap::capacity);
  // The oldest report is the one dropped, so "tip#p#0" no longer pairs while report 73 is among
  // those kept.
  EXPECT_FALSE(tap.take(engineForm("jscall://tip#p#0"), 1).has_value());
  EXPECT_TRUE(tap.take(engineForm("jscall://tip#p#73"), 1).has_value());
}

TEST(NavigationTapTest, OnlyItsOwnPromptsAreReports) {
  using Report = NavigationTap::Report;
  struct Case {
    QString message;
    std::optional<Report> kind;
    bool mainFrame;
    bool linkClicked;
  };
  const QString mark = QStringLiteral("\u0001kit-navigation:");
  // "call" needs ":main" or ":frame", optionally then ":link"; any other suffix, or one on another
  // kind, gives no report. Only "call:frame" clears mainFrame and only ":link" sets linkClicked.
  const Case cases[] = {
      {QStringLiteral("What is your name?"), std::nullopt, true, false},
      {QStringLiteral("kit-navigation:link"), std::nullopt, true, false},
      {mark + QStringLiteral("link"), Report::Link, true, false},
      {mark + QStringLiteral("frame"), Report::Frame, true, false},
      {mark + QStringLiteral("navigate"), Report::Navigate, true, false},
      {mark + QStringLiteral("loaded"), Report::DocumentLoaded, true, false},
      {mark + QStringLiteral("focus"), Report::FieldFocused, true, false},
      {mark + QStringLiteral("blur"), Report::FieldBlurred, true, false},
      {mark + QStringLiteral("call:main"), Report::Call, true, false},
      {mark + QStringLiteral("call:frame"), Report::Call, false, false},
      {mark + QStringLiteral("call:main:link"), Report::Call, true, true},
      {mark + QStringLiteral("call"), std::nullopt, true, false},
      {mark + QStringLiteral("call:elsewhere"), std::nullopt, true, false},
      {mark + QStringLiteral("call:main:link:more"), std::nullopt, true, false},
      {mark + QStringLiteral("link:main"), std::nullopt, true, false},
      {mark + QStringLiteral("other"), std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    const auto report = NavigationTap::reportOfPrompt(c.message);
    ASSERT_EQ(report.has_value(), c.kind.has_value());
    if (!report) continue;
    EXPECT_EQ(report->kind, *c.kind);
    EXPECT_EQ(report->mainFrame, c.mainFrame);
    EXPECT_EQ(report->linkClicked, c.linkClicked);
  }
  // The messages the script sends carry the same mark.
  EXPECT_TRUE(NavigationTap::script().contains(QStringLiteral("\\u0001kit-navigation:")));
  EXPECT_EQ(NavigationTap::sourceOf(Report::Frame), Source::Frame);
  // Call and DocumentLoaded reports map to no Source, unlike Frame.
  EXPECT_FALSE(NavigationTap::sourceOf(Report::Call).has_value());
  EXPECT_FALSE(NavigationTap::sourceOf(Report::DocumentLoaded).has_value());
}
