/*
 * Loads the app's settings from a JSON file into a Settings value, checking the type and range of
 * each field. The path runs from shared() through loadFromEnvironment, which picks the file, to
 * fromFile (bounded read), fromJson (parse) and fromMap (validation); a set FLOWAPP_SERVER then
 * replaces the address through withServerAddress. Each step returns nullopt and writes a reason
 * through the optional error pointer, so only the first failure is reported. shared() loads once
 * and keeps either the result or the failure text for the life of the process, throwing LoadError
 * on every call after a failed load.
 */
#include "core/config/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>
#include <mutex>

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"

namespace {

// Looked for in the executable's directory and each directory above it, then under
// FLOW_SOURCE_DIR.
const QString kConfigRelative = QStringLiteral("config/app.json");

// Writes the reason only when the caller passed a pointer, and always returns false, so callers
// can write "return fail(...)".
bool fail(QString* error, const QString& reason) {
  if (error) {
    *error = reason;
  }
  return false;
}

// The origin an entry of "operatorHosts" names: an http or https address with nothing after its
// port but an optional "/".
std::optional<QString> originOnly(const QString& text) {
  const QString origin = kit::url::origin(text);
  const QUrl parsed(text, QUrl::StrictMode);
  if (origin.isEmpty() || !parsed.userInfo().isEmpty() || parsed.hasQuery() || parsed.hasFragment() ||
      (!parsed.path().isEmpty() && parsed.path() != u"/")) {
    return std::nullopt;
  }
  return origin;
}

// A text value of the map; QByteArray is accepted too so that maps built in code may hold keys as bytes.
std::optional<QString> textValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::QByteArray: return QString::fromLatin1(value.toByteArray());
    default: return std::nullopt;
  }
}

// An integral number (JSON numbers arrive as doubles).
std::optional<long long> integerValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = value.toDouble();
      // For example, 3.0 gives 3, while 3.5, NaN and infinity give nothing. The bound keeps the
      // value where doubles hold whole numbers exactly, so the cast cannot overflow.
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        return static_cast<long long>(d);
      }
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// True for an empty text; readKey's length check rejects that case first.
bool isHex(const QString& text, bool upper) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool digit = u >= u'0' && u <= u'9';
    // Only one letter case is allowed, so "AbCd" fails whichever case is asked for.
    const bool letter = upper ? (u >= u'A' && u <= u'F') : (u >= u'a' && u <= u'f');
    if (!digit && !letter) {
      return false;
    }
  }
  return true;
}

// Checks one envelope key's form. The message names the field and the expected form only: the
// value is a secret and must not reach a log through an error text.
bool readKey(const QVariantMap& envelope, const QString& field, int length, bool upper, QByteArray* out,
             QString* error) {
  const auto text = textValue(envelope.value(field));
  const QString form = QStringLiteral("%1 %2 hexadecimal digits").arg(length).arg(upper ? "uppercase" : "lowercase");
  if (!text) {
    return fail(error, QStringLiteral("settings: envelope.%1 is missing or not a text (expected %2)").arg(field, form));
  }
  if (text->size() != length || !isHex(*text, upper)) {
    return fail(error, QStringLiteral("settings: envelope.%1 must be %2").arg(field, form));
  }
  *out = text->toLatin1();
  return true;
}

// "http://host:port" without a path; a trailing slash is dropped so that URLs can be appended.
std::optional<QString> normalisedServerAddress(const QString& text, QString* error) {
  QString address = text.trimmed();
  while (address.endsWith(u'/')) {
    address.chop(1);
  }
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() || !url.path().isEmpty() ||
      url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) {
    // The message quotes the text as given, not the trimmed one.
    fail(error, QStringLiteral("settings: serverAddress \"%1\" is not of the form http://host:port").arg(text));
    return std::nullopt;
  }
  return address;
}

QString executableDir() {
  if (QCoreApplication::instance()) {
    return QCoreApplication::applicationDirPath();
  }
  // Without a QCoreApplication, the directory comes from the /proc link to the running binary.
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

}  // namespace

// --- Loading

const Settings& Settings::shared() {
  // call_once keeps concurrent first callers from loading twice. A failure is stored as well, so
  // later calls rethrow the same message without reading the file again.
  static std::once_flag once;
  // Never destroyed: workers read the settings until the process ends.
  static kit::NoDestructor<std::optional<Settings>> settings;
  static kit::NoDestructor<QString> failure;
  std::call_once(once, [] { *settings = loadFromEnvironment(failure.get()); });
  if (!*settings) {
    throw LoadError(failure->toStdString());
  }
  return **settings;
}

