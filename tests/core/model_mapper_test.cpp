// The mapper's rules on small models: presence, null, kinds, nested records, arrays, errors and their
// key paths; the per-element list mapping; the dictionary form.
#include <QStringList>

#include <gtest/gtest.h>

#include "core/model/ModelCodec.h"
#include "platform/foundation/Json.h"
#include "tests/core/model_support.h"

using namespace modeltest;

// A model with one field of each presence and shape, declared the way reply models are.
struct RuleProbe {
  QString name;
  std::optional<QString> note;
  qint64 count = 0;
  qint32 small = 0;
  Forward target;
  std::optional<Forward> extra;
  // hops: required array of Forward records. Elements that are not objects (text, numbers, null,
  // booleans) are skipped, and arrays nested inside are flattened in order. A failing element
  // carries its index path, such as "hops[0].pageType" or "hops[1][1]".
  std::vector<Forward> hops;
  std::optional<std::vector<Forward>> spare;

  // Defined by MODEL_SCHEMA below; fill and toMap take the field table, with its names, kinds and
  // optional flags, from what this returns.
  static const ModelSchema<RuleProbe>& schema();
  // Defaulted equality compares every field, so two probes are equal only when all eight members
  // are.
  friend bool operator==(const RuleProbe&, const RuleProbe&) = default;
};

// The order of fields here is the order in which missing keys are reported. Removing "count,name"
// still yields missingKeys ["name", "count"].
MODEL_SCHEMA(RuleProbe, MODEL_FIELD(name), MODEL_FIELD(note), MODEL_FIELD(count), MODEL_FIELD(small),
             MODEL_FIELD(target), MODEL_FIELD(extra), MODEL_FIELD(hops), MODEL_FIELD(spare))

// The kinds no reply model uses but the mapper offers: flags, doubles, plain arrays and dictionaries.
struct KindsProbe {
  // flag: optional boolean. Numbers read into it (0.0 gives false), but the text "true" is a type
  // mismatch at "flag".
  std::optional<bool> flag;
  // ratio: a double. Text with blanks parses (" 3.25 " gives 3.25), while non-numeric text or an
  // object is a type mismatch at "ratio".
  double ratio = 0;
  // values: optional plain array kept as a QVariantList of any element kinds, nulls included, so
  // [1, "a", null] holds three. A QStringList also counts as an array; an object is a mismatch.
  std::optional<QVariantList> values;
  // extras: optional dictionary kept as a QVariantMap with nested values as given ({"k": [1]}
  // keeps the list). An array here is a type mismatch.
  std::optional<QVariantMap> extras;
  // maybeCount: optional integer. Unlike an optional record, text that is not a number fails the
  // whole model, with key path "maybeCount".
  std::optional<qint64> maybeCount;

  // Same role as RuleProbe::schema: the table that fill and toMap read for this model.
  static const ModelSchema<KindsProbe>& schema();
  // Member-wise defaulted equality over all five optional and plain members.
  friend bool operator==(const KindsProbe&, const KindsProbe&) = default;
};

// With only ratio given, toMap of the filled probe has exactly the key "ratio", because each none
// member is left out of the dictionary form.
MODEL_SCHEMA(KindsProbe, MODEL_FIELD(flag), MODEL_FIELD(ratio), MODEL_FIELD(values), MODEL_FIELD(extras),
             MODEL_FIELD(maybeCount))

