#include "server/ActivityPages.h"

#include <map>

namespace ActivityPages {

namespace {

struct PageText {
  const char* title;
  const char* body;
  // Extra bridge buttons for this page.
  const char* actions;
  // The campaign's picture across the top of the page; may be empty.
  const char* picture = "";
};

const std::map<QString, PageText>& pages() {
  static const std::map<QString, PageText> all{
      {QStringLiteral("activity/sign.html"),
       {"每日签到",
        "<p>每天签到领智慧豆,连续签到奖励更多。</p><div class=\"rules\"><h2>活动规则</h2><ol>"
        "<li>每天签到可领10智慧豆。</li><li>连续签到7天起每天多得5智慧豆。</li>"
        "<li>签到满30天再送100M省内流量。</li><li>智慧豆可在“兑流量”中兑换流量包。</li></ol>"
        "<p class=\"time\">活动时间:即日起至2027年3月31日</p></div>",
        "<a class=\"btn\" href=\"jscall://goPage#p#2001#p#\">去签到</a>", "/images/banner_sign.png"}},
      {QStringLiteral("activity/gift.html"),
       {"新人礼包",
        "<p>新用户注册即送流量红包,分享给好友还能再得智慧豆。</p><div class=\"rules\"><h2>活动规则</h2><ol>"
        "<li>首次登录即可领取流量红包,最高1G。</li><li>红包流量当月有效。</li>"
        "<li>每位好友通过分享注册,您再得50智慧豆。</li></ol></div>",
        "<a class=\"btn\" "
        "href=\"jscall://SocialShare#p#0#p#208#p#新人礼包#p#新用户注册即送流量红包#p##p#\">分享给好友</a>",
        "/images/popup_gift.png"}},
      {QStringLiteral("activity/flow.html"),
       {"流量节",
        "<p>流量节期间订购任意流量包,额外赠送智慧豆。</p><div class=\"rules\"><h2>活动规则</h2><ol>"
        "<li>订购30M至1G流量包,加送30至200智慧豆。</li><li>续订再送10至50智慧豆。</li>"
        "<li>赠送的智慧豆24小时内到账。</li></ol></div>",
        "<a class=\"btn\" href=\"jscall://goPage#p#1001#p#\">去充值</a>"
        "<a class=\"btn\" "
        "href=\"jscall://goPage#p#1002#p#{&quot;addFlowId&quot;:1,&quot;relationId&quot;:0}\">30M流量包</a>",
        "/images/banner_flow.png"}},
      {QStringLiteral("activity/pay.html"), {"流量充值", "<p>话费充值、流量充值一站搞定。</p>", ""}},
      {QStringLiteral("activity/red.html"),
       {"流量红包", "<p>每天来抢流量红包。</p>",
        "<a class=\"btn\" href=\"jscall://addScore#p#5#p#1001\">抢5智慧豆</a>"}},
      {QStringLiteral("activity/ticket.html"),
       {"添加流量券", "<p>输入券密即可把流量券添加到您的账户。</p>",
        "<a class=\"btn\" href=\"jscall://goPage#p#5001#p#ticket_add\">添加完成</a>"}},
      {QStringLiteral("activity/play-rule.html"),
       {"玩法规则",
        "<p>1.邀请好友注册,好友注册成功您可获得50智慧豆。</p><p>2.推荐好友订购流量包,好友订购成功您可获得智慧豆。</p>"
        "<p>3.推荐好友关注,好友关注成功您可获得智慧豆。</p>",
        ""}},
      {QStringLiteral("activity/agio1.html"), {"视频会员", "<p>视频会员月卡5折,流量免费看。</p>", ""}},
      {QStringLiteral("activity/agio2.html"), {"音乐畅听", "<p>百万曲库,免流量畅听。</p>", ""}},
      {QStringLiteral("activity/agio3.html"), {"外卖红包", "<p>满30减10,每日限量。</p>", ""}},
      {QStringLiteral("download.html"), {"下载雾岚星语站", "<p>雾岚星语站:订流量、赚流量、送流量。</p>", ""}},
  };
  return all;
}

// Pages that bring no script bridge of their own: the app gives them its "vqz" object after they
// load. The toolbox page offers one button per kind of bridge call and shows the app's answers.
const std::map<QString, const char*>& pagesWithoutBridge() {
  static const std::map<QString, const char*> all{
      {QStringLiteral("activity/toolbox.html"),
       "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
       "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
       "<title>活动工具箱</title><style>body{font-family:sans-serif;margin:0;background:#FBFBFB;color:#464646}"
       ".hero{background:#12B7F5;color:#fff;padding:20px 16px}.hero h1{margin:0 0 6px;font-size:20px}"
       ".hero p{margin:0;font-size:13px;opacity:.9}.list{padding:8px 16px}"
       ".btn{display:block;margin:10px 0;padding:11px;border-radius:5px;border:0;width:100%;font-size:15px;"
       "background:#12B7F5;color:#fff}.btn.plain{background:#fff;color:#12B7F5;border:1px solid #12B7F5}"
       "#out{margin:12px 16px;min-height:20px;font-size:13px;color:#999}</style>"
       "<script>var answers = [];"
       "function record(v){answers.push(String(v));"
       "var o=document.getElementById('out');if(o){o.textContent=answers.join(' | ');}}"
       "function onDate(param, date){record(param + '=' + date);}"
       "function onBackTaped(){record('back-taped');}</script></head>"
       "<body><div class=\"hero\"><h1>活动工具箱</h1><p>每日签到、扫码、分享,轻松赚取智慧豆。</p></div>"
       "<div class=\"list\">"
       "<button class=\"btn\" onclick=\"vqz.getUserInfo('userInfo.nickName', record)\">我的昵称</button>"
       "<button class=\"btn\" onclick=\"vqz.addScore(5, new Date().getTime())\">领取5智慧豆</button>"
       "<button class=\"btn\" onclick=\"vqz.datepicker('birthday', 'onDate')\">选择日期</button>"
       "<button class=\"btn\" onclick=\"vqz.openQR(record)\">扫一扫</button>"
       "<button class=\"btn plain\" onclick=\"vqz.SocialShare(0, 208, '活动工具箱', '一起来赚智慧豆', "
       "location.href, '')\">分享给好友</button>"
       "</div><div id=\"out\"></div></body></html>\n"},
  };
  return all;
}

}  // namespace

std::optional<QByteArray> page(const QString& path) {
  if (const auto raw = pagesWithoutBridge().find(path); raw != pagesWithoutBridge().end()) {
    return QByteArray(raw->second);
  }
  const auto found = pages().find(path);
  if (found == pages().end()) return std::nullopt;
  const PageText& text = found->second;
  QString html = QStringLiteral(
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
      "<title>%1</title><style>body{font-family:sans-serif;margin:16px;background:#FBFBFB;color:#464646}"
      "h1{color:#12B7F5;font-size:20px}.btn{display:block;margin:12px 0;padding:10px;border-radius:5px;"
      "background:#12B7F5;color:#fff;text-align:center;text-decoration:none}"
      ".hero{display:block;width:100%;border-radius:6px}.rules{background:#fff;border-radius:6px;"
      "padding:4px 14px 10px;margin:12px 0;font-size:14px;color:#666}.rules h2{font-size:16px;color:#464646}"
      ".rules ol{padding-left:20px;margin:6px 0}.rules li{margin:4px 0}.time{color:#999;font-size:13px}</style>"
      "<script>var vqz = {ready: true};"
      "function showNick(name){document.getElementById('nick').textContent = name;}</script></head>"
      "<body>%4<h1>%1</h1><p id=\"nick\"></p>%2%3"
      "<a class=\"btn\" href=\"jscall://openQR#p#showNick\">扫一扫</a>"
      "<script>location.href = 'jscall://setTitle#p#' + encodeURIComponent('%1');"
      "setTimeout(function(){location.href = 'jscall://getUserInfo#p#userInfo.nickName#p#showNick';}, 50);"
      "</script></body></html>\n");
  const QString picture =
      *text.picture ? QStringLiteral("<img class=\"hero\" src=\"%1\" alt=\"\">").arg(QString::fromUtf8(text.picture))
                    : QString();
  html =
      html.arg(QString::fromUtf8(text.title), QString::fromUtf8(text.body), QString::fromUtf8(text.actions), picture);
  return html.toUtf8();
}

}  // namespace ActivityPages
