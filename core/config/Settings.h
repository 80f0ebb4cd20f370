#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

// The settings the app and the stand-in server share: server address, envelope keys, client
// identity and platform application keys, read from a JSON file at start-up.
class Settings {
public:
  // The keys of the request and reply envelopes. Their values are secrets shared with the server:
  // nothing here prints them, and validation errors name the field, never its value.
  struct EnvelopeKeys {
    QByteArray headerKey;           // 16 uppercase hex characters, used as the 16 AES key bytes
    QByteArray defaultKeyMaterial;  // 32 uppercase hex characters, the key material without a token
    QByteArray salt;                // 978 lowercase hex characters
  };

  // Raised by shared() when the settings file is missing or invalid: the app cannot speak to its
  // server without them, so start-up stops with this message.
  class LoadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
  };

  // --- Loading

  // The process-wide settings, loaded once on first use from configPath(); FLOWAPP_SERVER, when set,
  // replaces the server address. Throws LoadError with a readable reason when that fails.
  static const Settings& shared();

  // What shared() loads: the file at configPath() with the FLOWAPP_SERVER override applied.
  [[nodiscard]] static std::optional<Settings> loadFromEnvironment(QString* error = nullptr);

  // Where shared() reads from: $FLOWAPP_CONFIG; else config/app.json next to or above the
  // executable; else $FLOW_SOURCE_DIR/config/app.json. Empty when none of them exists.
  [[nodiscard]] static QString configPath();

  // Settings from a JSON text, a JSON file or a map of the same shape (tests and the server build
  // their own this way). On failure: none, with the reason in *error when given.
  [[nodiscard]] static std::optional<Settings> fromJson(const QByteArray& json, QString* error = nullptr);
  [[nodiscard]] static std::optional<Settings> fromFile(const QString& path, QString* error = nullptr);
  [[nodiscard]] static std::optional<Settings> fromMap(const QVariantMap& map, QString* error = nullptr);

  // --- Values

  // Scheme, host and port without a trailing slash, e.g. "http://127.0.0.1:8081".
  [[nodiscard]] const QString& serverAddress() const { return serverAddress_; }
  [[nodiscard]] const EnvelopeKeys& envelope() const { return envelope_; }
  // One decimal digit: it opens the envelope header, whose fields have fixed widths.
  [[nodiscard]] int clientType() const { return clientType_; }
  // 0 to 99999: it travels in the envelope header as five digits.
  [[nodiscard]] int appVersion() const { return appVersion_; }
  // The origins ("https://act.example.com:443", kit::url::origin) whose pages may call the script
  // bridge and learn the subscriber's session; read from the list "operatorHosts". Empty when
  // none are set: the server address's origin is then the only one.
  [[nodiscard]] const QStringList& operatorOrigins() const { return operatorOrigins_; }
  [[nodiscard]] const QVariantMap& platformKeys() const { return platformKeys_; }
  // One platform key by name ("wechatAppId", "pushApiKey", ...); empty when absent.
  [[nodiscard]] QString platformKey(const QString& name) const;
  // How shares leave the app, read from the object of texts "sharing": which connector carries
  // them ("connector": "desktop" or "recording", and "recordingState"), the platforms' web share
  // address templates and the parts of the SMS invitation's download link. Empty when absent.
  [[nodiscard]] const QVariantMap& sharing() const { return sharing_; }

  // The application store: the application's store identifier, the address of the store's
  // look-up service ("/lookup?id=" is asked there; the server address when the file names none)
  // and the host of the store's product pages.
  [[nodiscard]] const QString& appStoreId() const { return appStoreId_; }
  [[nodiscard]] const QString& appStoreLookupAddress() const {
    return appStoreLookupAddress_.isEmpty() ? serverAddress_ : appStoreLookupAddress_;
  }
  [[nodiscard]] const QString& appStoreProductPageHost() const { return appStoreProductPageHost_; }

  // The bound of the picture cache on disk, from "imageCacheMegabytes" (a whole number from 1 to
  // 10000); 100 MB when the file names none.
  [[nodiscard]] qint64 imageCacheBytes() const { return imageCacheMegabytes_ * 1024 * 1024; }

  // A copy pointing at another server (the FLOWAPP_SERVER override; tests against a local server).
  [[nodiscard]] std::optional<Settings> withServerAddress(const QString& address, QString* error = nullptr) const;

private:
  Settings() = default;

  QString serverAddress_;
  EnvelopeKeys envelope_;
  int clientType_ = 0;
  int appVersion_ = 0;
  QStringList operatorOrigins_;
  QVariantMap platformKeys_;
  QVariantMap sharing_;
  QString appStoreId_;
  QString appStoreLookupAddress_;
  QString appStoreProductPageHost_;
  qint64 imageCacheMegabytes_ = 100;
};