namespace {

// A payload in which every required RuleProbe field is present and valid, with an empty hops
// array. Each rule case starts from a fresh copy, removes paths, then sets paths, so a row names
// only what differs from this base.
const char* const kProbeBase =
    R"({"name": "n", "count": 1, "small": 2, "target": {"pageType": "a", "openValue": "b"}, "hops": []})";

// Used for a required key whose value is null. arg inserts only the inner key name, for example
// "pageType", while the full path, such as "target.pageType", goes to keyPath.
const QString kNull = QStringLiteral("Invalid JSON data: Value of required model key %1 is null");

// One row of the rule table. The value of code decides which half is checked: the error fields
// when it is non-zero, and expect and absent when it is zero.
struct RuleCase {
  const char* what;
  // Parsed with json() into a map, and each entry is written with editAt. The parent of a path
  // must already exist, so "target.pageType" works only while target is in the payload. Sets are
  // applied after the removals.
  QString set;     // JSON object: key path -> value to put there
  // Split on commas with empty parts skipped, so "" removes nothing. Each path must exist, or
  // editAt returns false and the ASSERT stops the test.
  QString remove;  // comma-separated key paths to delete
  // When non-zero, fill must fail with exactly this code. Every failing row in this table uses 1.
  long code;       // 0: the payload maps
  // Compared verbatim: either one of the shared constants, kNull filled with a key, or a literal
  // naming the kind that was found instead of an object.
  QString description;
  // Dotted and indexed path to the failing value, such as "spare[1]". It is empty when the failure
  // is missing keys of the root record itself.
  QString keyPath;
  // Must equal missingKeys exactly, in schema field order. Rows whose failure is not a missing key
  // leave it empty.
  QStringList missing;
  // Each path is looked up with valueAt in the toMap output, so only the listed paths are checked.
  // An empty string skips the check entirely.
  QString expect;      // when it maps: JSON object, key path -> value in the written model
  // Checked with QVariantMap::contains on the whole string, so only top-level field names work
  // here, not dotted paths.
  QStringList absent;  // when it maps: key paths that the written model lacks
};

// A Forward that fits. Rows splice it into arrays and records with QString::arg.
const QString kFwd = QStringLiteral(R"({"pageType": "p", "openValue": "o"})");

// Rows that use arg with two arguments fill %1 and %2 in order, so "[%1, %2]" with (kFwd, bad) is
// a good element followed by a bad one at index 1.
std::vector<RuleCase> ruleCases() {
  // A Forward without openValue. Wherever it is mapped as a required record, it yields
  // kMissingKeys with missingKeys ["openValue"].
  const QString bad = QStringLiteral(R"({"pageType": "p"})");
  // json() reads through QJsonDocument, which holds a whole number past the 64-bit range as a
  // double. This is why 12345678901234567890 is expected to read into text ending in zeros, and
  // why 1e19 fails for count: it exceeds the largest qint64, about 9.22e18.
  return {
      // presence
      {"every required field present",
       "{}",
       "",
       0,
       {},
       "",
       {},
       R"({"name": "n", "count": 1, "small": 2})",
       {"note", "extra", "spare"}},
      {"missing required text", "{}", "name", 1, kMissingKeys, "", {"name"}, {}, {}},
      {"missing keys listed in field order", "{}", "count,name", 1, kMissingKeys, "", {"name", "count"}, {}, {}},
      {"missing required record", "{}", "target", 1, kMissingKeys, "", {"target"}, {}, {}},
      {"missing required array", "{}", "hops", 1, kMissingKeys, "", {"hops"}, {}, {}},
      {"missing keys reported before null values",
       R"({"name": null})",
       "count",
       1,
       kMissingKeys,
       "",
       {"count"},
       {},
       {}},
      {"keys no field names are ignored",
       R"({"unknown": 5, "name2": "x"})",
       "",
       0,
       {},
       "",
       {},
       {},
       {"unknown", "name2"}},
      // null
      {"required text null", R"({"name": null})", "", 1, kNull.arg("name"), "name", {}, {}, {}},
      {"required integer null", R"({"count": null})", "", 1, kNull.arg("count"), "count", {}, {}, {}},
      {"required record null", R"({"target": null})", "", 1, kNull.arg("target"), "target", {}, {}, {}},
      {"required array null", R"({"hops": null})", "", 1, kNull.arg("hops"), "hops", {}, {}, {}},
      {"optional text null stays none", R"({"note": null})", "", 0, {}, "", {}, {}, {"note"}},
      {"optional record null stays none", R"({"extra": null})", "", 0, {}, "", {}, {}, {"extra"}},
      {"optional array null stays none", R"({"spare": null})", "", 0, {}, "", {}, {}, {"spare"}},
      // text
      {"text from an integer", R"({"note": 12, "name": 7})", "", 0, {}, "", {}, R"({"note": "12", "name": "7"})", {}},
      {"text from a fraction", R"({"note": 12.5})", "", 0, {}, "", {}, R"({"note": "12.5"})", {}},
      // A number read into text keeps its value: every digit it needs, no exponent for the
      // magnitudes a reply holds, a whole number without a fraction.
      {"text from a fraction of seven digits",
       R"({"note": 1234567.5})",
       "",
       0,
       {},
       "",
       {},
       R"({"note": "1234567.5"})",
       {}},
      {"text from a fraction of many digits",
       R"({"note": 3.141592653589793})",
       "",
       0,
       {},
       "",
       {},
       R"({"note": "3.141592653589793"})",
       {}},
      {"text from a sum that is not exact",
       R"({"note": 0.30000000000000004})",
       "",
       0,
       {},
       "",
       {},
       R"({"note": "0.30000000000000004"})",
       {}},
      {"text from a small fraction", R"({"note": 0.0001})", "", 0, {}, "", {}, R"({"note": "0.0001"})", {}},
      {"text from a negative fraction", R"({"note": -2.25})", "", 0, {}, "", {}, R"({"note": "-2.25"})", {}},
      {"text from a whole number beyond 64 bits",
       R"({"note": 12345678901234567890})",
       "",
       0,
       {},
       "",
       {},
       R"({"note": "12345678901234567000"})",
       {}},
      {"text from a huge number", R"({"note": 1e21})", "", 0, {}, "", {}, R"({"note": "1e+21"})", {}},
      {"text from a tiny number", R"({"note": 1.5e-7})", "", 0, {}, "", {}, R"({"note": "1.5e-07"})", {}},
      {"text from a boolean", R"({"note": true})", "", 0, {}, "", {}, R"({"note": "1"})", {}},
      {"empty text is a value, not none", R"({"note": ""})", "", 0, {}, "", {}, R"({"note": ""})", {}},
      {"text from an object", R"({"note": {"a": 1}})", "", 1, kTypeMismatch, "note", {}, {}, {}},
      {"text from an array", R"({"name": ["n"]})", "", 1, kTypeMismatch, "name", {}, {}, {}},
      // integers
      {"integer from decimal text", R"({"count": "42"})", "", 0, {}, "", {}, R"({"count": 42})", {}},
      {"integer from signed text with blanks", R"({"count": " -7 "})", "", 0, {}, "", {}, R"({"count": -7})", {}},
      {"integer from a fraction truncates", R"({"count": -2.9})", "", 0, {}, "", {}, R"({"count": -2})", {}},
      {"integer from a boolean", R"({"count": true})", "", 0, {}, "", {}, R"({"count": 1})", {}},
      {"integer extremes",
       R"({"count": -9223372036854775808})",
       "",
       0,
       {},
       "",
       {},
       R"({"count": -9223372036854775808})",
       {}},
      {"integer from non-numeric text", R"({"count": "4x"})", "", 1, kTypeMismatch, "count", {}, {}, {}},
      {"integer from empty text", R"({"count": ""})", "", 1, kTypeMismatch, "count", {}, {}, {}},
      {"integer from fraction text", R"({"count": "1.5"})", "", 1, kTypeMismatch, "count", {}, {}, {}},
      {"integer from text beyond 64 bits",
       R"({"count": "99999999999999999999"})",
       "",
       1,
       kTypeMismatch,
       "count",
       {},
       {},
       {}},
      {"integer from a number beyond 64 bits", R"({"count": 1e19})", "", 1, kTypeMismatch, "count", {}, {}, {}},
      {"integer from an object", R"({"count": {}})", "", 1, kTypeMismatch, "count", {}, {}, {}},
      {"integer from an array", R"({"count": [1]})", "", 1, kTypeMismatch, "count", {}, {}, {}},
      {"32-bit integer keeps the low 32 bits", R"({"small": 4294967297})", "", 0, {}, "", {}, R"({"small": 1})", {}},
      {"32-bit integer wraps past its top",
       R"({"small": 2147483648})",
       "",
       0,
       {},
       "",
       {},
       R"({"small": -2147483648})",
       {}},
      {"32-bit integer from text", R"({"small": "-5"})", "", 0, {}, "", {}, R"({"small": -5})", {}},
      // nested records
      {"required record missing a key",
       QString(R"({"target": %1})").arg(bad),
       "",
       1,
       kMissingKeys,
       "target",
       {"openValue"},
       {},
       {}},
      {"required record a text",
       R"({"target": "p"})",
       "",
       1,
       "Invalid JSON data: Expected a JSON object but got a text",
       "target",
       {},
       {},
       {}},
      {"required record with a null inside",
       R"({"target": {"pageType": null, "openValue": "o"}})",
       "",
       1,
       kNull.arg("pageType"),
       "target.pageType",
       {},
       {},
       {}},
      {"optional record that fits",
       QString(R"({"extra": %1})").arg(kFwd),
       "",
       0,
       {},
       "",
       {},
       QString(R"({"extra": %1})").arg(kFwd),
       {}},
      {"optional record missing a key stays none",
       QString(R"({"extra": %1})").arg(bad),
       "",
       0,
       {},
       "",
       {},
       {},
       {"extra"}},
      {"optional record an array stays none", R"({"extra": []})", "", 0, {}, "", {}, {}, {"extra"}},
      // arrays of records
      {"optional array empty", R"({"spare": []})", "", 0, {}, "", {}, R"({"spare": []})", {}},
      {"optional array an object", QString(R"({"spare": %1})").arg(kFwd), "", 1, kTypeMismatch, "spare", {}, {}, {}},
      {"required array a text", R"({"hops": "p"})", "", 1, kTypeMismatch, "hops", {}, {}, {}},
      {"optional array whose second element misses a key",
       QString(R"({"spare": [%1, %2]})").arg(kFwd, bad),
       "",
       1,
       kMissingKeys,
       "spare[1]",
       {"openValue"},
       {},
       {}},
      {"elements of other kinds are skipped",
       QString(R"({"hops": ["p", 3, null, true, %1]})").arg(kFwd),
       "",
       0,
       {},
       "",
       {},
       QString(R"({"hops": [%1]})").arg(kFwd),
       {}},
      {"a bad element inside a nested array",
       QString(R"({"hops": [%1, [%1, %2]]})").arg(kFwd, bad),
       "",
       1,
       kMissingKeys,
       "hops[1][1]",
       {"openValue"},
       {},
       {}},
      {"an element with a field of the wrong kind",
       R"({"hops": [{"pageType": {}, "openValue": "o"}]})",
       "",
       1,
       kTypeMismatch,
       "hops[0].pageType",
       {},
       {},
       {}},
      {"an element with a required null",
       R"({"hops": [{"pageType": null, "openValue": "o"}]})",
       "",
       1,
       kNull.arg("pageType"),
       "hops[0].pageType",
       {},
       {},
       {}},
  };
}

}  // namespace

