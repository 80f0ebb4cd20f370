/*
 * Maps an image stem to a Look made of a title, subtitle, motif and hue. lookOf first looks the
 * stem up in a fixed table of advertisement, activity, package, discount, share and task stems. A
 * stem that is not in the table but is shaped like pkg_ or dui_ followed by an amount gets a Look
 * built from that amount. Any other stem gets std::nullopt.
 */
#include "server/DemoPictures.h"

#include <QRegularExpression>

#include <map>

namespace DemoPictures {

namespace {

// One table row: a UTF-8 title and subtitle, which become QString only when lookOf returns them,
// plus the motif and hue.
struct Entry {
  const char* title;
  const char* subtitle;
  Motif motif;
  int hue;
};

// Hues the operator's campaigns use.
constexpr int kBlue = 200;
constexpr int kSky = 190;
constexpr int kOrange = 28;
constexpr int kGold = 42;
constexpr int kRed = 2;
constexpr int kPink = 335;
constexpr int kPurple = 275;
constexpr int kIndigo = 232;
constexpr int kGreen = 145;
constexpr int kTeal = 172;

// The table is a function-local static, built on the first call and then shared; C++ runs that
// first construction once even when callers arrive concurrently. An exact key here takes priority
// over the amount pattern, so dui_500 keeps its 4G subtitle instead of the generic one.
const std::map<QString, Entry>& catalogue() {
  static const std::map<QString, Entry> all{
      // Advertisements: the home ticker's, the pop-up, the bottom strip, the package pages' banners.
      {QStringLiteral("banner_sign"), {"每日签到", "连签奖励翻倍", Motif::Calendar, kBlue}},
      {QStringLiteral("banner_pkg"), {"30M流量包限时特惠", "订购即送智慧豆", Motif::Phone, kOrange}},
      {QStringLiteral("banner_dui"), {"智慧豆换流量", "100M等你来抢", Motif::Beans, kGold}},
      {QStringLiteral("banner_flow"), {"流量节", "订购流量包 赢取好礼", Motif::Gift, kPink}},
      {QStringLiteral("banner_invite"), {"邀请好友", "一起赚流量 双方都有奖", Motif::Friends, kPurple}},
      {QStringLiteral("strip_flow"), {"流量节", "订购流量包 赢取好礼", Motif::Gift, kPink}},
      {QStringLiteral("strip_invite"), {"邀请好友", "一起赚流量 双方都有奖", Motif::Friends, kPurple}},
      {QStringLiteral("popup_gift"), {"新春流量红包", "登录即领 最高1G", Motif::Gift, kRed}},
      {QStringLiteral("bottom_pay"), {"流量充值中心", "立即到账", Motif::Coin, kBlue}},
      {QStringLiteral("bottom_agio"), {"优惠专区", "会员5折起", Motif::Bag, kOrange}},
      // The activity pages' pictures across their top.
      {QStringLiteral("banner_video"), {"视频会员月卡5折", "看视频不耗流量", Motif::Video, kRed}},
      {QStringLiteral("banner_music"), {"音乐畅听包", "百万曲库免流量", Motif::Music, kGreen}},
      {QStringLiteral("banner_food"), {"外卖红包", "满30减10 每日限量", Motif::Food, kOrange}},
      {QStringLiteral("banner_charge"), {"话费充值满100减5", "每月限享一次", Motif::Coin, kBlue}},
      {QStringLiteral("banner_read"), {"阅读会员季卡", "海量好书免流量读", Motif::Book, kTeal}},
      {QStringLiteral("banner_beta"), {"新版本内测", "抢先体验 建议有礼", Motif::Star, kIndigo}},
      // Packages to order and to exchange: the data amount and the kind.
      {QStringLiteral("pkg_30"), {"30M", "省内", Motif::Phone, kBlue}},
      {QStringLiteral("pkg_100"), {"100M", "省内", Motif::Phone, kSky}},
      {QStringLiteral("pkg_300"), {"300M", "全国", Motif::Phone, kIndigo}},
      {QStringLiteral("pkg_1g"), {"1G", "全国", Motif::Phone, kPurple}},
      {QStringLiteral("pkg_50"), {"50M", "特惠", Motif::Phone, kOrange}},
      {QStringLiteral("pkg_night"), {"500M", "夜间", Motif::Moon, kIndigo}},
      {QStringLiteral("dui_500"), {"500M", "4G专享", Motif::Beans, kGold}},
      // Discount products.
      {QStringLiteral("agio_video"), {"视频会员月卡", "限时5折", Motif::Video, kRed}},
      {QStringLiteral("agio_music"), {"音乐畅听包", "百万曲库免流量", Motif::Music, kGreen}},
      {QStringLiteral("agio_game"), {"游戏礼包", "新游礼包限量领", Motif::Game, kPurple}},
      {QStringLiteral("agio_food"), {"外卖红包", "满30减10", Motif::Food, kOrange}},
      {QStringLiteral("agio_charge"), {"话费充值", "满100减5", Motif::Coin, kBlue}},
      {QStringLiteral("agio_gift"), {"新用户流量礼包", "首次登录即领", Motif::Gift, kPink}},
      {QStringLiteral("agio_movie"), {"周末电影票", "半价观影", Motif::Film, kIndigo}},
      {QStringLiteral("agio_read"), {"阅读会员季卡", "海量好书免流量", Motif::Book, kTeal}},
      // Share-to-earn campaigns: their title and line.
      {QStringLiteral("share_festival"), {"流量节狂欢", "订购流量包赢智慧豆", Motif::Gift, kPink}},
      {QStringLiteral("share_sign"), {"签到赢流量", "每天签到领智慧豆", Motif::Calendar, kBlue}},
      {QStringLiteral("share_invite"), {"邀请好友", "好友注册 双方各得流量", Motif::Friends, kPurple}},
      {QStringLiteral("share_night"), {"夜间流量包", "500M夜间流量只要5元", Motif::Moon, kIndigo}},
      {QStringLiteral("share_dui"), {"智慧豆兑换", "智慧豆可以兑换流量啦", Motif::Beans, kGold}},
      {QStringLiteral("share_agio"), {"优惠专区", "视频会员5折 音乐畅听", Motif::Video, kRed}},
      {QStringLiteral("share_spring"), {"新春红包", "新春流量红包天天领", Motif::Gift, kRed}},
      {QStringLiteral("share_4g"), {"4G专享", "4G用户专享大流量", Motif::Phone, kSky}},
      {QStringLiteral("share_ticket"), {"流量券", "流量券可以转赠好友", Motif::Ticket, kTeal}},
      {QStringLiteral("share_task"), {"每日任务", "完成任务赚智慧豆", Motif::Star, kOrange}},
      {QStringLiteral("share_weekend"), {"周末狂欢", "周末订购加倍送豆", Motif::Star, kPink}},
      {QStringLiteral("share_member"), {"会员日", "每月18日 会员专享", Motif::Star, kPurple}},
      {QStringLiteral("share_morning"), {"早鸟流量", "7点前订购 流量加送20%", Motif::Sun, kOrange}},
      {QStringLiteral("share_campus"), {"校园流量卡", "学生专享 每月30G", Motif::Book, kGreen}},
      {QStringLiteral("share_family"), {"家庭共享", "一家人共享流量", Motif::House, kTeal}},
      {QStringLiteral("share_travel"), {"旅行流量包", "7天全国流量 出游不断网", Motif::Plane, kSky}},
      {QStringLiteral("share_video"), {"视频专属流量", "追剧刷视频不限速", Motif::Video, kRed}},
      {QStringLiteral("share_music"), {"音乐流量包", "听歌免流量", Motif::Music, kGreen}},
      {QStringLiteral("share_game"), {"游戏加速包", "低延迟专属通道", Motif::Game, kPurple}},
      {QStringLiteral("share_double"), {"智慧豆翻倍", "本周分享赚豆翻倍", Motif::Beans, kGold}},
      {QStringLiteral("share_month"), {"签到满月礼", "连签30天领大礼包", Motif::Calendar, kBlue}},
      {QStringLiteral("share_help"), {"好友助力", "三位好友助力领大流量", Motif::Friends, kPink}},
      {QStringLiteral("share_owl"), {"夜猫子专享", "深夜流量五折起", Motif::Moon, kIndigo}},
      {QStringLiteral("share_bank"), {"流量银行", "没用完的流量存到下月", Motif::Piggy, kTeal}},
      {QStringLiteral("share_new"), {"新品首发", "新流量包限时优惠", Motif::Star, kOrange}},
      {QStringLiteral("share_logo"), {"雾岚星语站", "", Motif::Phone, kSky}},
      // Play tasks: the applications and accounts to recommend.
      {QStringLiteral("task_read"), {"澄川阅读", "", Motif::Book, kTeal}},
      {QStringLiteral("task_music"), {"澄川音乐", "", Motif::Music, kPink}},
      {QStringLiteral("task_follow"), {"澄川通信", "", Motif::Chat, kGreen}},
      {QStringLiteral("task_weibo"), {"雾岚星语站", "", Motif::Star, kRed}},
      {QStringLiteral("task_service"), {"澄川通信服务号", "", Motif::Chat, kBlue}},
      {QStringLiteral("task_forum"), {"雾岚星语站社区", "", Motif::Friends, kOrange}},
      {QStringLiteral("task_invite"), {"邀请好友", "", Motif::Friends, kPurple}},
      {QStringLiteral("speed_test"), {"测速", "", Motif::Phone, kBlue}},
  };
  return all;
}

}  // namespace

std::optional<Look> lookOf(const QString& stem) {
  const auto found = catalogue().find(stem);
  if (found != catalogue().end()) {
    const Entry& e = found->second;
    // The strings are converted from UTF-8 on each call, while the motif and hue are taken as
    // stored.
    return Look{QString::fromUtf8(e.title), QString::fromUtf8(e.subtitle), e.motif, e.hue};
  }
  // Exchange and package icons name their amount: "dui_200", "pkg_2g".
  static const QRegularExpression amount(QStringLiteral("^(pkg|dui)_(\\d{1,5})(g?)$"));
  const auto match = amount.match(stem);
  if (!match.hasMatch()) return std::nullopt;
  // Capture 1 is the prefix, 2 the digits and 3 either g or empty; an empty third capture means
  // the amount is in M.
  const bool exchange = match.captured(1) == QLatin1String("dui");
  const QString unit = match.captured(3).isEmpty() ? QStringLiteral("M") : QStringLiteral("G");
  // Neighbouring rows of a list differ in colour: the hue follows the amount.
  static constexpr int kHues[] = {kBlue, kGold, kPink, kOrange, kPurple, kGreen};
  // The tens of the amount pick one of six hues in turn: dui_200 gives 20 % 6 = 2, which is pink,
  // dui_50 gives 5, which is green, and pkg_2g gives 0, which is blue. Allowing at most five
  // digits keeps toInt within int.
  const int hue = kHues[(match.captured(2).toInt() / 10) % 6];
  // The title keeps the digits as written plus the unit. So dui_200 becomes 200M with subtitle 兑换
  // and the beans motif, and pkg_2g becomes 2G with 流量包 and the phone motif.
  return Look{match.captured(2) + unit, exchange ? QStringLiteral("兑换") : QStringLiteral("流量包"),
              exchange ? Motif::Beans : Motif::Phone, hue};
}

}  // namespace DemoPictures
