// Random and mutated payloads into every model's mapper: never a crash, every failure a mapper error
// of code 1, and every success writes a dictionary that maps back to the same dictionary.
#include <gtest/gtest.h>
#include <random>

#include "tests/core/model_support.h"

using namespace modeltest;

namespace {

// Produces JSON-shaped variants from a seeded mt19937. Keys come from the model's own field names
// plus a few extras, so random objects often hit real fields with values of the wrong type.
class RandomJson {
public:
  RandomJson(unsigned rngSeed, QStringList keys) : rng_(rngSeed), keys_(std::move(keys)) {
    keys_ << "x"
          << ""
          << "elements"
          << "id"
          << "pageNo";
  }

  // Up to depth 3, pick ranges over 0..7. Beyond that it is taken modulo 6, which leaves only
  // scalars and bounds nesting. For example, object(0) gives value(0), which may call array(1) and
  // then value(1), and so on, until value(4) can only return a scalar. Cases 4 and 5 make text
  // twice as likely as the other scalars.
  QVariant value(int depth) {
    const int pick = int(rng_() % (depth > 3 ? 6 : 8));
    switch (pick) {
      case 0: return QVariant::fromValue(nullptr);
      case 1: return bool(rng_() % 2);
      case 2: return integer();
      case 3: return real();
      case 4:
      case 5: return text();
      case 6: return object(depth + 1);
      default: return array(depth + 1);
    }
  }

  // Has 0 to 7 insertions. A repeated key overwrites the earlier one, so the map may hold fewer
  // entries.
  QVariantMap object(int depth) {
    QVariantMap map;
    const int n = int(rng_() % 8);
    for (int i = 0; i < n; ++i) map.insert(keys_.at(int(rng_() % keys_.size())), value(depth));
    return map;
  }

  // Holds 0 to 3 elements, and about a third of them are forced to be objects.
  QVariantList array(int depth) {
    QVariantList list;
    const int n = int(rng_() % 4);
    for (int i = 0; i < n; ++i) list.append(rng_() % 3 == 0 ? QVariant(object(depth)) : value(depth));
    return list;
  }

  // Exposed so that the mutation test draws its choices from the same seeded stream.
  std::mt19937& rng() { return rng_; }

private:
  // Half the time it returns an edge value at the 32-bit and 64-bit limits. Otherwise it returns
  // the difference of two 32-bit draws.
  QVariant integer() {
    static const qlonglong edges[] = {0,
                                      1,
                                      -1,
                                      2147483647LL,
                                      2147483648LL,
                                      -2147483649LL,
                                      std::numeric_limits<qlonglong>::max(),
                                      std::numeric_limits<qlonglong>::min()};
    if (rng_() % 2) return edges[rng_() % std::size(edges)];
    return qlonglong(rng_()) - qlonglong(rng_());
  }
  QVariant real() {
    static const double edges[] = {0.5, -2.9, 1e19, -1e19, 9.2233720368547758e18, 1e308, -0.0, 3.0};
    if (rng_() % 2) return edges[rng_() % std::size(edges)];
    return double(int(rng_())) / 7.0;
  }
  // Returns strings that are numeric, nearly numeric, blank, whitespace or non-ASCII, to probe how
  // string fields and numeric coercion behave.
  QVariant text() {
    static const char* const texts[] = {"",     "12",   "-7", " 42 ", "4x", "1.5", "99999999999999999999",
                                        "流量", "null", "+",  "-",    "\t"};
    return QString::fromUtf8(texts[rng_() % std::size(texts)]);
  }

  std::mt19937 rng_;
  QStringList keys_;
};

// Every key path of a tree, the root included as "".
void collectPaths(const QVariant& node, const QString& at, QStringList& out) {
  // The root is recorded as "", map children as dotted keys and list elements as [i]. For example,
  // {"a":[{"b":1}]} gives "", "a", "a[0]" and "a[0].b".
  out << at;
  if (node.typeId() == QMetaType::QVariantMap) {
    const QVariantMap map = node.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
      collectPaths(*it, at.isEmpty() ? it.key() : at + "." + it.key(), out);
    }
  } else if (node.typeId() == QMetaType::QVariantList) {
    const QVariantList list = node.toList();
    for (qsizetype i = 0; i < list.size(); ++i) collectPaths(list[i], at + QString("[%1]").arg(i), out);
  }
}