// Drives every row of ruleCases through the same steps: build the payload, map it to RuleProbe,
// then check either the exact error or the written dictionary form.
TEST(ModelMapperRules, EachCaseMapsOrFailsWithItsExactError) {
  for (const RuleCase& c : ruleCases()) {
    // Labels any failure with the row's what text, since all rows share these assertions.
    SCOPED_TRACE(c.what);
    // A fresh copy of the base per row keeps one row's edits from leaking into the next.
    QVariant payload = json(kProbeBase);
    // Removals run before sets, so a row can both drop a key and add or replace others in the same
    // payload.
    for (const QString& path : c.remove.split(',', Qt::SkipEmptyParts)) {
      ASSERT_TRUE(editAt(payload, path, {}, true));
    }
    // Sets go through a QVariantMap. Its sorted key order does not matter because each row's paths
    // are distinct.
    const QVariantMap sets = json(c.set).toMap();
    // With remove false, editAt inserts a missing member or replaces an existing one at the path.
    for (auto it = sets.cbegin(); it != sets.cend(); ++it) ASSERT_TRUE(editAt(payload, it.key(), *it, false));

    // The mapping under test: the whole payload into one RuleProbe, or an error.
    const ModelResult<RuleProbe> result = ModelMapper::fill<RuleProbe>(payload);
    if (c.code != 0) {
      ASSERT_FALSE(result.ok());
      // The domain is compared as a QVariant against ModelError::kDomain for every failing row.
      EXPECT_EQ(result.error().domain, QVariant(ModelError::kDomain));
      EXPECT_EQ(result.error().code, c.code);
      EXPECT_EQ(result.error().description, c.description);
      EXPECT_EQ(result.error().keyPath, c.keyPath);
      EXPECT_EQ(result.error().missingKeys, c.missing);
      // A failing row checks nothing about the written form.
      continue;
    }
    // On an unexpected failure, the message shows the mapper's description and key path, so the
    // broken rule is visible.
    ASSERT_TRUE(result.ok()) << result.error().description.toStdString() << " at "
                             << result.error().keyPath.toStdString();
    // The written form holds each field with a value. Optional fields that are none are left out,
    // which is what the absent lists rely on.
    const QVariantMap written = ModelMapper::toMap(result.value());
    if (!c.expect.isEmpty()) {
      const QVariantMap expect = json(c.expect).toMap();
      for (auto it = expect.cbegin(); it != expect.cend(); ++it) {
        // A path that leads nowhere gives an invalid QVariant, which fails this comparison against
        // any expected value.
        EXPECT_EQ(valueAt(written, it.key()), *it) << it.key().toStdString();
      }
    }
    for (const QString& path : c.absent) EXPECT_FALSE(written.contains(path)) << path.toStdString();
  }
}

