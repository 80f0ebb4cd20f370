// The settings file: where it is found, what it must hold, and that a bad key is reported by its
// name without its value.
#include "core/config/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>

#include "tests/support/TestHome.h"

namespace {

// The fixture is a valid settings map, and each refusal case starts from it and breaks one field.
// EXPECT_TRUE reports a missing fixture but carries on, and an empty read then parses to an empty
// map.
QVariantMap validMap() {
  QFile file(flowtest::fixturePath(QStringLiteral("envelope/keys.json")));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
}

// The envelope is copied out, changed and stored back, because value() returns a copy that cannot
// be edited in place.
void setEnvelopeField(QVariantMap& map, const QString& field, const QVariant& value) {
  QVariantMap envelope = map.value(QStringLiteral("envelope")).toMap();
  envelope.insert(field, value);
  map.insert(QStringLiteral("envelope"), envelope);
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
  // A null QByteArray unsets the variable, while an empty but non-null one sets it to empty; the
  // old value is read before either change.
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }
  ~ScopedEnv() {
    // had_ tells a variable that was unset from one set to empty, so each is put back in the same
    // state it was found in.
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// canonicalFilePath resolves links and "..", and gives an empty string for a missing file, so two
// routes to the same file compare equal.
QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

}  // namespace

TEST(Settings, ReadsTheAppsOwnFile) {
  QString error;
  // FLOW_SOURCE_DIR is a compile-time definition, so this reads the repository's own app.json.
  const auto settings = Settings::fromFile(QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"), &error);
  ASSERT_TRUE(settings) << error.toStdString();
  EXPECT_EQ(settings->serverAddress(), QStringLiteral("http://127.0.0.1:8081"));
  EXPECT_EQ(settings->clientType(), 4);
  EXPECT_EQ(settings->appVersion(), 410);
  // The lengths are 16, 32 and 978; the refusal cases below go one character under or over each of
  // them.
  EXPECT_EQ(settings->envelope().headerKey.size(), 16);
  EXPECT_EQ(settings->envelope().defaultKeyMaterial.size(), 32);
  EXPECT_EQ(settings->envelope().salt.size(), 978);
  EXPECT_EQ(settings->platformKey(QStringLiteral("pushApiKey")), QStringLiteral("local-push-key"));
  // An unknown platform key gives an empty string rather than a failure.
  EXPECT_EQ(settings->platformKey(QStringLiteral("noSuchKey")), QString());
  EXPECT_TRUE(settings->operatorOrigins().isEmpty());
  EXPECT_EQ(settings->sharing().value(QStringLiteral("connector")).toString(), QStringLiteral("desktop"));
  // With no imageCacheMegabytes, the default of 100 megabytes is 104857600 bytes.
  EXPECT_EQ(settings->imageCacheBytes(), 100LL * 1024 * 1024);
}

TEST(Settings, ReadsAGivenMap) {
  QVariantMap map = validMap();
  // The trailing slash here is dropped when the settings are read.
  map.insert(QStringLiteral("serverAddress"), QStringLiteral("http://10.0.0.5:8081/"));
  map.insert(QStringLiteral("operatorHosts"),
             QStringList{QStringLiteral("https://A.example"), QStringLiteral("http://b.example:8081/")});
  map.remove(QStringLiteral("platformKeys"));
  QString error;
  const auto settings = Settings::fromMap(map, &error);
  ASSERT_TRUE(settings) << error.toStdString();
  EXPECT_EQ(settings->serverAddress(), QStringLiteral("http://10.0.0.5:8081")) << "trailing slash dropped";
  EXPECT_EQ(settings->operatorOrigins(),
            (QStringList{QStringLiteral("https://a.example:443"), QStringLiteral("http://b.example:8081")}));
  EXPECT_TRUE(settings->platformKeys().isEmpty());
  EXPECT_EQ(settings->imageCacheBytes(), 100LL * 1024 * 1024) << "the default without the key";
  map.insert(QStringLiteral("imageCacheMegabytes"), 20);
  // Twenty megabytes is 20971520 bytes.
  EXPECT_EQ(Settings::fromMap(map)->imageCacheBytes(), 20LL * 1024 * 1024);
  // The header key is kept as the Latin-1 bytes of its text.
  EXPECT_EQ(settings->envelope().headerKey, map.value("envelope").toMap().value("headerKey").toString().toLatin1());
}

TEST(Settings, RefusesBadFormsNamingTheFieldNotTheValue) {
  // The good values are taken from the fixture so each case is one change away from valid, such as
  // 15 or 17 characters around the required 16.
  const QString goodHeader = validMap().value("envelope").toMap().value("headerKey").toString();
  const QString goodSalt = validMap().value("envelope").toMap().value("salt").toString();
  struct Case {
    const char* what;
    std::function<void(QVariantMap&)> change;
    const char* mentions;
    QString secret;  // a value that must not appear in the message
  };
  // Case in hex matters by field: a lowercase header key or default material is refused, and so is
  // an uppercased salt.
  const std::vector<Case> cases = {
      {"header key lowercase", [&](QVariantMap& m) { setEnvelopeField(m, "headerKey", goodHeader.toLower()); },
       "headerKey", goodHeader.toLower()},
      {"header key 15 characters", [&](QVariantMap& m) { setEnvelopeField(m, "headerKey", goodHeader.left(15)); },
       "headerKey", goodHeader.left(15)},
      {"header key 17 characters", [&](QVariantMap& m) { setEnvelopeField(m, "headerKey", goodHeader + "A"); },
       "headerKey", goodHeader + "A"},
      {"header key not hex", [](QVariantMap& m) { setEnvelopeField(m, "headerKey", "0123456789ABCDEG"); }, "headerKey",
       "0123456789ABCDEG"},
      {"header key a number", [](QVariantMap& m) { setEnvelopeField(m, "headerKey", 1234); }, "headerKey", ""},
      {"default material lowercase",
       [](QVariantMap& m) { setEnvelopeField(m, "defaultKeyMaterial", "ae03981f18a2ad5b0b124c874d3118a4"); },
       "defaultKeyMaterial", "ae03981f18a2ad5b0b124c874d3118a4"},
      {"default material 31 characters",
       [](QVariantMap& m) { setEnvelopeField(m, "defaultKeyMaterial", "AE03981F18A2AD5B0B124C874D3118A"); },
       "defaultKeyMaterial", "AE03981F18A2AD5B0B124C874D3118A"},
      {"salt uppercase", [&](QVariantMap& m) { setEnvelopeField(m, "salt", goodSalt.toUpper()); }, "salt",
       goodSalt.toUpper()},
      {"salt 977 characters", [&](QVariantMap& m) { setEnvelopeField(m, "salt", goodSalt.chopped(1)); }, "salt",
       goodSalt.chopped(1)},
      {"salt missing",
       [](QVariantMap& m) {
         QVariantMap e = m.value("envelope").toMap();
         e.remove("salt");
         m.insert("envelope", e);
       },
       "salt", ""},
      {"envelope not an object", [](QVariantMap& m) { m.insert("envelope", "keys"); }, "envelope", ""},
      {"server address missing", [](QVariantMap& m) { m.remove("serverAddress"); }, "serverAddress", ""},
      {"server address not http", [](QVariantMap& m) { m.insert("serverAddress", "ftp://127.0.0.1:21"); },
       "serverAddress", ""},
      {"server address with a path", [](QVariantMap& m) { m.insert("serverAddress", "http://host:1/share"); },
       "serverAddress", ""},
      {"server address without a host", [](QVariantMap& m) { m.insert("serverAddress", "http://"); }, "serverAddress",
       ""},
      {"client type two digits", [](QVariantMap& m) { m.insert("clientType", 10); }, "clientType", ""},
      {"client type fractional", [](QVariantMap& m) { m.insert("clientType", 4.5); }, "clientType", ""},
      {"client type as text", [](QVariantMap& m) { m.insert("clientType", "4"); }, "clientType", ""},
      {"version six digits", [](QVariantMap& m) { m.insert("appVersion", 100000); }, "appVersion", ""},
      {"version negative", [](QVariantMap& m) { m.insert("appVersion", -1); }, "appVersion", ""},
      {"picture cache of no size", [](QVariantMap& m) { m.insert("imageCacheMegabytes", 0); }, "imageCacheMegabytes",
       ""},
      {"picture cache as text", [](QVariantMap& m) { m.insert("imageCacheMegabytes", "100"); }, "imageCacheMegabytes",
       ""},
      {"operator hosts not a list", [](QVariantMap& m) { m.insert("operatorHosts", "a.example"); }, "operatorHosts",
       ""},
      {"an operator host without a scheme", [](QVariantMap& m) { m.insert("operatorHosts", QStringList{"a.example"}); },
       "operatorHosts", ""},
      {"an operator address with a path",
       [](QVariantMap& m) { m.insert("operatorHosts", QStringList{"https://a.example/act"}); }, "operatorHosts", ""},
      {"an operator address of another scheme",
       [](QVariantMap& m) { m.insert("operatorHosts", QStringList{"ftp://a.example"}); }, "operatorHosts", ""},
      {"platform key a number",
       [](QVariantMap& m) {
         m.insert("platformKeys", QVariantMap{{"qqAppId", 5}});
       },
       "platformKeys.qqAppId", ""},
      {"sharing not an object", [](QVariantMap& m) { m.insert("sharing", "desktop"); }, "sharing", ""},
      {"a sharing value a number",
       [](QVariantMap& m) {
         m.insert("sharing", QVariantMap{{"invitationPort", 8180}});
       },
       "sharing.invitationPort", ""},
  };
  // Each case must fail and must name its field in the message; where a secret is given, the
  // message must not contain it.
  for (const Case& c : cases) {
    QVariantMap map = validMap();
    c.change(map);
    QString error;
    EXPECT_FALSE(Settings::fromMap(map, &error)) << c.what;
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.mentions))) << c.what << ": " << error.toStdString();
    if (!c.secret.isEmpty()) {
      EXPECT_FALSE(error.contains(c.secret)) << c.what << " leaks the value: " << error.toStdString();
    }
  }
}

