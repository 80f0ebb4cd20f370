#pragma once

// Shared helpers of the reply-model tests: JSON text to QVariant, fixtures, key paths into QVariant
// trees, and a registry of every model so that tables can name them.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/model/ReplyModels.h"
#include "tests/support/TestHome.h"

namespace modeltest {

// The fixed descriptions the mapper reports; fixtures abbreviate the two long ones.
inline const QString kMissingKeys = QStringLiteral(
    "Invalid JSON data. Required JSON keys are missing from the input. Check the error user information.");
inline const QString kTypeMismatch =
    QStringLiteral("Invalid JSON data. The JSON type mismatches the expected type. Check the error user information.");
inline const QString kNoInput = QStringLiteral("Initializing model with nil input object.");

inline QString expandDescription(const QString& text) {
  if (text == QLatin1String("missing")) return kMissingKeys;
  if (text == QLatin1String("mismatch")) return kTypeMismatch;
  return text;
}

// Any JSON value, scalars included (wrapped in an array for the reader). Invalid text fails the test.
inline QVariant json(const QString& text) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(("[" + text + "]").toUtf8(), &error);
  if (error.error != QJsonParseError::NoError) {
    ADD_FAILURE() << "bad JSON in test: " << error.errorString().toStdString() << " in " << text.toStdString();
    return {};
  }
  return doc.array().toVariantList().value(0);
}

inline QVariantMap loadFixture(const QString& model) {
  QFile file(flowtest::fixturePath(QStringLiteral("models/%1.json").arg(model)));
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "missing fixture for " << model.toStdString();
    return {};
  }
  return json(QString::fromUtf8(file.readAll())).toMap();
}

// ---- key paths "a.b[1].c" into QVariant trees ----

struct PathStep {
  QString key;     // a member, or
  int index = -1;  // an array position
};

inline std::vector<PathStep> parsePath(const QString& path) {
  std::vector<PathStep> steps;
  static const QRegularExpression token(QStringLiteral(R"(([^.\[\]]+)|\[(\d+)\])"));
  auto it = token.globalMatch(path);
  while (it.hasNext()) {
    const auto m = it.next();
    if (m.hasCaptured(1))
      steps.push_back({m.captured(1), -1});
    else
      steps.push_back({QString(), m.captured(2).toInt()});
  }
  return steps;
}

inline QVariant* childOf(QVariant& node, const PathStep& step) {
  // Detach through the variant's own data so that edits reach the tree.
  if (step.index < 0) {
    if (node.typeId() != QMetaType::QVariantMap) return nullptr;
    auto& map = *static_cast<QVariantMap*>(node.data());
    auto found = map.find(step.key);
    return found == map.end() ? nullptr : &found.value();
  }
  if (node.typeId() != QMetaType::QVariantList) return nullptr;
  auto& list = *static_cast<QVariantList*>(node.data());
  return step.index < list.size() ? &list[step.index] : nullptr;
}

// The value at a path, or an invalid variant when the path leads nowhere.
inline QVariant valueAt(QVariant root, const QString& path) {
  QVariant* node = &root;
  for (const PathStep& step : parsePath(path)) {
    node = childOf(*node, step);
    if (!node) return {};
  }
  return *node;
}

// Sets (or, with remove, deletes) the value at a path; the parent must exist.
inline bool editAt(QVariant& root, const QString& path, const QVariant& value, bool remove) {
  std::vector<PathStep> steps = parsePath(path);
  if (steps.empty()) return false;
  QVariant* node = &root;
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    node = childOf(*node, steps[i]);
    if (!node) return false;
  }
  const PathStep& last = steps.back();
  if (last.index >= 0) {
    if (node->typeId() != QMetaType::QVariantList) return false;
    auto& list = *static_cast<QVariantList*>(node->data());
    if (last.index >= list.size()) return false;
    if (remove)
      list.removeAt(last.index);
    else
      list[last.index] = value;
    return true;
  }
  if (node->typeId() != QMetaType::QVariantMap) return false;
  auto& map = *static_cast<QVariantMap*>(node->data());
  if (remove) return map.remove(last.key) == 1;
  map.insert(last.key, value);
  return true;
}

// The tree without the members whose value is null, as the dictionary form leaves them out.
inline QVariant withoutNulls(const QVariant& value) {
  if (value.typeId() == QMetaType::QVariantMap) {
    QVariantMap out;
    const QVariantMap in = value.toMap();
    for (auto it = in.cbegin(); it != in.cend(); ++it) {
      if (it->typeId() == QMetaType::Nullptr || !it->isValid()) continue;
      out.insert(it.key(), withoutNulls(*it));
    }
    return out;
  }
  if (value.typeId() == QMetaType::QVariantList) {
    QVariantList out;
    for (const QVariant& element : value.toList()) out.append(withoutNulls(element));
    return out;
  }
  return value;
}