// The app's own reader keeps a number written with a fraction a double, even when it is whole: as
// text it reads the way a person writes it, and back as the same value.
TEST(ModelMapperRules, NumbersWrittenWithAFractionReadIntoTextAsPeopleWriteThem) {
  // One literal written into the note field, and the exact text it must read as.
  struct Case {
    const char* json;
    const char* text;
  };
  // Whole values written with a fraction lose it ("100.0" gives "100"), "-0.0" reads as "0", and
  // "1e6" reads as "1000000".
  const Case cases[] = {
      {"1000000.0", "1000000"},
      {"2.50", "2.5"},
      {"100.0", "100"},
      {"0.0", "0"},
      {"-0.0", "0"},
      {"1e6", "1000000"},
      {"1234567.5", "1234567.5"},
      {"0.000001", "0.000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // kit::json::parse reports failure through this error, whose code stays 0 on success.
    kit::Error error;
    // The app's own reader is used instead of json(), so note arrives in the form that reader
    // produces. %1 puts the literal into the payload unchanged.
    const QVariant payload = kit::json::parse(
        QStringLiteral(R"({"name": "n", "count": 1, "small": 2, "target": {"pageType": "a", "openValue": "b"},
                          "hops": [], "note": %1})")
            .arg(QLatin1String(c.json)),
        &error);
    ASSERT_EQ(error.code, 0) << error.description.toStdString();
    const ModelResult<RuleProbe> result = ModelMapper::fill<RuleProbe>(payload);
    ASSERT_TRUE(result.ok()) << result.error().description.toStdString();
    // Note is optional, so a present number must still yield a value rather than none.
    ASSERT_TRUE(result->note.has_value());
    EXPECT_EQ(result->note->toStdString(), c.text);
    // The text must read back as the same number. For "-0.0", the text "0" gives 0.0, which
    // compares equal to -0.0 as a double.
    EXPECT_EQ(result->note->toDouble(), payload.toMap().value(QStringLiteral("note")).toDouble());
  }
}

