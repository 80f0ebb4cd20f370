// Parameters the server refuses: the reply says in Chinese which field it refuses and why, as the
// app shows the reply's text to the user, and changes nothing.
#include <QRegularExpression>

#include "core/model/ReplyModels.h"
#include "tests/server/ServerHarness.h"

using servertest::Reply;
using servertest::ServerFixture;

namespace {

class ParameterTest : public ServerFixture {
protected:
  void SetUp() override {
    ServerFixture::SetUp();
    signIn(QStringLiteral("13800001111"));
  }
};

TEST_F(ParameterTest, ARefusalNamesTheFieldAndWhyInChinese) {
  const QString tooLong(10000, u'名');
  struct Case {
    const char* name;
    QString cmd;
    QVariantMap params;
    QString desc;
  };
  const Case cases[] = {
      {"a nickname of ten thousand characters",
       QStringLiteral("CustomerInfoPost"),
       {{QStringLiteral("nickName"), tooLong}},
       QStringLiteral("昵称不能超过200个字(收到10000个字)")},
      // Characters, not UTF-16 units: 201 characters outside the basic plane are 402 units.
      {"an address of characters outside the basic plane",
       QStringLiteral("CustomerInfoPost"),
       {{QStringLiteral("address"), QString::fromUcs4(std::u32string(201, U'\U0001F600').data(), 201)}},
       QStringLiteral("地址不能超过200个字(收到201个字)")},
      {"a sex that is no number",
       QStringLiteral("CustomerInfoPost"),
       {{QStringLiteral("sex"), QStringLiteral("male")}},
       QStringLiteral("性别应为整数")},
      {"a city that is a fraction",
       QStringLiteral("CustomerInfoPost"),
       {{QStringLiteral("cityId"), 440300.5}},
       QStringLiteral("城市应为整数")},
      {"no message", QStringLiteral("MessageDetail"), {}, QStringLiteral("缺少消息编号")},
      {"no coupon operation",
       QStringLiteral("TicketUse"),
       {{QStringLiteral("ticketId"), 1}},
       QStringLiteral("缺少流量券操作")},
      {"an unknown coupon operation",
       QStringLiteral("TicketUse"),
       {{QStringLiteral("ticketId"), 1}, {QStringLiteral("useType"), 7}},
       QStringLiteral("流量券操作无效(应为0、1或2)")},
      {"an unknown package category",
       QStringLiteral("FlowList"),
       {{QStringLiteral("categoryId"), 9}},
       QStringLiteral("流量包分类无效(应为1至3)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An unknown coupon operation needs a coupon that may be used.
    QVariantMap params = c.params;
    if (c.cmd == QLatin1String("TicketUse") && params.contains(QStringLiteral("useType"))) {
      const auto tickets = ModelMapper::fill<TicketListNewModel>(call(QStringLiteral("TicketListNew")).data());
      ASSERT_TRUE(tickets.ok());
      for (const auto& group : tickets->groupList.value_or(std::vector<groupListModel>{})) {
        for (const auto& ticket : group.ticketList.value_or(std::vector<ticketListModel>{})) {
          if (ticket.status == 0 && ticket.isRetry == 0) params.insert(QStringLiteral("ticketId"), ticket.id);
        }
      }
    }
    const Reply reply = call(c.cmd, params);
    EXPECT_EQ(reply.code(), 1001);
    EXPECT_EQ(reply.desc().toStdString(), c.desc.toStdString());
    // The field's own name stays in the server's log.
    for (auto it = c.params.begin(); it != c.params.end(); ++it) EXPECT_FALSE(reply.desc().contains(it.key()));
  }
}

TEST_F(ParameterTest, ARefusedProfileChangesNoFieldOfIt) {
  ASSERT_EQ(call(QStringLiteral("CustomerInfoPost"), {{QStringLiteral("nickName"), QStringLiteral("晓雾")}}).code(), 0);
  // The first field is fine, the second too long: the whole save is refused.
  const Reply refused =
      call(QStringLiteral("CustomerInfoPost"),
           {{QStringLiteral("nickName"), QStringLiteral("新名字")}, {QStringLiteral("school"), QString(201, u'x')}});
  EXPECT_EQ(refused.code(), 1001);
  EXPECT_EQ(refused.desc().toStdString(), "学校不能超过200个字(收到201个字)");
  const auto detail = ModelMapper::fill<UserMsgInfoModel>(
      call(QStringLiteral("CustomerDetail")).map().value(QStringLiteral("userInfo")));
  ASSERT_TRUE(detail.ok());
  EXPECT_EQ(detail->nickName.value_or(QString()), QStringLiteral("晓雾"));
  // Exactly the limit is taken.
  EXPECT_EQ(call(QStringLiteral("CustomerInfoPost"), {{QStringLiteral("nickName"), QString(200, u'名')}}).code(), 0);
}

}  // namespace
