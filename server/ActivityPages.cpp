#include "server/ActivityPages.h"

#include <map>

namespace ActivityPages {

namespace {

// One templated page; every field is inserted as it stands, with no escaping, so body and actions
// are HTML fragments that may carry their own markup, forms and scripts.
struct PageText {
  // Used three times in the page: in <title>, in the heading and inside the single-quoted script
  // string that is passed to setTitle.
  const char* title;
  // Placed under the heading and the nickname line, before the page's action buttons.
  const char* body;
  // Extra bridge buttons for this page.
  const char* actions;
  // The campaign's picture across the top of the page; may be empty.
  const char* picture = "";
};

// Built on the first call only: C++ runs the initialisation of a local static once, even when
// threads race, and later calls only read the map. Keys are compared exactly, so a leading slash
// or other letter case finds nothing.
const std::map<QString, PageText>& pages() {
  // Entries given only three fields leave picture at its default and get no picture. In an href
  // the browser decodes &quot; before navigating, so the flow page's second button sends
  // {"addFlowId":1,"relationId":0} as its last argument. Two adjacent "#p#" give an empty
  // argument. The membership form's submitForm() returns false, so the form is never sent: it only
  // writes the chosen platform and date, or a prompt for the date, into #result.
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
      // The discount offers (享福利, 淘流量).
      {QStringLiteral("activity/agio1.html"),
       {"视频会员月卡5折",
        "<p>热门视频平台会员月卡5折开通,会员期间看视频不耗套餐流量。</p>"
        "<form class=\"form\" onsubmit=\"return submitForm()\"><h2>开通信息</h2>"
        "<label>视频平台<select id=\"platform\"><option>星河视频</option><option>澄川影视</option>"
        "<option>雾岚TV</option><option>海屿剧场</option></select></label>"
        "<label>生效日期<input id=\"start\" type=\"date\"></label>"
        "<label>会员账号<input id=\"account\" placeholder=\"视频平台的登录账号\"></label>"
        "<label>联系电话<input id=\"phone\" type=\"tel\" placeholder=\"接收开通短信的号码\"></label>"
        "<button class=\"btn\" type=\"submit\">提交开通信息</button><p id=\"result\" class=\"time\"></p></form>"
        "<script>function submitForm(){var d=document.getElementById('start').value,"
        "r=document.getElementById('result'),p=document.getElementById('platform');"
        "r.textContent=d?'已提交:'+p.options[p.selectedIndex].text+',自'+d+'起生效':'请选择生效日期';"
        "return false;}</script>"
        "<div class=\"rules\"><h2>活动规则</h2><ol>"
        "<li>月卡原价20元,活动价10元,自开通之日起30天有效。</li><li>每个号码每月限购一次。</li>"
        "<li>在视频平台使用本机号码登录即可享受免流量。</li><li>开通成功后24小时内短信通知。</li></ol>"
        "<p class=\"time\">活动时间:即日起至2027年3月31日</p></div>",
        "<a class=\"btn\" href=\"jscall://goPage#p#1001#p#\">去开通</a>", "/images/banner_video.png"}},
      {QStringLiteral("activity/agio2.html"),
       {"音乐畅听包",
        "<p>百万曲库随心听,听歌、下载不耗套餐流量。</p><div class=\"rules\"><h2>活动规则</h2><ol>"
        "<li>畅听包每月3元,订购后立即生效,次月自动续订。</li><li>可随时退订,退订后当月仍可使用。</li>"
        "<li>仅限本网号码在指定音乐应用中使用。</li></ol>"
        "<p class=\"time\">活动时间:即日起至2027年3月31日</p></div>",
        "<a class=\"btn\" href=\"jscall://goPage#p#1001#p#\">去订购</a>", "/images/banner_music.png"}},
      {QStringLiteral("activity/agio3.html"),
       {"外卖红包",
        "<p>外卖满30减10,每天10点、17点限量发放。</p><div class=\"rules\"><h2>活动规则</h2><ol>"
        "<li>红包每天每个号码限领一个,当日有效。</li><li>下单时满30元自动抵扣10元。</li>"
        "<li>红包不可转赠、不可兑现。</li><li>分享给好友,好友领取后您再得5智慧豆。</li></ol>"
        "<p class=\"time\">活动时间:即日起至2027年3月31日</p></div>",
        "<a class=\"btn\" "
        "href=\"jscall://SocialShare#p#0#p#208#p#外卖红包#p#外卖满30减10,每天限量#p##p#\">分享给好友</a>",
        "/images/banner_food.png"}},
      {QStringLiteral("activity/agio4.html"),
       {"话费充值满100减5",
        "<p>话费充值满100元立减5元,充值成功后即时到账。</p><div class=\"rules\"><h2>活动规则</h2><ol>"
        "<li>单笔充值满100元立减5元,每个号码每月限享一次。</li><li>优惠在支付时自动抵扣,无需领取。</li>"
        "<li>充值成功后话费一般5分钟内到账,高峰期可能稍有延迟。</li>"
        "<li>充值失败的款项3个工作日内原路退回。</li></ol>"
        "<p class=\"time\">活动时间:即日起至2027年6月30日</p></div>",
        "<a class=\"btn\" href=\"jscall://goPage#p#1001#p#\">立即充值</a>", "/images/banner_charge.png"}},
      {QStringLiteral("activity/agio5.html"),
       {"阅读会员季卡",
        "<p>海量好书免流量阅读,一张季卡畅读三个月。</p><div class=\"rules\"><h2>活动规则</h2><ol>"
        "<li>季卡有效期90天,自开通之日起计算。</li><li>会员期间阅读会员书库内图书不耗套餐流量。</li>"
        "<li>在“澄川阅读”中用本机号码登录即可使用。</li><li>好友通过您的分享开通,您可得20智慧豆。</li></ol>"
        "<p class=\"time\">活动时间:即日起至2027年3月31日</p></div>",
        "<a class=\"btn\" "
        "href=\"jscall://SocialShare#p#0#p#208#p#阅读会员季卡#p#海量好书免流量阅读#p##p#\">分享给好友</a>",
        "/images/banner_read.png"}},
      // The invitation to try a new version (a message to everyone).
      {QStringLiteral("activity/beta.html"),
       {"新版本体验邀请",
        "<p>新版本内测开始,抢先体验新功能,提出建议还有智慧豆奖励。</p><div class=\"rules\"><h2>参与方式</h2><ol>"
        "<li>完善个人资料即报名成功,名额满后即止。</li><li>新版本上线前会通过消息通知您下载。</li>"
        "<li>在“意见反馈”中提交使用建议,被采纳可得50智慧豆。</li></ol>"
        "<p class=\"time\">报名时间:即日起至名额报满</p></div>",
        "<a class=\"btn\" href=\"jscall://goPage#p#4001#p#\">完善资料报名</a>", "/images/banner_beta.png"}},
      {QStringLiteral("download.html"), {"下载雾岚星语站", "<p>雾岚星语站:订流量、赚流量、送流量。</p>", ""}},
  };
  // Returned by reference to the static, so a lookup copies no entry.
  return all;
}

// Pages that bring no script bridge of their own: the app gives them its "vqz" object after they
// load. The toolbox page offers one button per kind of bridge call and shows the app's answers.
const std::map<QString, const char*>& pagesWithoutBridge() {
  // Here the buttons call vqz methods directly. getUserInfo and openQR get record as a function,
  // datepicker gets the name 'onDate' as a string, and addScore and SocialShare get no callback.
  // record() appends every answer, so after answers a and b #out shows "a | b". onDate joins its
  // two arguments, giving "birthday=" followed by the date.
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
  // Returned whole; no placeholder in it is ever filled.
  return all;
}

}  // namespace