// Arrays inside hops are flattened depth first. [[1, 2], [[3]], "x", 4] yields pageTypes 1, 2, 3,
// 4, and the text element is skipped.
TEST(ModelMapperRules, NestedArraysFlattenInOrder) {
  const QVariant payload = json(R"({"name": "n", "count": 1, "small": 2,
      "target": {"pageType": "a", "openValue": "b"},
      "hops": [[{"pageType": "1", "openValue": ""}, {"pageType": "2", "openValue": ""}],
               [[{"pageType": "3", "openValue": ""}]], "x", {"pageType": "4", "openValue": ""}]})");
  const ModelResult<RuleProbe> result = ModelMapper::fill<RuleProbe>(payload);
  ASSERT_TRUE(result.ok());
  QStringList order;
  // Collects pageType in mapped order so that the flattening order itself is checked.
  for (const Forward& hop : result->hops) order << hop.pageType;
  EXPECT_EQ(order, QStringList({"1", "2", "3", "4"}));
}

// An invalid QVariant is the only no-input case, with code 5 and kNoInput. Every other non-object
// fails with code 1 and names the kind it got, including a QByteArray holding "{}", which is not
// parsed as JSON.
TEST(ModelMapperRules, PayloadThatIsNoObject) {
  struct Case {
    QVariant payload;
    long code;
    QString description;
  };
  const std::vector<Case> cases = {
      {QVariant(), 5, kNoInput},
      {json("null"), 1, "Invalid JSON data: Expected a JSON object but got null"},
      {json("[]"), 1, "Invalid JSON data: Expected a JSON object but got an array"},
      {json(R"([{"mobile": "1", "secret": "s", "score": 1}])"), 1,
       "Invalid JSON data: Expected a JSON object but got an array"},
      {json(R"("text")"), 1, "Invalid JSON data: Expected a JSON object but got a text"},
      {json("5"), 1, "Invalid JSON data: Expected a JSON object but got an integer"},
      {json("true"), 1, "Invalid JSON data: Expected a JSON object but got a boolean"},
      {QVariant(QByteArray("{}")), 1, "Invalid JSON data: Expected a JSON object but got a value of type QByteArray"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description.toStdString());
    // UserInfo stands for any record model. An array holding one UserInfo-shaped object fails too,
    // so fill does not unwrap a one-element array.
    const ModelResult<UserInfo> result = ModelMapper::fill<UserInfo>(c.payload);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().domain, QVariant(ModelError::kDomain));
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(result.error().description, c.description);
  }
}

TEST(ModelMapperRules, MemberOfAPayloadThatIsAbsentHasNoInput) {
  // "CustomerDetail" maps the payload's "userInfo"; without it the mapper gets no value at all.
  const QVariantMap payload = json(R"({"other": 1})").toMap();
  // QVariantMap::value on an absent key returns an invalid QVariant. fill treats that as no input,
  // not as a JSON null.
  const ModelResult<UserMsgInfoModel> result = ModelMapper::fill<UserMsgInfoModel>(payload.value("userInfo"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code, ModelError::kNoInput);
  EXPECT_EQ(result.error().description, kNoInput);
}

// A large integer reads into text as its digits, 12 into nickName as "12", and "120" into score as
// 120. The unknown key "x" is ignored, and iconPath and headImage stay none.
TEST(ModelMapperRules, ValuesLandInTheirMembers) {
  const ModelResult<UserInfo> result = ModelMapper::fill<UserInfo>(
      json(R"({"mobile": 13800138000, "nickName": 12, "secret": "s", "score": "120", "x": []})"));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->mobile, "13800138000");
  EXPECT_EQ(result->nickName, std::optional<QString>("12"));
  EXPECT_EQ(result->iconPath, std::nullopt);
  EXPECT_EQ(result->headImage, std::nullopt);
  EXPECT_EQ(result->secret, "s");
  EXPECT_EQ(result->score, 120);
}

// Copying the ModelError into a kit::Error keeps domain, code and description. It equals a value
// built from those three alone, with code 1 and kMissingKeys here because score is absent.
TEST(ModelMapperRules, ErrorSlicesToThePlainErrorValue) {
  const ModelResult<UserInfo> result = ModelMapper::fill<UserInfo>(json(R"({"mobile": "1", "secret": "s"})"));
  ASSERT_FALSE(result.ok());
  // A copy as the plain type, from which domainText() then gives the domain as text.
  const kit::Error plain = result.error();
  EXPECT_EQ(plain, kit::Error(ModelError::kDomain, 1, kMissingKeys));
  EXPECT_EQ(plain.domainText(), ModelError::kDomain);
}

