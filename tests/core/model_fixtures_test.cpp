// Every payload model against its fixture: the valid payload maps and writes back unchanged, and each
// mutation maps or fails exactly as its case says.
#include <gtest/gtest.h>

#include "tests/core/model_support.h"

using namespace modeltest;

namespace {

// Each instance receives one name from payloadModels(), and the model entry and the fixture are
// both looked up by that name.
class ModelFixture : public ::testing::TestWithParam<std::string> {
protected:
  [[nodiscard]] QString modelName() const { return QString::fromStdString(GetParam()); }
};

// Renders a value for failure messages. Lists and maps become compact JSON, and anything else
// falls back to toString(). The document is built in every case but is only used for lists and
// maps.
std::string str(const QVariant& v) {
  QJsonDocument doc = v.typeId() == QMetaType::QVariantList ? QJsonDocument(QJsonArray::fromVariantList(v.toList()))
                                                            : QJsonDocument(QJsonObject::fromVariantMap(v.toMap()));
  if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QVariantMap) return v.toString().toStdString();
  return doc.toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

// The fixture's "valid" payload must name exactly the model's fields, must map without error, and
// must be written back equal to itself.
TEST_P(ModelFixture, ValidPayloadMapsAndWritesBackUnchanged) {
  const ModelEntry* model = findModel(modelName());
  ASSERT_NE(model, nullptr);
  const QVariantMap fixture = loadFixture(modelName());
  const QVariantMap valid = fixture.value("valid").toMap();
  ASSERT_FALSE(valid.isEmpty());

  // The fixture names every field of the model and nothing else, so the round trip checks each one.
  QStringList keys = valid.keys();
  // Both lists are sorted so that the comparison ignores the order of fieldNames.
  QStringList fields = model->fieldNames;
  keys.sort();
  fields.sort();
  EXPECT_EQ(keys, fields);

  const MapOutcome outcome = model->fill(valid);
  ASSERT_TRUE(outcome.ok) << outcome.error.description.toStdString() << " at " << outcome.error.keyPath.toStdString();
  // Wrapping both sides in QVariant compares the written map with the fixture as whole trees.
  EXPECT_EQ(QVariant(outcome.written), QVariant(valid)) << str(outcome.written) << "\n vs \n" << str(valid);
}

// Each case edits a fresh copy of the valid payload and then expects either an exact error or a
// successful mapping. Every fixture must contain at least one failing case.
TEST_P(ModelFixture, CasesMapOrFailAsStated) {
  const ModelEntry* model = findModel(modelName());
  ASSERT_NE(model, nullptr);
  const QVariantMap fixture = loadFixture(modelName());
  const QVariantList cases = fixture.value("cases").toList();
  ASSERT_FALSE(cases.isEmpty());
  bool sawFailure = false;

  for (const QVariant& item : cases) {
    const QVariantMap c = item.toMap();
    SCOPED_TRACE(c.value("case").toString().toStdString());
    QVariant payload = fixture.value("valid");
    // Removals run before sets. A path that editAt cannot reach stops the test, so a fixture
    // cannot name a path its payload lacks.
    for (const QVariant& path : c.value("remove").toList()) {
      ASSERT_TRUE(editAt(payload, path.toString(), {}, true)) << "no " << path.toString().toStdString();
    }
    const QVariantMap sets = c.value("set").toMap();
    for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
      ASSERT_TRUE(editAt(payload, it.key(), *it, false)) << "cannot set " << it.key().toStdString();
    }

    const MapOutcome outcome = model->fill(payload);
    if (c.contains("error")) {
      sawFailure = true;
      const QVariantMap expected = c.value("error").toMap();
      ASSERT_FALSE(outcome.ok);
      EXPECT_EQ(outcome.error.domain, QVariant(ModelError::kDomain));
      EXPECT_EQ(outcome.error.code, expected.value("code").toLongLong());
      // The fixture's description goes through expandDescription before it is compared, so it is
      // not matched as raw text.
      EXPECT_EQ(outcome.error.description, expandDescription(expected.value("description").toString()));
      EXPECT_EQ(outcome.error.keyPath, expected.value("keyPath").toString());
      EXPECT_EQ(outcome.error.missingKeys, expected.value("missingKeys").toStringList());
      continue;
    }

    // A case with neither "ok" nor "error" is a fixture mistake and fails here.
    ASSERT_TRUE(c.contains("ok")) << "a case needs \"ok\" or \"error\"";
    ASSERT_TRUE(outcome.ok) << outcome.error.description.toStdString() << " at " << outcome.error.keyPath.toStdString();
    const QVariantMap ok = c.value("ok").toMap();
    for (const QVariant& path : ok.value("absent").toList()) {
      EXPECT_FALSE(valueAt(outcome.written, path.toString()).isValid()) << path.toString().toStdString();
    }
    const QVariantMap expect = ok.value("expect").toMap();
    // If "expect" is given, only its listed paths are checked. Otherwise the whole written map
    // must equal the edited payload after withoutNulls, minus the "absent" paths.
    if (!expect.isEmpty()) {
      for (auto it = expect.cbegin(); it != expect.cend(); ++it) {
        EXPECT_EQ(valueAt(outcome.written, it.key()), *it) << it.key().toStdString();
      }
    } else {
      QVariant expected = withoutNulls(payload);
      // The result of editAt is ignored here, so an absent path that the payload never had does no
      // harm.
      for (const QVariant& path : ok.value("absent").toList()) editAt(expected, path.toString(), {}, true);
      EXPECT_EQ(QVariant(outcome.written), expected) << str(outcome.written) << "\n vs \n" << str(expected);
    }
  }
  EXPECT_TRUE(sawFailure) << "each fixture shows at least one payload that does not fit";
}

// Test instances are named after the models, so each name must be a valid test identifier.
INSTANTIATE_TEST_SUITE_P(EveryPayloadModel, ModelFixture, ::testing::ValuesIn(payloadModels()),
                         [](const auto& info) { return info.param; });
