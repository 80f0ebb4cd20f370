#pragma once

#include <QString>
#include <QVariantMap>

// The built-in invitation a friend receives by SMS when the server's text is not used: a fixed
// sentence followed by the address of the download page. The address comes from the settings
// ("sharing": "invitationScheme", "invitationHost", "invitationPort", "invitationPath"), so an
// operator can serve it over https; a missing host is the server address's host.
class InvitationText {
public:
  InvitationText() = delete;

  static inline const QString kSentence =
      QStringLiteral("你的好友通过澄川通信官方客户端雾岚星语站邀请你一起玩，点击下载:");
  static inline const QString kDefaultScheme = QStringLiteral("http");
  static constexpr int kDefaultPort = 8180;
  static inline const QString kDefaultPath = QStringLiteral("/share-wap/wap/play/load2.html");

  // From the app's settings.
  [[nodiscard]] static QString downloadAddress();
  [[nodiscard]] static QString builtIn();
  // From given settings (tests): the "sharing" values and the server address.
  [[nodiscard]] static QString downloadAddress(const QVariantMap& sharing, const QString& serverAddress);
  // The text the server sent when it is a non-empty text, else the built-in one.
  [[nodiscard]] static QString serverTextOrBuiltIn(const QVariant& serverText);
};