std::optional<Settings> Settings::loadFromEnvironment(QString* error) {
  // A named file that is missing is reported as such, not replaced by another one.
  const QString named = qEnvironmentVariable("FLOWAPP_CONFIG");
  // A set FLOWAPP_CONFIG is passed on as given, so fromFile reports why it could not be read;
  // configPath searches only when the variable is unset.
  const QString path = named.isEmpty() ? configPath() : named;
  if (path.isEmpty()) {
    fail(error, QStringLiteral("settings: no settings file found (set FLOWAPP_CONFIG or install config/app.json)"));
    return std::nullopt;
  }
  auto settings = fromFile(path, error);
  const QString server = qEnvironmentVariable("FLOWAPP_SERVER");
  // A failed load keeps its own error, and an empty FLOWAPP_SERVER leaves the file's address in
  // place.
  if (!settings || server.isEmpty()) {
    return settings;
  }
  // The reason is collected separately so that the reported message names the environment variable
  // first.
  QString reason;
  settings = settings->withServerAddress(server, &reason);
  if (!settings) {
    fail(error, QStringLiteral("FLOWAPP_SERVER: ") + reason);
  }
  return settings;
}

QString Settings::configPath() {
  const QString fromEnv = qEnvironmentVariable("FLOWAPP_CONFIG");
  if (!fromEnv.isEmpty()) {
    // A named file that does not exist yields an empty path rather than a search elsewhere.
    return QFileInfo::exists(fromEnv) ? QFileInfo(fromEnv).absoluteFilePath() : QString();
  }
  QDir dir(executableDir());
  // Takes the first config/app.json found, walking from the executable's directory toward the
  // root; cdUp fails at the root and ends the loop.
  for (;;) {
    const QString candidate = dir.filePath(kConfigRelative);
    if (QFileInfo(candidate).isFile()) {
      return candidate;
    }
    if (!dir.cdUp()) {
      break;
    }
  }
  const QString source = qEnvironmentVariable("FLOW_SOURCE_DIR");
  if (!source.isEmpty()) {
    const QString candidate = QDir(source).filePath(kConfigRelative);
    if (QFileInfo(candidate).isFile()) {
      return candidate;
    }
  }
  return QString();
}

std::optional<Settings> Settings::fromFile(const QString& path, QString* error) {
  // Settings are a few kilobytes: a file far larger is not one.
  constexpr qsizetype kMostBytes = 1024 * 1024;
  QByteArray json;
  QString why;
  if (!kit::Paths::readFile(path, &json, &why, kMostBytes)) {
    fail(error, QStringLiteral("settings: %1").arg(why));
    return std::nullopt;
  }
  QString reason;
  auto settings = fromJson(json, &reason);
  if (!settings) {
    // The path is appended so that the message says which file held the bad value.
    fail(error, QStringLiteral("%1 (in %2)").arg(reason, path));
  }
  return settings;
}

std::optional<Settings> Settings::fromJson(const QByteArray& json, QString* error) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    // The offset counts bytes into the input.
    fail(error, QStringLiteral("settings: not valid JSON at offset %1: %2")
                    .arg(parseError.offset)
                    .arg(parseError.errorString()));
    return std::nullopt;
  }
  if (!document.isObject()) {
    fail(error, QStringLiteral("settings: the top level must be a JSON object"));
    return std::nullopt;
  }
  // toVariantMap turns every JSON number into a double, which is why integerValue accepts
  // whole-valued doubles.
  return fromMap(document.object().toVariantMap(), error);
}