// Gives UTF-8 bytes ready to send, or std::nullopt only when neither table has the path.
std::optional<QByteArray> page(const QString& path) {
  // The raw pages are checked first, so a path present in both tables would be served from this
  // one, unchanged.
  if (const auto raw = pagesWithoutBridge().find(path); raw != pagesWithoutBridge().end()) {
    // Sent as the literal stands: no template or arg() is applied.
    return QByteArray(raw->second);
  }
  const auto found = pages().find(path);
  if (found == pages().end()) return std::nullopt;
  const PageText& text = found->second;
  // Placeholders: %1 is the title, %2 the body, %3 the actions and %4 the picture. %4 comes first
  // in <body>, so the picture sits above the heading. The shared scan button follows each page's
  // actions and hands its answer to showNick, the same function that shows the nickname. The
  // closing script sets the title through the bridge and, 50 ms later, asks for userInfo.nickName.
  // Two location.href assignments in one script turn would leave only the last navigation, so the
  // delay lets setTitle go out first.
  QString html = QStringLiteral(
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
      "<title>%1</title><style>body{font-family:sans-serif;margin:16px;background:#FBFBFB;color:#464646}"
      "h1{color:#12B7F5;font-size:20px}.btn{display:block;margin:12px 0;padding:10px;border-radius:5px;"
      "background:#12B7F5;color:#fff;text-align:center;text-decoration:none}"
      ".hero{display:block;width:100%;border-radius:6px}.rules{background:#fff;border-radius:6px;"
      "padding:4px 14px 10px;margin:12px 0;font-size:14px;color:#666}.rules h2{font-size:16px;color:#464646}"
      ".rules ol{padding-left:20px;margin:6px 0}.rules li{margin:4px 0}.time{color:#999;font-size:13px}"
      ".form{background:#fff;border-radius:6px;padding:4px 14px 10px;margin:12px 0;font-size:14px;color:#666}"
      ".form h2{font-size:16px;color:#464646}.form label{display:block;margin:8px 0}"
      ".form select,.form input{display:block;box-sizing:border-box;width:100%;height:36px;margin-top:4px;"
      "padding:0 8px;font-size:15px;color:#464646;background:#fff;border:1px solid #D6D6D6;border-radius:4px}"
      ".form .btn{width:100%;border:0;font-size:15px}</style>"
      "<script>var vqz = {ready: true};"
      "function showNick(name){document.getElementById('nick').textContent = name;}</script></head>"
      "<body>%4<h1>%1</h1><p id=\"nick\"></p>%2%3"
      "<a class=\"btn\" href=\"jscall://openQR#p#showNick\">扫一扫</a>"
      "<script>location.href = 'jscall://setTitle#p#' + encodeURIComponent('%1');"
      "setTimeout(function(){location.href = 'jscall://getUserInfo#p#userInfo.nickName#p#showNick';}, 50);"
      "</script></body></html>\n");
  // A picture whose first character is NUL, as in the three-field entries, yields an empty %4 and
  // so no <img> at all, rather than one with an empty src.
  const QString picture =
      *text.picture ? QStringLiteral("<img class=\"hero\" src=\"%1\" alt=\"\">").arg(QString::fromUtf8(text.picture))
                    : QString();
  // All four arguments go into one arg() call, which replaces %1 to %4 in a single pass. Text
  // already inserted is not scanned again, so a body containing "%2" stays as written; with
  // chained arg() calls such text would be replaced too.
  html =
      html.arg(QString::fromUtf8(text.title), QString::fromUtf8(text.body), QString::fromUtf8(text.actions), picture);
  // Encoded as UTF-8, the charset the template's meta tag declares.
  return html.toUtf8();
}

}  // namespace ActivityPages
