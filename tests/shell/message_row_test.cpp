// A message's state as the message screens read it (the status text, read, claimed) and the
// message centre's row: its icon by kind and read state, and its one-line layout.

#include <gtest/gtest.h>
#include <limits>
#include <memory>

#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Path.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "shell/MessageStatus.h"
#include "shell/MsgTableViewCell.h"
#include "tests/support/TestHome.h"

namespace {

// Each status is written in binary and left-padded with zeros to four digits. For example, 5 gives
// 101 and then 0101, and 1023 gives ten ones. Every status from 1024 up gives the same text,
// 2147483647, and every negative status gives 0000.
TEST(MessageStatusText, BinaryDigitsPaddedToFourThenSaturated) {
  struct Case {
    qint64 status;
    const char* text;
  };
  const Case cases[] = {
      {0, "0000"},
      {1, "0001"},
      {2, "0010"},
      {3, "0011"},
      {5, "0101"},
      {15, "1111"},
      {16, "10000"},
      {1023, "1111111111"},
      {1024, "2147483647"},
      {4096, "2147483647"},
      {std::numeric_limits<qint64>::max(), "2147483647"},
      {-1, "0000"},
      {-2, "0000"},
      {-1025, "0000"},
      {std::numeric_limits<qint64>::min(), "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(MessageStatus::toBinary(c.status), QString::fromLatin1(c.text));
  }
}

// For four-digit texts, read follows bit 0 and unread is its opposite. Claimed follows the
// character at index 2, so 2 (0010) and 3 (0011) are claimed. With five or more digits neither
// read nor unread holds, while claimed still reads index 2: 20 is 10100 and is claimed, and 16 is
// 10000 and is not. An input of -3 becomes 0000, so it counts as unread.
TEST(MessageStatusText, ReadUnreadAndClaimedBits) {
  struct Case {
    qint64 status;
    bool read, unread, claimed;
  };
  const Case cases[] = {
      {0, false, true, false},
      {1, true, false, false},
      {2, false, true, true},
      {3, true, false, true},
      {4, false, true, false},
      {5, true, false, false},
      // Five digits: the read test looks at "000" or "001", which is neither; index 2 is bit 2.
      {16, false, false, false},
      {17, false, false, false},
      {20, false, false, true},
      {1024, false, false, false},
      {-3, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(MessageStatus::isReadOnServer(c.status), c.read);
    EXPECT_EQ(MessageStatus::isUnreadOnServer(c.status), c.unread);
    EXPECT_EQ(MessageStatus::beansClaimed(c.status), c.claimed);
  }
}

// User defaults are reset both before and after each test, so a read list saved by one test never
// reaches the next.
class MessageRow : public ::testing::Test {
protected:
  void SetUp() override { kit::UserDefaults::resetForTesting(); }
  void TearDown() override { kit::UserDefaults::resetForTesting(); }

  // Only id, kind and status vary between records; the title, content and time are fixed, so the
  // row's icon can depend on nothing else.
  static MessageListElements record(qint64 id, qint64 sendType, qint64 status) {
    MessageListElements m;
    m.id = id;
    m.sendType = sendType;
    m.status = status;
    m.title = QStringLiteral("标题");
    m.content = QStringLiteral("内容");
    m.createTime = QStringLiteral("2026-03-05 10:20:30");
    return m;
  }

  flowtest::TestHome home_;
};

// Kind 1 chooses its icon from the status alone, so id 7 with status 0 shows unread even though 7
// is in the list. Every other kind is matched by id against the saved list and ignores its status:
// id 8 with status 1 still shows the group-unread icon.
TEST_F(MessageRow, IconTellsKindAndReadState) {
  MessageStatus::saveList(MessageStatus::kReadArrayKey, {QStringLiteral("1024"), QStringLiteral("7")});
  struct Case {
    const char* name;
    qint64 id, sendType, status;
    const char* icon;
  };
  const Case cases[] = {
      {"single read", 1, 1, 1, "msg_danyidu"},
      {"single read and claimed", 1, 1, 3, "msg_danyidu"},
      {"single read, higher bit", 1, 1, 5, "msg_danyidu"},
      {"single unread", 1, 1, 0, "msg_danweidu"},
      {"single unread but claimed", 1, 1, 2, "msg_danweidu"},
      {"single of five digits", 1, 1, 17, "msg_danweidu"},
      {"single in the read list still goes by status", 7, 1, 0, "msg_danweidu"},
      {"group in the read list", 1024, 2, 0, "msg_qunyidu"},
      {"group of another kind in the read list", 7, 3, 0, "msg_qunyidu"},
      {"group not in the list, whatever its status", 8, 2, 1, "msg_qunweidu"},
  };
  // One row is refilled for every case, so each loadCell must replace the previous icon; the
  // reported icon and the image view's image name must agree.
  auto row = std::make_shared<MsgTableViewCell>(kit::TableViewCell::Style::Default, QStringLiteral("cell"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    row->loadCell(record(c.id, c.sendType, c.status));
    EXPECT_EQ(row->iconShown(), QString::fromLatin1(c.icon));
    EXPECT_EQ(row->headImage()->image().name(), QString::fromLatin1(c.icon));
  }
}

// The saved read list is read only while the row is being filled, and MsgReadArray afterwards
// returns the list exactly as it was saved.
TEST_F(MessageRow, EveryFillingReadsTheListAsLastSaved) {
  auto row = std::make_shared<MsgTableViewCell>();
  const MessageListElements group = record(42, 2, 0);
  row->loadCell(group);
  EXPECT_EQ(row->iconShown(), QStringLiteral("msg_qunweidu")) << "no list saved yet";
  MessageStatus::saveList(MessageStatus::kReadArrayKey, {QStringLiteral("42")});
  EXPECT_EQ(row->iconShown(), QStringLiteral("msg_qunweidu")) << "nothing changes until the row is filled again";
  row->loadCell(group);
  EXPECT_EQ(row->iconShown(), QStringLiteral("msg_qunyidu"));
  EXPECT_EQ(row->MsgReadArray(), QStringList{QStringLiteral("42")});
}

// On a 375 x 71 frame the panel is 70 tall. The icon is 45 square at (15, 12.5), which centres it
// vertically: (70 - 45) / 2 = 12.5. Text starts at x 70, the icon's right edge plus 10.
TEST_F(MessageRow, OneLineTextsOnAWhitePanelWithADashedLineAtSeventy) {
  auto row = std::make_shared<MsgTableViewCell>();
  row->setFrame(kit::Rect(0, 0, 375, 71));
  MessageListElements m = record(1, 1, 0);
  m.title = QStringLiteral("一个很长很长很长很长很长很长很长很长很长很长的标题");
  row->loadCell(m);
  row->layoutIfNeeded();
  EXPECT_EQ(row->panel()->frame(), kit::Rect(0, 0, 375, 70));
  EXPECT_EQ(row->headImage()->frame(), kit::Rect(15, 12.5, 45, 45));
  const kit::Rect time = row->timeLab()->frame();
  EXPECT_DOUBLE_EQ(time.maxX(), 375 - 20);
  // The time label is as wide as its text fits when given unbounded width at height 20, so a
  // longer time pushes the title's right edge left.
  EXPECT_NEAR(time.width(), row->timeLab()->sizeThatFits(kit::Size(1e6, 20)).width, 1e-9);
  EXPECT_EQ(row->titleLab()->numberOfLines(), 1);
  EXPECT_DOUBLE_EQ(row->titleLab()->frame().minX(), 70);
  EXPECT_DOUBLE_EQ(row->titleLab()->frame().maxX(), time.minX() - 5) << "the title ends 5 points before the time";
  // The detail row sits 10 below a 20-tall title line, at 12.5 + 20 + 10 = 42.5. Its width is 375
  // - 35 - 70 = 270, fixed whatever the time says.
  EXPECT_EQ(row->datailLab()->frame(), kit::Rect(70, 12.5 + 20 + 10, 375 - 35 - 70, 20));

  // A shorter time gives the title more room.
  m.createTime = QStringLiteral("刚刚");
  // The title frame is checked straight after loadCell, with no explicit layoutIfNeeded call in
  // between.
  row->loadCell(m);
  EXPECT_GT(row->titleLab()->frame().maxX(), time.minX() - 5);

  // The dash pattern is 3 on and 1 off at width 1. It runs as one horizontal line across the full
  // 375 at y 70, the panel's bottom edge.
  const auto& dash = row->dashLine();
  EXPECT_EQ(dash->lineDashPattern(), (std::vector<double>{3, 1}));
  EXPECT_DOUBLE_EQ(dash->lineWidth(), 1);
  ASSERT_TRUE(dash->path().has_value());
  const kit::Rect line = dash->path()->bounds();
  EXPECT_DOUBLE_EQ(line.minY(), 70);
  EXPECT_DOUBLE_EQ(line.maxY(), 70);
  EXPECT_DOUBLE_EQ(line.minX(), 0);
  EXPECT_DOUBLE_EQ(line.maxX(), 375);
}

}  // namespace