std::optional<Settings> Settings::fromMap(const QVariantMap& map, QString* error) {
  // Optional fields that are absent keep the default member values.
  Settings settings;

  const auto server = textValue(map.value(QStringLiteral("serverAddress")));
  if (!server) {
    fail(error, QStringLiteral("settings: serverAddress is missing or not a text"));
    return std::nullopt;
  }
  // normalisedServerAddress has already written its own message through error.
  const auto address = normalisedServerAddress(*server, error);
  if (!address) {
    return std::nullopt;
  }
  settings.serverAddress_ = *address;

  const QVariant envelopeValue = map.value(QStringLiteral("envelope"));
  if (envelopeValue.typeId() != QMetaType::QVariantMap) {
    fail(error, QStringLiteral("settings: envelope is missing or not an object"));
    return std::nullopt;
  }
  const QVariantMap envelope = envelopeValue.toMap();
  EnvelopeKeys& keys = settings.envelope_;
  // Keys are checked in order (16 uppercase, 32 uppercase, then 978 lowercase digits), and the
  // chain stops at the first bad one, so the error names that key.
  if (!readKey(envelope, QStringLiteral("headerKey"), 16, true, &keys.headerKey, error) ||
      !readKey(envelope, QStringLiteral("defaultKeyMaterial"), 32, true, &keys.defaultKeyMaterial, error) ||
      !readKey(envelope, QStringLiteral("salt"), 978, false, &keys.salt, error)) {
    return std::nullopt;
  }

  const auto clientType = integerValue(map.value(QStringLiteral("clientType")));
  // A missing value, a fraction such as 2.5, or a value outside 0 to 9 all fail with the same
  // message.
  if (!clientType || *clientType < 0 || *clientType > 9) {
    fail(error, QStringLiteral("settings: clientType must be a whole number from 0 to 9"));
    return std::nullopt;
  }
  settings.clientType_ = static_cast<int>(*clientType);

  const auto appVersion = integerValue(map.value(QStringLiteral("appVersion")));
  if (!appVersion || *appVersion < 0 || *appVersion > 99999) {
    fail(error, QStringLiteral("settings: appVersion must be a whole number from 0 to 99999"));
    return std::nullopt;
  }
  settings.appVersion_ = static_cast<int>(*appVersion);

  // Checked only when present; a value of 0 or above 10000 fails.
  if (map.contains(QStringLiteral("imageCacheMegabytes"))) {
    const auto megabytes = integerValue(map.value(QStringLiteral("imageCacheMegabytes")));
    if (!megabytes || *megabytes < 1 || *megabytes > 10000) {
      fail(error, QStringLiteral("settings: imageCacheMegabytes must be a whole number from 1 to 10000"));
      return std::nullopt;
    }
    settings.imageCacheMegabytes_ = *megabytes;
  }

  // The origins (scheme, host and port) whose pages may call the script bridge; the setting keeps
  // its first name, "operatorHosts".
  if (map.contains(QStringLiteral("operatorHosts"))) {
    const QString listError =
        QStringLiteral("settings: operatorHosts must be a list of origins such as \"https://act.example.com:8443\"");
    const QVariant origins = map.value(QStringLiteral("operatorHosts"));
    // A QStringList is accepted too, for maps built in code. One bad entry rejects the whole
    // settings, and duplicate origins are kept as given.
    if (origins.typeId() != QMetaType::QVariantList && origins.typeId() != QMetaType::QStringList) {
      fail(error, listError);
      return std::nullopt;
    }
    for (const QVariant& entry : origins.toList()) {
      const auto text = textValue(entry);
      const std::optional<QString> origin = text ? originOnly(*text) : std::nullopt;
      if (!origin) {
        fail(error, listError);
        return std::nullopt;
      }
      settings.operatorOrigins_.append(*origin);
    }
  }

  if (map.contains(QStringLiteral("platformKeys"))) {
    const QVariant platform = map.value(QStringLiteral("platformKeys"));
    if (platform.typeId() != QMetaType::QVariantMap) {
      fail(error, QStringLiteral("settings: platformKeys must be an object of texts"));
      return std::nullopt;
    }
    const QVariantMap platformMap = platform.toMap();
    // Entries are copied in QVariantMap's sorted key order, and the first non-text value stops the
    // load with its key named.
    for (auto it = platformMap.cbegin(); it != platformMap.cend(); ++it) {
      const auto text = textValue(it.value());
      if (!text) {
        fail(error, QStringLiteral("settings: platformKeys.%1 must be a text").arg(it.key()));
        return std::nullopt;
      }
      settings.platformKeys_.insert(it.key(), *text);
    }
  }

  if (map.contains(QStringLiteral("sharing"))) {
    const QVariant sharing = map.value(QStringLiteral("sharing"));
    if (sharing.typeId() != QMetaType::QVariantMap) {
      fail(error, QStringLiteral("settings: sharing must be an object of texts"));
      return std::nullopt;
    }
    const QVariantMap sharingMap = sharing.toMap();
    for (auto it = sharingMap.cbegin(); it != sharingMap.cend(); ++it) {
      const auto text = textValue(it.value());
      if (!text) {
        fail(error, QStringLiteral("settings: sharing.%1 must be a text").arg(it.key()));
        return std::nullopt;
      }
      settings.sharing_.insert(it.key(), *text);
    }
  }

  if (map.contains(QStringLiteral("appStore"))) {
    const QVariant store = map.value(QStringLiteral("appStore"));
    if (store.typeId() != QMetaType::QVariantMap) {
      fail(error, QStringLiteral("settings: appStore must be an object of texts"));
      return std::nullopt;
    }
    const QVariantMap storeMap = store.toMap();
    // Pairs each JSON key with the member it fills. An absent key leaves that member untouched; a
    // present one must be a text.
    const std::pair<const char*, QString*> fields[] = {{"storeId", &settings.appStoreId_},
                                                       {"lookupAddress", &settings.appStoreLookupAddress_},
                                                       {"productPageHost", &settings.appStoreProductPageHost_}};
    for (const auto& [name, target] : fields) {
      const QString key = QString::fromLatin1(name);
      if (!storeMap.contains(key)) continue;
      const auto text = textValue(storeMap.value(key));
      if (!text) {
        fail(error, QStringLiteral("settings: appStore.%1 must be a text").arg(key));
        return std::nullopt;
      }
      *target = *text;
    }
    if (!settings.appStoreLookupAddress_.isEmpty()) {
      // The lookup address is held to the same http(s)://host:port form as the server address,
      // with trailing slashes dropped.
      const auto lookup = normalisedServerAddress(settings.appStoreLookupAddress_, error);
      if (!lookup) return std::nullopt;
      settings.appStoreLookupAddress_ = *lookup;
    }
  }

  return settings;
}

// --- Values

QString Settings::platformKey(const QString& name) const { return platformKeys_.value(name).toString(); }

std::optional<Settings> Settings::withServerAddress(const QString& address, QString* error) const {
  const auto normalised = normalisedServerAddress(address, error);
  if (!normalised) {
    return std::nullopt;
  }
  // Every other field is copied unchanged, and the original is not modified, so the value held by
  // shared() keeps its address.
  Settings copy = *this;
  copy.serverAddress_ = *normalised;
  return copy;
}