TEST(Settings, RefusesTextsThatAreNotASettingsObject) {
  // A cut-off object, a JSON array and empty text are all refused, with a message that starts with
  // "settings:".
  for (const QByteArray& json : {QByteArray("{\"serverAddress\": "), QByteArray("[1, 2]"), QByteArray("")}) {
    QString error;
    EXPECT_FALSE(Settings::fromJson(json, &error)) << json.constData();
    EXPECT_TRUE(error.startsWith(QStringLiteral("settings:"))) << error.toStdString();
  }
  QString error;
  // A file that cannot be opened is refused with a message that names its path.
  EXPECT_FALSE(Settings::fromFile(QStringLiteral("/nonexistent/app.json"), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/app.json")));
}

// A settings file is read within a bound and never waited on: a pipe in its place and a file far
// larger than any settings are refused at once, saying so.
TEST(Settings, RefusesAFileThatIsNoSettingsFileWithoutWaiting) {
  const flowtest::TestHome home;
  const QString pipe = QDir(home.path()).filePath(QStringLiteral("pipe.json"));
  // Opening a FIFO to read normally waits until a writer appears, so a reader that does not check
  // the file type would hang on it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString padded = QDir(home.path()).filePath(QStringLiteral("padded.json"));
  {
    // Good settings behind two megabytes of blanks.
    QFile file(padded);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Blanks before the object still leave valid JSON, so only the size can cause the refusal.
    file.write(QByteArray(2 * 1024 * 1024, ' '));
    file.write(QJsonDocument(QJsonObject::fromVariantMap(validMap())).toJson());
  }
  for (const auto& [path, says] : {std::pair{pipe, "not a regular file"}, std::pair{padded, "larger than"}}) {
    // The read runs on its own thread so that a hang shows up as a timeout rather than stopping
    // the run. path is captured by init-capture because a structured binding cannot be captured
    // directly in C++17.
    auto read = std::async(std::launch::async, [path = path] {
      QString error;
      const bool ok = Settings::fromFile(path, &error).has_value();
      return std::pair{ok, error};
    });
    // The 30-second bound only catches a reader that hangs; a proper refusal returns well within
    // it.
    if (read.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "the read of " << path.toStdString() << " did not end";
      // Opening the pipe for writing and closing it again releases a reader blocked on it, so the
      // thread ends and the future can be waited on.
      QFile writer(pipe);
      writer.open(QIODevice::WriteOnly);
      writer.close();
      read.wait();
      continue;
    }
    const auto [ok, error] = read.get();
    EXPECT_FALSE(ok) << path.toStdString();
    // The message must name both the path and the reason the file was refused.
    EXPECT_TRUE(error.contains(path) && error.contains(QLatin1String(says))) << error.toStdString();
  }
}

TEST(Settings, FindsItsFileFromTheEnvironmentOrTheTree) {
  const flowtest::TestHome home;
  const QString own = QDir(home.path()).filePath(QStringLiteral("own.json"));
  QVariantMap map = validMap();
  map.insert(QStringLiteral("serverAddress"), QStringLiteral("http://192.168.1.20:7000"));
  {
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson());
  }

  {
    // FLOWAPP_CONFIG names the file directly, and configPath returns it exactly as given.
    const ScopedEnv config("FLOWAPP_CONFIG", own.toUtf8());
    // FLOWAPP_SERVER is unset here so the address comes from the file.
    const ScopedEnv server("FLOWAPP_SERVER", QByteArray());
    EXPECT_EQ(Settings::configPath(), own);
    const auto settings = Settings::loadFromEnvironment();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->serverAddress(), QStringLiteral("http://192.168.1.20:7000"));
  }
  {
    const ScopedEnv config("FLOWAPP_CONFIG", own.toUtf8());
    // FLOWAPP_SERVER replaces only the server address; the keys still come from the file.
    const ScopedEnv server("FLOWAPP_SERVER", "http://127.0.0.1:45678");
    const auto settings = Settings::loadFromEnvironment();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->serverAddress(), QStringLiteral("http://127.0.0.1:45678"));
    EXPECT_EQ(settings->envelope().headerKey, map.value("envelope").toMap().value("headerKey").toString().toLatin1());
  }
  {
    const ScopedEnv config("FLOWAPP_CONFIG", own.toUtf8());
    // A bad override is refused, and the message starts with the variable's name.
    const ScopedEnv server("FLOWAPP_SERVER", "not an address");
    QString error;
    EXPECT_FALSE(Settings::loadFromEnvironment(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("FLOWAPP_SERVER"))) << error.toStdString();
  }
  {
    // A FLOWAPP_CONFIG that points at a missing file is refused, and the message names that file.
    const ScopedEnv config("FLOWAPP_CONFIG", (own + ".missing").toUtf8());
    QString error;
    EXPECT_FALSE(Settings::loadFromEnvironment(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("own.json.missing"))) << error.toStdString();
  }
  {
    // Without FLOWAPP_CONFIG: the tree above the test binary, or else the source folder; both hold
    // the same app.json in this repository.
    const ScopedEnv config("FLOWAPP_CONFIG", QByteArray());
    // FLOW_SOURCE_DIR is set in the environment here, since the search falls back to the source
    // folder.
    const ScopedEnv source("FLOW_SOURCE_DIR", FLOW_SOURCE_DIR);
    // Both sides are canonicalised because the path found may take a different route to the same
    // app.json.
    EXPECT_EQ(canonical(Settings::configPath()), canonical(QStringLiteral(FLOW_SOURCE_DIR "/config/app.json")));
  }
}

TEST(Settings, SharedIsLoadedOnceAndUsable) {
  // Every call returns the same object, and its salt has the full 978 characters.
  const Settings& first = Settings::shared();
  EXPECT_EQ(&first, &Settings::shared());
  EXPECT_EQ(first.envelope().salt.size(), 978);
}

TEST(Settings, AnotherServerKeepsTheKeys) {
  const auto base = Settings::fromMap(validMap());
  ASSERT_TRUE(base);
  // withServerAddress returns a new settings value; the original keeps the fixture's address, as
  // checked below.
  const auto moved = base->withServerAddress(QStringLiteral("http://127.0.0.1:5555"));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->serverAddress(), QStringLiteral("http://127.0.0.1:5555"));
  EXPECT_EQ(moved->envelope().salt, base->envelope().salt);
  EXPECT_EQ(base->serverAddress(), QStringLiteral("http://127.0.0.1:9"));
  QString error;
  // An address without a scheme is refused, and an error message is given.
  EXPECT_FALSE(base->withServerAddress(QStringLiteral("127.0.0.1:5555"), &error));
  EXPECT_FALSE(error.isEmpty());
}
