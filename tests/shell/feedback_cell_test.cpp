// The feedback timeline cell: the date column from the question's time, the answer or the
// automatic answer, the circle's colour by row, and the bubbles that grow with their texts.

#include <QDate>

#include <gtest/gtest.h>
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/FeedBackTableViewCell.h"

namespace {

// Every record gets the same id and question, so each test varies only the ask time or the answer.
// The default answer is non-empty, so the automatic reply shows only where a test passes an empty
// answer.
CustomerFeedbackPostElements record(const QString& askTime, const QString& answer = QStringLiteral("已处理")) {
  CustomerFeedbackPostElements r;
  r.id = 3;
  r.askContent = QStringLiteral("流量包订购后多久生效?");
  r.answerContent = answer;
  r.askTime = askTime;
  return r;
}

// The three date labels' texts as one value; the defaulted operator== compares day, month and
// year, so one EXPECT_EQ reports the whole column.
struct Column {
  QString day, month, year;
  friend bool operator==(const Column&, const Column&) = default;
};

// Reads the labels themselves, so the test sees what the cell displays after setThreeModel, not
// what the record holds.
Column column(const FeedBackTableViewCell& cell) {
  return {cell.dayLab()->text(), cell.monthLab()->text(), cell.yearLab()->text()};
}

TEST(FeedbackCell, DateColumnFromTheQuestionsTime) {
  struct Case {
    const char* askTime;
    Column shown;
  };
  // The day loses its leading zero ("05" gives "5"), the month is shown by its Chinese name, and
  // the year is kept as written, two digits included. A date without a time part still fills all
  // three labels.
  const Case cases[] = {
      {"2016-03-05 10:20:30", {"5", "三月", "2016"}},
      {"2016-12-31 23:59:59", {"31", "十二月", "2016"}},
      {"2016-11-01", {"1", "十一月", "2016"}},
      {"16-01-09 08:00:00", {"9", "一月", "16"}},
      // Fewer than three date fields: no date rather than a wrong one.
      {"2016-03", {"", "", ""}},
      {"昨天", {"", "", ""}},
  };
  // A fresh cell per case keeps a label left over from an earlier case from hiding an empty one;
  // reuse is checked separately below.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.askTime);
    FeedBackTableViewCell cell;
    cell.setThreeModel(record(QString::fromUtf8(c.askTime)));
    EXPECT_EQ(column(cell), c.shown);
  }
}

TEST(FeedbackCell, AnEmptyTimeIsTodayAndAMonthOutOfRangeKeepsTheLabel) {
  FeedBackTableViewCell cell;
  // An empty ask time, as a just-sent question has, falls back to today's date.
  cell.setThreeModel(record(QString()));
  const QDate today = QDate::currentDate();
  EXPECT_EQ(column(cell), (Column{QString::number(today.day()), FeedBackTableViewCell::monthName(today.month()),
                                  QString::number(today.year())}));

  // Month 13 has no name. In a new cell the month label stays empty, while the day and year still
  // come from the string.
  FeedBackTableViewCell fresh;
  fresh.setThreeModel(record(QStringLiteral("2016-13-05 10:00:00")));
  EXPECT_EQ(column(fresh), (Column{"5", "", "2016"})) << "empty in a new cell";
  // The first record sets the month to 四月. The second record's month 13 does not overwrite it, but
  // its day and year do replace the earlier ones.
  FeedBackTableViewCell reused;
  reused.setThreeModel(record(QStringLiteral("2016-04-02 10:00:00")));
  reused.setThreeModel(record(QStringLiteral("2017-13-05 10:00:00")));
  EXPECT_EQ(column(reused), (Column{"5", "四月", "2017"})) << "the earlier month in a reused cell";
}

TEST(FeedbackCell, TheMonthIsInTheDefaultFontAndTheLongestNamesShowWhole) {
  FeedBackTableViewCell cell;
  // The month label keeps the default label font, both its size and the whole font.
  EXPECT_EQ(cell.monthLab()->font().pointSize(), kit::Label().font().pointSize());
  EXPECT_TRUE(cell.monthLab()->font() == kit::Label().font());
  for (const char* askTime : {"2016-11-01", "2016-12-31"}) {
    cell.setThreeModel(record(QString::fromLatin1(askTime)));
    // The phone width is set after the model and before layoutIfNeeded, so the labels are laid out
    // at 375 points and the height is kept.
    cell.setFrame(kit::Rect(0, 0, 375, cell.frame().height()));
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.monthLab()->displayedLines(), QStringList{cell.monthLab()->text()}) << askTime;
  }
}

