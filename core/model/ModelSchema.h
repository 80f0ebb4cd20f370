#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

#include "core/model/ModelError.h"

// The kind of value a model field holds; deduced from the member's type (see ModelCodec.h).
enum class FieldKind {
  Text,         // QString
  Integer,      // qint64
  Integer32,    // qint32
  Number,       // double
  Boolean,      // bool
  Record,       // another model
  RecordArray,  // std::vector of another model
  ValueArray,   // QVariantList
  Dictionary,   // QVariantMap
  Date,         // QDateTime (its codec lives with the date conversions of core/util)
};

// One declared field of model M: its JSON key (the member's own name), kind, presence and the
// type-erased access to the member. Built by modelField() from a member pointer.
template <class M>
struct ModelField {
  QString name;
  FieldKind kind = FieldKind::Text;
  bool optional = false;
  // Stores a present, non-null JSON value into the member; an error carries a key path below the field.
  std::function<std::optional<ModelError>(M&, const QVariant&)> read;
  // Leaves the member without a value (none for optional members, the default otherwise).
  std::function<void(M&)> clear;
  // The member in dictionary form, or nothing when an optional member holds none.
  std::function<std::optional<QVariant>(const M&)> write;
};

// The field table of a model, in declaration order. Each model declares it once in its schema().
template <class M>
struct ModelSchema {
  QString modelName;
  std::vector<ModelField<M>> fields;
};