// Each row expects either success or a type mismatch at its key path. The first three rows are
// then mapped again to check the values that landed.
TEST(ModelMapperKinds, FlagsNumbersArraysAndDictionaries) {
  struct Case {
    const char* what;
    const char* payload;
    bool ok;
    const char* keyPath;
  };
  const std::vector<Case> cases = {
      {"all", R"({"flag": true, "ratio": 2.5, "values": [1, "a", null], "extras": {"k": [1]}, "maybeCount": 3})", true,
       ""},
      {"flag from numbers", R"({"flag": 0.0, "ratio": 1})", true, ""},
      {"ratio from text", R"({"ratio": " 3.25 "})", true, ""},
      {"flag from text", R"({"flag": "true", "ratio": 1})", false, "flag"},
      {"ratio from bad text", R"({"ratio": "x"})", false, "ratio"},
      {"ratio from an object", R"({"ratio": {}})", false, "ratio"},
      {"values from an object", R"({"ratio": 1, "values": {}})", false, "values"},
      {"extras from an array", R"({"ratio": 1, "extras": []})", false, "extras"},
      {"optional integer from text", R"({"ratio": 1, "maybeCount": "x"})", false, "maybeCount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ModelResult<KindsProbe> result = ModelMapper::fill<KindsProbe>(json(c.payload));
    EXPECT_EQ(result.ok(), c.ok);
    // Error details are checked only when failure was both expected and seen. An unexpected
    // success is reported by the ok comparison alone.
    if (!c.ok && !result.ok()) {
      EXPECT_EQ(result.error().description, kTypeMismatch);
      EXPECT_EQ(result.error().keyPath, QString(c.keyPath));
    }
  }

  // The first row mapped again, so the values of every kind can be checked.
  const ModelResult<KindsProbe> all = ModelMapper::fill<KindsProbe>(json(cases[0].payload));
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all->flag, std::optional<bool>(true));
  EXPECT_DOUBLE_EQ(all->ratio, 2.5);
  ASSERT_TRUE(all->values.has_value());
  EXPECT_EQ(all->values->size(), 3);
  // The nested list in extras is kept as a list, and its first element reads back as 1.
  EXPECT_EQ(all->extras->value("k").toList().value(0).toLongLong(), 1);
  EXPECT_EQ(all->maybeCount, std::optional<qint64>(3));
  // Row one maps the number 0.0 to false; row two maps the blank-padded text to 3.25.
  EXPECT_EQ(ModelMapper::fill<KindsProbe>(json(cases[1].payload))->flag, std::optional<bool>(false));
  EXPECT_DOUBLE_EQ(ModelMapper::fill<KindsProbe>(json(cases[2].payload))->ratio, 3.25);

  // Absent optional members stay none and leave the dictionary form.
  const ModelResult<KindsProbe> bare = ModelMapper::fill<KindsProbe>(json(R"({"ratio": 1})"));
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(ModelMapper::toMap(bare.value()).keys(), QStringList({"ratio"}));
}

// Qt container types other than the JSON ones are accepted: a QVariantHash counts as a record and
// a QStringList as a plain array.
TEST(ModelMapperKinds, QtContainerVariantsCountAsObjectsAndArrays) {
  QVariantHash hash;
  hash.insert("pageType", "p");
  hash.insert("openValue", "o");
  QVariantMap payload;
  payload.insert("title", "t");
  payload.insert("id", 1);
  payload.insert("isTop", 0);
  payload.insert("pageType", hash);
  // The hash fills the nested pageType record, and openValue "o" reaches it.
  const ModelResult<SingleAdInfo> fromHash = ModelMapper::fill<SingleAdInfo>(payload);
  ASSERT_TRUE(fromHash.ok());
  EXPECT_EQ(fromHash->pageType.openValue, "o");

  QVariantMap kinds;
  kinds.insert("ratio", 1);
  kinds.insert("values", QStringList({"a", "b"}));
  const ModelResult<KindsProbe> fromStrings = ModelMapper::fill<KindsProbe>(kinds);
  ASSERT_TRUE(fromStrings.ok());
  EXPECT_EQ(fromStrings->values, std::optional<QVariantList>(QVariantList({"a", "b"})));
}

// ---- list commands: each element on its own ----

