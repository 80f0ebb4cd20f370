/*
 * Builds the invitation's download address from the sharing settings, falling back field by field
 * to the class defaults. It then either wraps that address into the built-in invitation or picks
 * the server's text instead.
 */
#include "earn/InvitationText.h"

#include <QUrl>

#include "core/config/Settings.h"
#include "core/util/CommonHelper.h"
#include "platform/foundation/Log.h"

QString InvitationText::downloadAddress(const QVariantMap& sharing, const QString& serverAddress) {
  // Every setting is read as trimmed text, so a missing key and a blank value both count as empty.
  const auto setting = [&sharing](const char* key) {
    return sharing.value(QString::fromLatin1(key)).toString().trimmed();
  };
  QUrl url;
  const QString scheme = setting("invitationScheme");
  url.setScheme(scheme.isEmpty() ? kDefaultScheme : scheme);
  const QString host = setting("invitationHost");
  url.setHost(host.isEmpty() ? QUrl(serverAddress).host() : host);
  bool numeric = false;
  const int port = setting("invitationPort").toInt(&numeric);
  // An empty port takes the default quietly. A port that is not a number, or lies outside 1 to
  // 65535 (such as "0" or "70000"), is logged and also replaced by 8180.
  if (setting("invitationPort").isEmpty()) {
    url.setPort(kDefaultPort);
  } else if (numeric && port > 0 && port < 65536) {
    url.setPort(port);
  } else {
    kit::log(QStringLiteral("invitation link: the port setting is not a port, %1 used").arg(kDefaultPort));
    url.setPort(kDefaultPort);
  }
  const QString path = setting("invitationPath");
  // A path without a leading slash gets one: "play/x.html" becomes "/play/x.html".
  url.setPath(path.isEmpty() ? kDefaultPath : (path.startsWith(u'/') ? path : u'/' + path));
  // The scheme's own port is left out, as an address is written.
  if ((url.scheme() == QLatin1String("https") && url.port() == 443) ||
      (url.scheme() == QLatin1String("http") && url.port() == 80)) {
    // Port -1 makes QUrl leave the port out, so scheme "https" with port "443" gives text with no
    // port.
    url.setPort(-1);
  }
  return url.toString();
}

QString InvitationText::downloadAddress() {
  try {
    const Settings& settings = Settings::shared();
    return downloadAddress(settings.sharing(), settings.serverAddress());
  } catch (const Settings::LoadError&) {
    return downloadAddress({}, QString());
  }
}

QString InvitationText::builtIn() { return kSentence + downloadAddress(); }

QString InvitationText::serverTextOrBuiltIn(const QVariant& serverText) {
  // Only a variant that holds a string counts; a server value of any other type gives the built-in
  // text.
  if (serverText.typeId() == QMetaType::QString && !CommonHelper::stringIsEmpty(serverText)) {
    return serverText.toString();
  }
  return builtIn();
}
