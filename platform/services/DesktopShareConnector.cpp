/*
 * Routes a share by platform type: the text-message platform goes to the message handoff with text
 * and link as one text, platforms in qrPlatforms show a QR panel in the host view, and every other
 * type fills its web share template and opens the result in the browser. Outcomes reach the caller
 * through answer, which posts the result callback onto the main queue, so it runs after share
 * returns. Only http or https addresses with a host pass webShareAddress.
 */
#include "platform/services/DesktopShareConnector.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/host/Application.h"
#include "platform/services/ShareQrPanel.h"
#include "platform/services/SmsHandoff.h"
#include "platform/ui/Window.h"

namespace kit {

namespace {

// Percent-encodes the whole value, keeping only unreserved characters, so "a b&c" becomes
// "a%20b%26c" and cannot start a new query parameter.
QString component(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// An empty result is skipped; only Fail carries an Error with the domain and `why`, and every
// other state gets an empty Error, so `why` is ignored there.
void answer(const SocialShareConnector::Result& result, int state, const QString& why) {
  mainQueue().async([result, state, why] {
    if (result)
      result(state, state == SocialShareService::Fail ? Error(SocialShareService::kErrorDomain, 6, why) : Error());
  });
}

// The text with the link after it, for carriers that take one text only.
QString textWithLink(const SocialShareService::Content& content) {
  const QString text = content.text.isEmpty() ? content.defaultText : content.text;
  if (!content.url || content.url->isEmpty() || text.contains(*content.url)) return text;
  return text.isEmpty() ? *content.url : text + QLatin1Char(' ') + *content.url;
}

QString qrHeading(int platformType) {
  return platformType == SocialShareService::WeChatTimeline ? QStringLiteral("用手机扫一扫,分享到朋友圈")
                                                            : QStringLiteral("用手机扫一扫,分享给好友");
}

}  // namespace

DesktopShareConnector::DesktopShareConnector(Options options) : options_(std::move(options)) {
  // The default looks up the key window each time a QR panel shows, not once at construction.
  if (!options_.host) options_.host = [] { return std::static_pointer_cast<View>(Window::keyWindow()); };
}

QUrl DesktopShareConnector::webShareAddress(const QString& pattern, const SocialShareService::Content& content) {
  // An invalid address is what share treats as "no web share page".
  if (pattern.isEmpty()) return {};
  QString address = pattern;
  // Each value is escaped whole, so that nothing in it can add parameters or change the address.
  address.replace(QStringLiteral("{url}"), component(content.url.value_or(QString())));
  address.replace(QStringLiteral("{title}"), component(content.title));
  address.replace(QStringLiteral("{text}"), component(content.text.isEmpty() ? content.defaultText : content.text));
  address.replace(QStringLiteral("{image}"), component(content.imageUrl));
  // Strict parsing makes a template that yields a malformed address invalid, which the check below
  // rejects.
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // Rejects any other scheme and any address without a host, even when it parses.
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    return {};
  }
  return url;
}

void DesktopShareConnector::share(const SocialShareService::Content& content, int platformType, Result result) {
  // Checked first, so the text-message platform goes to the handoff even if it also has a template
  // or a QR entry.
  if (platformType == options_.smsPlatform) {
    const bool handed =
        SmsHandoff::current()->canSend() && SmsHandoff::current()->send(SmsHandoff::address({}, textWithLink(content)));
    answer(result, handed ? SocialShareService::Success : SocialShareService::Fail,
           QStringLiteral("no program takes text messages on this machine"));
    return;
  }
  if (options_.qrPlatforms.count(platformType)) {
    // Shared (state 1) only when the user says so on the panel; closing it is a cancel (3).
    if (!showQrCode(content, platformType, [result](bool shared) {
          answer(result, shared ? SocialShareService::Success : SocialShareService::Cancel, QString());
        })) {
      // The panel never showed, so `ended` will not be called; this is the only answer.
      answer(result, SocialShareService::Fail, QStringLiteral("the link cannot be shown as a QR code"));
    }
    return;
  }
  const auto pattern = options_.webShareTemplates.find(platformType);
  // A missing template and a template that gives no usable address fail the same way.
  const QUrl address = pattern == options_.webShareTemplates.end() ? QUrl() : webShareAddress(pattern->second, content);
  if (!address.isValid()) {
    answer(result, SocialShareService::Fail, QStringLiteral("platform %1 has no web share page").arg(platformType));
    return;
  }
  // Success here means only that the browser took the address, not that the user shared anything.
  const bool opened = Application::openURL(address);
  answer(result, opened ? SocialShareService::Success : SocialShareService::Fail,
         QStringLiteral("the browser did not take the share page"));
}

bool DesktopShareConnector::showQrCode(const SocialShareService::Content& content, int platformType,
                                       std::function<void(bool shared)> ended) const {
  // Without a link the text alone is encoded, so a share with neither gives an empty string and no
  // panel.
  const QString link = content.url && !content.url->isEmpty() ? *content.url : textWithLink(content);
  const std::shared_ptr<View> host = options_.host ? options_.host() : nullptr;
  if (link.isEmpty() || !host) return false;
  auto panel = ShareQrPanel::make(link, qrHeading(platformType));
  if (!panel) return false;
  panel->setEnded(std::move(ended));
  panel->showIn(host);
  return true;
}

}  // namespace kit