TEST(ModelMapperLists, BadElementsAreReportedAndLeftOut) {
  // Five elements at indices 0 to 4. Element 2 lacks mobile but still maps, because mobile is
  // optional in this model, as the nullopt check shows.
  const QVariant list = json(R"([
      {"mobile": "13800000001", "createTime": "2024-01-01 00:00:00"},
      {"mobile": {"bad": 1}},
      {"createTime": "2024-01-03 00:00:00"},
      "not a record",
      null])");
  // Each element maps on its own. Good ones go to models in order, and each failure goes to errors
  // with a key path starting at its index.
  const ModelListResult<FlowTradingHistoryModel> result = ModelMapper::fillEach<FlowTradingHistoryModel>(list);
  ASSERT_EQ(result.models.size(), 2u);
  EXPECT_EQ(result.models[0].mobile, std::optional<QString>("13800000001"));
  EXPECT_EQ(result.models[1].mobile, std::nullopt);
  EXPECT_EQ(result.models[1].createTime, std::optional<QString>("2024-01-03 00:00:00"));

  // Elements 1, 3 and 4 fail in index order. Element 1 fails on a wrong kind inside it, while 3
  // and 4 are not objects at all.
  ASSERT_EQ(result.errors.size(), 3u);
  EXPECT_EQ(result.errors[0].description, kTypeMismatch);
  EXPECT_EQ(result.errors[0].keyPath, "[1].mobile");
  EXPECT_EQ(result.errors[1].description, "Invalid JSON data: Expected a JSON object but got a text");
  EXPECT_EQ(result.errors[1].keyPath, "[3]");
  EXPECT_EQ(result.errors[2].description, "Invalid JSON data: Expected a JSON object but got null");
  EXPECT_EQ(result.errors[2].keyPath, "[4]");
  // Every per-element error has code ModelError::kInvalidData, whatever its description.
  for (const ModelError& error : result.errors) EXPECT_EQ(error.code, ModelError::kInvalidData);
}

TEST(ModelMapperLists, MissingFieldInOneOfThree) {
  // The middle element lacks praiseNumber, which this model requires.
  const QVariantMap payload = json(R"({"agioList": [
      {"id": 1, "usedNumber": 1, "type": 1, "praiseNumber": 0},
      {"id": 2, "usedNumber": 1, "type": 1},
      {"id": 3, "usedNumber": 1, "type": 1, "praiseNumber": 9}]})")
                                  .toMap();
  // The list is taken out of the payload first; fillEach gets only the array value.
  const ModelListResult<AgioListModel> result = ModelMapper::fillEach<AgioListModel>(payload.value("agioList"));
  ASSERT_EQ(result.models.size(), 2u);
  EXPECT_EQ(result.models[0].id, 1);
  EXPECT_EQ(result.models[1].id, 3);
  EXPECT_EQ(result.models[1].praiseNumber, 9);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].description, kMissingKeys);
  EXPECT_EQ(result.errors[0].missingKeys, QStringList({"praiseNumber"}));
  // The error points at the element with "[1]" and names the key in missingKeys, rather than
  // reporting a path to the key.
  EXPECT_EQ(result.errors[0].keyPath, "[1]");
}

TEST(ModelMapperLists, NoListIsEmptyAndAWrongKindIsOneError) {
  // "absent" is not a key of this payload, so value() yields an invalid QVariant.
  const QVariantMap payload = json(R"({"nullList": null, "text": "x", "object": {"id": 1}})").toMap();
  // No list at all, absent or null, yields no models and no errors.
  for (const char* key : {"absent", "nullList"}) {
    const auto result = ModelMapper::fillEach<AgioListModel>(payload.value(key));
    EXPECT_TRUE(result.models.empty()) << key;
    EXPECT_TRUE(result.errors.empty()) << key;
  }
  // A text or an object where a list is expected yields one type-mismatch error and no models.
  for (const char* key : {"text", "object"}) {
    const auto result = ModelMapper::fillEach<AgioListModel>(payload.value(key));
    EXPECT_TRUE(result.models.empty()) << key;
    ASSERT_EQ(result.errors.size(), 1u) << key;
    EXPECT_EQ(result.errors[0].description, kTypeMismatch) << key;
  }
}

// ---- the dictionary form ----

TEST(ModelMapperWriter, DictionaryFormHoldsEachFieldWithAValue) {
  // iconPath and headImage stay unset, so only the four assigned fields may appear in the written
  // form.
  UserInfo info;
  info.mobile = "13800138000";
  // An empty string is a value: it is written out, and it is not turned into none.
  info.nickName = QString("");  // an empty text is a value
  info.secret = "s";
  info.score = 42;
  const QVariantMap written = ModelMapper::toMap(info);
  QStringList keys = written.keys();
  keys.sort();
  EXPECT_EQ(keys, QStringList({"mobile", "nickName", "score", "secret"}));
  // A 64-bit integer field is written as a LongLong variant.
  EXPECT_EQ(written.value("score").typeId(), QMetaType::LongLong);
  EXPECT_EQ(written.value("score").toLongLong(), 42);
  EXPECT_EQ(written.value("nickName").typeId(), QMetaType::QString);
  EXPECT_EQ(written.value("nickName").toString(), "");

  // The written form maps back to a model equal to the original.
  const ModelResult<UserInfo> back = ModelMapper::fill<UserInfo>(written);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), info);
}

