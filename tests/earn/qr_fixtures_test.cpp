// The QR pictures under tests/fixtures/qr: each decodes to what manifest.json says, through
// the same reader the scanner uses. The pictures are made by this file: run the test with
// FLOW_WRITE_QR_FIXTURES=1 to write them (and the manifest) again.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <gtest/gtest.h>

#include "platform/services/CodeReader.h"
#include "platform/services/MetadataObject.h"
#include "tests/earn/qr_support.h"

namespace {

using kit::CodeReader;

// Reads ask for QR codes only, so a code of any other kind in a picture would not show up among
// the texts compared below.
const QStringList kQR = {kit::MetadataObject::TypeQRCode};

// One generated picture: its file name in the fixture folder and the texts the reader must return
// for it.
struct Fixture {
  const char* file;
  QStringList texts;  // what it holds, in reading order; none: no code
};

// The one list that both writeFixtures and the tests walk; adding an entry here changes what gets
// written and what ManifestMatchesTheGenerator expects.
const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> all = {
      {"custom_mixed_case.png", {QStringLiteral("CUSTOM://AbC-12_xY")}},
      {"flowcard_empty.png", {QStringLiteral("flowcard://")}},
      {"page_pair.png", {QStringLiteral("page://5001;{\"doType\":3}")}},
      {"page_no_semicolon.png", {QStringLiteral("page://5001")}},
      {"page_two_semicolons.png", {QStringLiteral("page://1;2;3")}},
      {"encrypt.png", {QStringLiteral("encrypt://Zm9vYmFy")}},
      {"web_address.png", {QStringLiteral("http://example.com/activity?id=7")}},
      {"custom_quote.png", {QStringLiteral("custom://it's")}},
      {"custom_chinese.png", {QStringLiteral("custom://智慧豆+1#p#二")}},
      {"two_codes.png", {QStringLiteral("custom://left"), QStringLiteral("custom://right")}},
      {"no_code.png", {}},
  };
  return all;
}

// Kept out of fixtures() because makePicture cannot make it: writeFixtures writes plain text under
// this name and records a JSON null for it.
const char* const kNotAPicture = "not_a_picture.png";

QString fixtureFolder() { return flowtest::fixturePath(QStringLiteral("qr")); }

// No texts gives a picture with no code, and one text gives a single code picture. Several texts
// are drawn left to right, 360 pixels apart, on a white 720 x 360 canvas, so two_codes.png puts
// "left" at x 0 and "right" at x 360.
QImage makePicture(const Fixture& fixture) {
  if (fixture.texts.isEmpty()) return qrtest::landscapePicture();
  if (fixture.texts.size() == 1) return qrtest::codePicture(fixture.texts.first());
  QImage wide(720, 360, QImage::Format_RGB32);
  wide.fill(Qt::white);
  QPainter painter(&wide);
  for (int i = 0; i < fixture.texts.size(); ++i) {
    painter.drawImage(QPoint(i * 360, 0), qrtest::codePicture(fixture.texts[i]));
  }
  return wide;
}

// ASSERT_TRUE returns from this void function on failure, so a picture that cannot be saved leaves
// the manifest unwritten.
void writeFixtures() {
  const QDir dir(fixtureFolder());
  QDir().mkpath(dir.path());
  QJsonObject manifest;
  for (const Fixture& f : fixtures()) {
    ASSERT_TRUE(makePicture(f).save(dir.filePath(QLatin1String(f.file))));
    manifest.insert(QLatin1String(f.file), QJsonArray::fromStringList(f.texts));
  }
  QFile junk(dir.filePath(QLatin1String(kNotAPicture)));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("This file is named like a picture but holds text.\n");
  // A null value marks the non-picture, apart from the empty array that means a real picture with
  // no code.
  manifest.insert(QLatin1String(kNotAPicture), QJsonValue());
  QFile out(dir.filePath(QStringLiteral("manifest.json")));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(QJsonDocument(manifest).toJson());
}

class QrFixtures : public qrtest::ClockTest {};

TEST_F(QrFixtures, EveryPictureDecodesAsTheManifestSays) {
  // Writing comes before reading, so one run with the variable set both makes the fixtures and
  // checks them.
  if (qEnvironmentVariableIsSet("FLOW_WRITE_QR_FIXTURES")) writeFixtures();
  QFile file(QDir(fixtureFolder()).filePath(QStringLiteral("manifest.json")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "run with FLOW_WRITE_QR_FIXTURES=1 to make the fixtures";
  const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
  // One entry per fixture plus the non-picture; a manifest with an entry added or dropped fails
  // here before any file is read.
  ASSERT_EQ(manifest.size(), int(fixtures().size()) + 1);
  for (auto it = manifest.begin(); it != manifest.end(); ++it) {
    const QString path = QDir(fixtureFolder()).filePath(it.key());
    kit::Error error;
    const auto found = CodeReader::readFile(path, kQR, &error);
    // The null entry must fail as NotAPicture rather than come back as an empty result.
    if (it.value().isNull()) {
      EXPECT_TRUE(found.empty());
      EXPECT_EQ(error.code, CodeReader::NotAPicture) << it.key().toStdString();
      continue;
    }
    QStringList texts;
    for (const auto& object : found) texts << object.stringValue;
    QStringList expected;
    for (const auto& value : it.value().toArray()) expected << value.toString();
    EXPECT_EQ(texts, expected) << it.key().toStdString();
    // An empty expected list (no_code.png) must also give NoCodeFound, not just an empty result.
    if (expected.isEmpty()) EXPECT_EQ(error.code, CodeReader::NoCodeFound);
  }
}

// What the manifest promises is also what this file would make: the two cannot drift apart.
TEST_F(QrFixtures, ManifestMatchesTheGenerator) {
  // Nothing is written here, so this test needs a manifest already made by an earlier run with
  // FLOW_WRITE_QR_FIXTURES=1.
  QFile file(QDir(fixtureFolder()).filePath(QStringLiteral("manifest.json")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
  for (const Fixture& f : fixtures()) {
    EXPECT_EQ(manifest.value(QLatin1String(f.file)).toArray(), QJsonArray::fromStringList(f.texts)) << f.file;
  }
  EXPECT_TRUE(manifest.contains(QLatin1String(kNotAPicture)));
}

}  // namespace