// A failure must carry the mapper's domain, the code kInvalidData and a description. A success
// must be a fixed point: refilling from the written map must succeed and write that same map.
void checkOutcome(const ModelEntry& model, const QVariant& payload) {
  const MapOutcome outcome = model.fill(payload);
  if (!outcome.ok) {
    EXPECT_EQ(outcome.error.domain, QVariant(ModelError::kDomain));
    EXPECT_EQ(outcome.error.code, ModelError::kInvalidData);
    EXPECT_FALSE(outcome.error.description.isEmpty());
    return;
  }
  const MapOutcome again = model.fill(outcome.written);
  ASSERT_TRUE(again.ok) << again.error.description.toStdString() << " at " << again.error.keyPath.toStdString();
  EXPECT_EQ(again.written, outcome.written);
}

// A fixed seed keeps every run the same, and each model's generator starts from it.
constexpr unsigned kSeed = 20240501;

}  // namespace

// Runs 400 inputs per model. Every fifth input is any value, so the root may be a scalar, null or
// list; the rest are objects. The check for a fatal failure is needed because an ASSERT inside
// checkOutcome only returns from that helper.
TEST(ModelFuzz, RandomValuesIntoEveryModel) {
  for (const ModelEntry& model : allModels()) {
    SCOPED_TRACE(model.name.toStdString());
    RandomJson random(kSeed, model.fieldNames);
    for (int i = 0; i < 400; ++i) {
      checkOutcome(model, i % 5 == 0 ? random.value(0) : QVariant(random.object(0)));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(ModelFuzz, MutatedFixturesIntoTheirModels) {
  for (const std::string& modelName : payloadModels()) {
    SCOPED_TRACE(modelName);
    const QString name = QString::fromStdString(modelName);
    const ModelEntry* model = findModel(name);
    ASSERT_NE(model, nullptr);
    const QVariant valid = loadFixture(name).value("valid");
    RandomJson random(kSeed, model->fieldNames);
    int failures = 0;
    for (int i = 0; i < 300; ++i) {
      QVariant payload = valid;
      // Makes 1 to 3 edits. Paths are collected again before each edit because the previous edit
      // may have changed the tree. Picking the root skips that edit.
      const int edits = 1 + int(random.rng()() % 3);
      for (int e = 0; e < edits; ++e) {
        QStringList paths;
        collectPaths(payload, QString(), paths);
        const QString path = paths.at(int(random.rng()() % paths.size()));
        if (path.isEmpty()) continue;
        // The choices are: remove the value, set it to null, wrap the current value in a
        // one-element list, or replace it with a random value.
        switch (random.rng()() % 4) {
          case 0: editAt(payload, path, {}, true); break;
          case 1: editAt(payload, path, QVariant::fromValue(nullptr), false); break;
          case 2: editAt(payload, path, QVariantList{valueAt(payload, path)}, false); break;
          default: editAt(payload, path, random.value(1), false); break;
        }
      }
      // Fills once here only to count failures; checkOutcome then fills and checks the same
      // payload again.
      const MapOutcome outcome = model->fill(payload);
      if (!outcome.ok) ++failures;
      checkOutcome(*model, payload);
      if (::testing::Test::HasFatalFailure()) return;
    }
    // Mutations hit required members often enough that some must fail; a mapper that accepts
    // everything would pass the checks above.
    if (name != "FlowTradingHistoryModel" && name != "PlayHomeModel") {
      EXPECT_GT(failures, 0);
    }
  }
}

// The object is wrapped in one list, then 200 more, giving 201 levels under flowList. That must be
// refused with kInvalidData at a key path inside the nesting. With 1 + 10 = 11 levels, the payload
// maps successfully.
TEST(ModelFuzz, DeeplyNestedArraysAreRefusedNotRecursedForever) {
  QVariant deep = QVariantList{json(R"({"id": 1, "targetId": 2, "doType": 3})")};
  for (int i = 0; i < 200; ++i) deep = QVariantList{deep};
  QVariantMap payload;
  payload.insert("flowList", deep);
  const ModelResult<PlayHomeModel> result = ModelMapper::fill<PlayHomeModel>(payload);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code, ModelError::kInvalidData);
  EXPECT_TRUE(result.error().keyPath.startsWith("flowList[0][0]"));

  QVariant shallow = QVariantList{json(R"({"id": 1, "targetId": 2, "doType": 3})")};
  for (int i = 0; i < 10; ++i) shallow = QVariantList{shallow};
  payload.insert("flowList", shallow);
  const ModelResult<PlayHomeModel> ok = ModelMapper::fill<PlayHomeModel>(payload);
  ASSERT_TRUE(ok.ok());
  ASSERT_TRUE(ok->flowList.has_value());
  // The outermost list holds a single element, so the mapped flowList has size 1.
  EXPECT_EQ(ok->flowList->size(), 1u);
}