TEST(ModelMapperWriter, NestedRecordsAndArraysBecomeMapsAndLists) {
  // theCopyContent is never set, so it is absent from the written form.
  ShareTypeListResponse reply;
  ShareContentType way;
  way.id = -3;
  way.shareTypeId = 6;
  way.shareTypeIcon = "icon";
  way.shareTypeName = "短信";
  // Two equal elements check that each becomes its own map in order.
  reply.shareTypeList = {way, way};
  reply.score = 5;
  const QVariantMap written = ModelMapper::toMap(reply);
  EXPECT_FALSE(written.contains("theCopyContent"));
  const QVariantList ways = written.value("shareTypeList").toList();
  ASSERT_EQ(ways.size(), 2);
  EXPECT_EQ(ways[0].typeId(), QMetaType::QVariantMap);
  // id is written as Int because the first field of ShareContentType is Integer32, as the schema
  // check at the end also expects.
  EXPECT_EQ(ways[0].toMap().value("id").typeId(), QMetaType::Int);
  EXPECT_EQ(ways[0].toMap().value("id").toInt(), -3);
  EXPECT_EQ(ways[1].toMap().value("shareTypeName").toString(), "短信");

  // toList on the array alone gives the same list as the array member inside toMap.
  EXPECT_EQ(ModelMapper::toList(reply.shareTypeList), ways);
  const ModelResult<ShareTypeListResponse> back = ModelMapper::fill<ShareTypeListResponse>(written);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), reply);
}

TEST(ModelMapperWriter, PlainRecordsFilledFieldByField) {
  // The session manager makes a sign-in reply by hand with only the user and the token.
  LoginResponse login;
  // Only the user and the token are set; every other member keeps its default.
  login.userInfo.mobile = "13800138000";
  login.userInfo.secret = "s";
  login.accessToken = "tok";
  const QVariantMap written = ModelMapper::toMap(login);
  // sysConfigList is written even though it was never set, while inviteCode, which was also not
  // set, is absent.
  EXPECT_TRUE(written.contains("sysConfigList"));
  EXPECT_FALSE(written.contains("inviteCode"));
  EXPECT_EQ(written.value("accessToken").toString(), "tok");
  // Fill reads back the written form into a reply equal to the hand-built one.
  EXPECT_EQ(ModelMapper::fill<LoginResponse>(written).value(), login);

  // The feedback screen's local echo of a question just sent.
  CustomerFeedbackPostElements echo;
  echo.askContent = "问题";
  echo.answerContent = "自动回复:已收到您提的问题,我们会尽快回复";
  // The echo keeps the default id 0 and an empty askTime, and it still survives the round trip
  // below.
  EXPECT_EQ(echo.id, 0);
  EXPECT_TRUE(echo.askTime.isEmpty());
  EXPECT_EQ(ModelMapper::fill<CustomerFeedbackPostElements>(ModelMapper::toMap(echo)).value(), echo);
}

TEST(ModelMapperWriter, UserInfoCopyKeepsNumberNameAndAvatarOnly) {
  UserInfo full;
  full.mobile = "13800138000";
  full.nickName = "小明";
  full.iconPath = "http://127.0.0.1/a.png";
  full.headImage = "AAAA";
  full.secret = "s";
  full.score = 9;
  // initWithUserInfo copies only mobile, nickName and iconPath. headImage, secret and score stay
  // at their defaults in the copy.
  const UserInfo copy = UserInfo::initWithUserInfo(full);
  EXPECT_EQ(copy.mobile, full.mobile);
  EXPECT_EQ(copy.nickName, full.nickName);
  EXPECT_EQ(copy.iconPath, full.iconPath);
  EXPECT_EQ(copy.headImage, std::nullopt);
  EXPECT_TRUE(copy.secret.isEmpty());
  EXPECT_EQ(copy.score, 0);
}

TEST(ModelMapperSchemas, EveryModelNamesItsFieldsOnceAndAfterItsMembers) {
  // Each registered model must list at least one field.
  for (const ModelEntry& model : allModels()) {
    SCOPED_TRACE(model.name.toStdString());
    EXPECT_FALSE(model.fieldNames.isEmpty());
    QStringList names = model.fieldNames;
    // removeDuplicates returns how many names it dropped, so 0 means each name occurs once.
    EXPECT_EQ(names.removeDuplicates(), 0);
  }
  // Integers are required in every reply model; the table says which texts, records and arrays are not.
  const auto& fields = homeModel::schema().fields;
  QStringList optional;
  for (const auto& field : fields) {
    if (field.optional) optional << field.name;
  }
  // Exactly these two fields of homeModel are optional, in this order.
  EXPECT_EQ(optional, QStringList({"dlgAd", "bottomAd"}));
  // Field 0 is a record and field 5 an array of records.
  EXPECT_EQ(fields[0].kind, FieldKind::Record);
  EXPECT_EQ(fields[5].kind, FieldKind::RecordArray);
  // Field 0 of ShareContentType is a 32-bit integer, which is why its id is written as Int.
  EXPECT_EQ(ShareContentType::schema().fields[0].kind, FieldKind::Integer32);
}