// ---- every model, by name ----

struct MapOutcome {
  bool ok = false;
  ModelError error;
  QVariantMap written;  // the model's dictionary form, when ok
};

struct ModelEntry {
  QString name;
  std::function<MapOutcome(const QVariant&)> fill;
  QStringList fieldNames;
};

template <class M>
ModelEntry modelEntry() {
  ModelEntry entry;
  entry.name = M::schema().modelName;
  entry.fill = [](const QVariant& payload) {
    MapOutcome outcome;
    ModelResult<M> result = ModelMapper::fill<M>(payload);
    outcome.ok = result.ok();
    if (result.ok()) {
      outcome.written = ModelMapper::toMap(result.value());
    } else {
      outcome.error = result.error();
    }
    return outcome;
  };
  for (const auto& field : M::schema().fields) entry.fieldNames.append(field.name);
  return entry;
}

inline const std::vector<ModelEntry>& allModels() {
  static const std::vector<ModelEntry> models = {
      // account, home, messages
      modelEntry<UserInfo>(),
      modelEntry<LoginResponse>(),
      modelEntry<sysConfigList>(),
      modelEntry<UserMsgInfoModel>(),
      modelEntry<homeModel>(),
      modelEntry<adInfoModel>(),
      modelEntry<adInfoListModel>(),
      modelEntry<realFlowInfoModel>(),
      modelEntry<bottomAdModel>(),
      modelEntry<MessageListModel>(),
      modelEntry<MessageListElements>(),
      modelEntry<CustomerFeedbackPost>(),
      modelEntry<CustomerFeedbackPostElements>(),
      modelEntry<SingleAdInfo>(),
      modelEntry<Forward>(),
      // products and coupons
      modelEntry<FlowListModel>(),
      modelEntry<AdInfoModel>(),
      modelEntry<AdInfoListModel>(),
      modelEntry<FlowTypeListModel>(),
      modelEntry<FlowItemModel>(),
      modelEntry<FlowOrderDetailModel>(),
      modelEntry<FlowExchangeDetailModel>(),
      modelEntry<FlowTradingHistoryModel>(),
      modelEntry<AgioListModel>(),
      modelEntry<FlowQueryNewModel>(),
      modelEntry<typeListModel>(),
      modelEntry<proListModel>(),
      modelEntry<TicketListNewModel>(),
      modelEntry<groupListModel>(),
      modelEntry<ticketListModel>(),
      // earning and sharing
      modelEntry<PlayHomeModel>(),
      modelEntry<FollowListModel>(),
      modelEntry<PlayInfo>(),
      modelEntry<PlayInfoModel>(),
      modelEntry<PlayToListModel>(),
      modelEntry<ShareListModel>(),
      modelEntry<ShareInfo>(),
      modelEntry<ShareInfoModel>(),
      modelEntry<ShareTypeListResponse>(),
      modelEntry<ShareContentType>(),
      modelEntry<DailySignInfo>(),
      modelEntry<regotherInfoModel>(),
      modelEntry<recommendListModel>(),
      modelEntry<regadInfoModel>(),
      modelEntry<regadInfoListModel>(),
      modelEntry<DailySignPostModel>(),
      modelEntry<CustomerScoreHistoryModel>(),
      modelEntry<CustomerScoreHistoryElements>(),
  };
  return models;
}

inline const ModelEntry* findModel(const QString& name) {
  for (const ModelEntry& entry : allModels()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The models a reply payload (or the profile) fills directly; each has a fixture.
inline const std::vector<std::string>& payloadModels() {
  static const std::vector<std::string> names = {
      "UserInfo",
      "LoginResponse",
      "UserMsgInfoModel",
      "homeModel",
      "MessageListModel",
      "MessageListElements",
      "CustomerFeedbackPost",
      "SingleAdInfo",
      "FlowListModel",
      "AdInfoModel",
      "FlowOrderDetailModel",
      "FlowExchangeDetailModel",
      "FlowTradingHistoryModel",
      "AgioListModel",
      "FlowQueryNewModel",
      "TicketListNewModel",
      "PlayHomeModel",
      "FollowListModel",
      "PlayInfo",
      "PlayToListModel",
      "ShareListModel",
      "ShareTypeListResponse",
      "DailySignInfo",
      "DailySignPostModel",
      "CustomerScoreHistoryModel",
  };
  return names;
}

}  // namespace modeltest