TEST(FeedbackCell, AnswerOrTheAutomaticAnswer) {
  FeedBackTableViewCell cell;
  // An empty answer shows the fixed automatic reply. The next record's real answer replaces it, so
  // the reply does not stick when the cell is reused.
  cell.setThreeModel(record(QStringLiteral("2016-03-05 10:20:30"), QString()));
  EXPECT_EQ(cell.inLab()->text(), QStringLiteral("自动回复:已收到您提的问题,我们会尽快回复"));
  cell.setThreeModel(record(QStringLiteral("2016-03-05 10:20:30"), QStringLiteral("您好,立即生效。")));
  EXPECT_EQ(cell.inLab()->text(), QStringLiteral("您好,立即生效。"));
  EXPECT_EQ(cell.sendLab()->text(), QStringLiteral("流量包订购后多久生效?"));
}

TEST(FeedbackCell, CircleColourFollowsTheRowAlsoWhenReused) {
  // Three colours repeat by row: index 1 is green, 2 red, 3 yellow, 4 green again.
  const char* const expected[] = {"deedback_green", "feedBack_red", "feedback_yellow",
                                  "deedback_green", "feedBack_red", "feedback_yellow"};
  // One cell serves all six rows, as a table reuses its cells.
  FeedBackTableViewCell reused;
  for (int row = 0; row < 6; ++row) {
    SCOPED_TRACE(row);
    reused.setIndex(row + 1);
    // setIndex alone is not shown. The colour is applied only in setThreeModel, so before it the
    // cell shows the previous row's colour, and a never-modelled cell shows red.
    EXPECT_EQ(reused.circleShown(), row == 0 ? QStringLiteral("feedBack_red") : QString::fromLatin1(expected[row - 1]))
        << "setting the index alone changes nothing";
    reused.setThreeModel(record(QStringLiteral("2016-03-05 10:20:30")));
    EXPECT_EQ(reused.circleShown(), QString::fromLatin1(expected[row]));
    // The image on the circle view carries the same name, so circleShown and the drawn image
    // agree.
    EXPECT_EQ(reused.circleImage()->image().name(), QString::fromLatin1(expected[row]));
  }
}

TEST(FeedbackCell, BubblesGrowWithTheirTextsAndTheRowWithThem) {
  const double width = 375;
  CustomerFeedbackPostElements shortOne = record(QStringLiteral("2016-03-05 10:20:30"));
  CustomerFeedbackPostElements longOne = shortOne;
  // 12 characters repeated 8 times gives 96, which wraps over at least three lines at 375 points.
  longOne.askContent = QString(12, QChar(u'长')).repeated(8);
  // heightForRecord is static and uses only the record and the width, so the table can size a row
  // without a cell.
  const double shortHeight = FeedBackTableViewCell::heightForRecord(shortOne, width);
  const double longHeight = FeedBackTableViewCell::heightForRecord(longOne, width);
  EXPECT_GT(longHeight, shortHeight + 40);

  auto cell = std::make_shared<FeedBackTableViewCell>();
  cell->setFrame(kit::Rect(0, 0, width, longHeight));
  cell->setThreeModel(longOne);
  cell->layoutIfNeeded();
  const kit::Rect ask = cell->sendBubble()->frame();
  const kit::Rect answer = cell->inBubble()->frame();
  EXPECT_DOUBLE_EQ(ask.minY(), 15);
  // 10 margin + 50 date column + 10 gap + 3 line + 20 puts the ask bubble at x 93.
  EXPECT_DOUBLE_EQ(ask.minX(), 10 + 50 + 10 + 3 + 20) << "20 right of the line, which is 10 right of the date";
  EXPECT_DOUBLE_EQ(ask.maxX(), width - 10);
  EXPECT_DOUBLE_EQ(answer.minY(), ask.maxY() + 15) << "the blue bubble always starts 15 below";
  // Layout and heightForRecord agree: the ask bubble starts at 15, the answer 15 below it, and the
  // row ends 5 below the answer.
  EXPECT_DOUBLE_EQ(longHeight, answer.maxY() + 5);
  // The bubble is the label's bottom plus 10 of padding, so it grows as the label wraps.
  EXPECT_DOUBLE_EQ(ask.height(), cell->sendLab()->frame().maxY() + 10);
  EXPECT_GT(cell->sendLab()->frame().height(), 3 * cell->sendLab()->font().lineHeight() - 1) << "wrapped";
  EXPECT_EQ(cell->leftTail()->frame(), kit::Rect(ask.minX() - 5, 25, 5, 10));
  // The right tail sits just past the ask bubble's right edge, 25 below the ask bubble's bottom,
  // which is 10 into the answer bubble.
  EXPECT_EQ(cell->rightTail()->frame(), kit::Rect(ask.maxX(), ask.maxY() + 25, 5, 10));
  EXPECT_DOUBLE_EQ(cell->circleImage()->frame().center().x, cell->lineView()->frame().center().x);
  EXPECT_EQ(cell->dayLab()->frame(), kit::Rect(10, 10, 50, 20));
  EXPECT_EQ(cell->yearLab()->frame(), kit::Rect(10, 50, 50, 20));
}

}  // namespace
