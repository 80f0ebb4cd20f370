#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/services/SocialShareConnector.h"

namespace kit {

class View;

// Shares as a user of this desktop would: a platform with a web share page opens that page in
// the browser, its address made from the platform's template with the link, title, text and
// image address filled in (each escaped as a URL component); a platform without one (the
// phone-only messengers) shows the link as a QR code to scan with the phone, whose panel reports
// state 1 when the user says it was shared and state 3 when it is closed; the text-message
// platform hands the text and link to the message program. Else state 1 once handed over (the
// browser took the page, the program the text), state 2 when that fails. Main thread.
class DesktopShareConnector : public SocialShareConnector {
public:
  struct Options {
    // Web share page addresses by platform type, with the placeholders "{url}", "{title}",
    // "{text}" and "{image}".
    std::map<int, QString> webShareTemplates;
    // Platforms shown as a QR code.
    std::set<int> qrPlatforms;
    // The platform carried by the message program.
    int smsPlatform = SocialShareService::SMS;
    // Where the QR code shows: the key window unless given.
    std::function<std::shared_ptr<View>()> host;
  };

  explicit DesktopShareConnector(Options options);

  void share(const SocialShareService::Content& content, int platformType, Result result) override;

  // The web share address for the content, or an invalid address when the template is missing
  // or does not make an http(s) address.
  [[nodiscard]] static QUrl webShareAddress(const QString& pattern, const SocialShareService::Content& content);

private:
  // False when the panel cannot show; else `ended` hears how it went.
  [[nodiscard]] bool showQrCode(const SocialShareService::Content& content, int platformType,
                                std::function<void(bool shared)> ended) const;

  Options options_;
};

}  // namespace kit
