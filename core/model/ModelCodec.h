#pragma once

#include <QString>
#include <QVarLengthArray>
#include <QVariant>

#include <concepts>
#include <optional>
#include <utility>
#include <vector>

#include "core/model/ModelError.h"
#include "core/model/ModelSchema.h"

// How each kind of member meets a JSON value, and the field-table builder that models use in their
// schema(). Models include this only in their .cpp; callers use ModelMapper.h.

// A type the mapper can fill: it declares its field table once.
template <class T>
concept MappedModel = requires {
  { T::schema() } -> std::same_as<const ModelSchema<T>&>;
};

namespace model_detail {

// The JSON kinds a QVariant may carry (the shapes our JSON reader and the writers produce).
enum class JsonKind { Null, Boolean, Integer, Double, Text, Object, Array, Other };

[[nodiscard]] JsonKind jsonKindOf(const QVariant& value);
// "null", "a text", "an array"... for error details.
[[nodiscard]] QString describeKind(const QVariant& value);
[[nodiscard]] inline bool isNull(const QVariant& value) { return jsonKindOf(value) == JsonKind::Null; }

// The payload as an object: code 5 for no value at all, code 1 for anything that is not an object.
[[nodiscard]] std::optional<ModelError> asObject(const QVariant& value, QVariantMap& out);

[[nodiscard]] std::optional<ModelError> readText(const QVariant& value, QString& out);
[[nodiscard]] std::optional<ModelError> readInteger(const QVariant& value, qint64& out);
[[nodiscard]] std::optional<ModelError> readInteger32(const QVariant& value, qint32& out);
[[nodiscard]] std::optional<ModelError> readNumber(const QVariant& value, double& out);
[[nodiscard]] std::optional<ModelError> readBoolean(const QVariant& value, bool& out);
[[nodiscard]] std::optional<ModelError> readValueArray(const QVariant& value, QVariantList& out);
[[nodiscard]] std::optional<ModelError> readDictionary(const QVariant& value, QVariantMap& out);

// Arrays of arrays flatten into one record list; this bounds how deep a hostile payload may nest them.
inline constexpr int kMaxArrayNesting = 64;

template <MappedModel M>
std::optional<ModelError> fillObject(M& model, const QVariantMap& object);
template <MappedModel M>
QVariantMap writeObject(const M& model);

}  // namespace model_detail

// Codec per member value type: its kind, how a present non-null JSON value is read, how it is written.
template <class T>
struct ModelCodec;  // no codec: the member's type is not a field kind the mapper knows

template <>
struct ModelCodec<QString> {
  static constexpr FieldKind kind = FieldKind::Text;
  static std::optional<ModelError> read(const QVariant& v, QString& out) { return model_detail::readText(v, out); }
  static QVariant write(const QString& v) { return v; }
};

template <>
struct ModelCodec<qint64> {
  static constexpr FieldKind kind = FieldKind::Integer;
  static std::optional<ModelError> read(const QVariant& v, qint64& out) { return model_detail::readInteger(v, out); }
  static QVariant write(qint64 v) { return QVariant::fromValue<qlonglong>(v); }
};

template <>
struct ModelCodec<qint32> {
  static constexpr FieldKind kind = FieldKind::Integer32;
  static std::optional<ModelError> read(const QVariant& v, qint32& out) { return model_detail::readInteger32(v, out); }
  static QVariant write(qint32 v) { return QVariant::fromValue<int>(v); }
};

template <>
struct ModelCodec<double> {
  static constexpr FieldKind kind = FieldKind::Number;
  static std::optional<ModelError> read(const QVariant& v, double& out) { return model_detail::readNumber(v, out); }
  static QVariant write(double v) { return v; }
};

template <>
struct ModelCodec<bool> {
  static constexpr FieldKind kind = FieldKind::Boolean;
  static std::optional<ModelError> read(const QVariant& v, bool& out) { return model_detail::readBoolean(v, out); }
  static QVariant write(bool v) { return v; }
};

template <>
struct ModelCodec<QVariantList> {
  static constexpr FieldKind kind = FieldKind::ValueArray;
  static std::optional<ModelError> read(const QVariant& v, QVariantList& out) {
    return model_detail::readValueArray(v, out);
  }
  static QVariant write(const QVariantList& v) { return v; }
};

template <>
struct ModelCodec<QVariantMap> {
  static constexpr FieldKind kind = FieldKind::Dictionary;
  static std::optional<ModelError> read(const QVariant& v, QVariantMap& out) {
    return model_detail::readDictionary(v, out);
  }
  static QVariant write(const QVariantMap& v) { return v; }
};

template <MappedModel R>
struct ModelCodec<R> {
  static constexpr FieldKind kind = FieldKind::Record;
  static std::optional<ModelError> read(const QVariant& v, R& out) {
    QVariantMap object;
    if (auto error = model_detail::asObject(v, object)) return error;
    return model_detail::fillObject(out, object);
  }
  static QVariant write(const R& v) { return model_detail::writeObject(v); }
};

template <MappedModel R>
struct ModelCodec<std::vector<R>> {
  static constexpr FieldKind kind = FieldKind::RecordArray;

  static std::optional<ModelError> read(const QVariant& v, std::vector<R>& out) {
    if (model_detail::jsonKindOf(v) != model_detail::JsonKind::Array) {
      return ModelError::typeMismatch(QStringLiteral("an array"), model_detail::describeKind(v));
    }
    return append(v.toList(), out, 0);
  }

  static QVariant write(const std::vector<R>& v) {
    QVariantList list;
    list.reserve(qsizetype(v.size()));
    for (const R& record : v) list.append(model_detail::writeObject(record));
    return list;
  }

private:
  // Objects become records in order; a nested array gives the records of its own elements; any other
  // element gives none. One element that does not fit fails the whole array.
  static std::optional<ModelError> append(const QVariantList& list, std::vector<R>& out, int depth) {
    if (depth > model_detail::kMaxArrayNesting) {
      return ModelError::typeMismatch(
          QStringLiteral("arrays nested at most %1 deep").arg(model_detail::kMaxArrayNesting),
          QStringLiteral("deeper nesting"));
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
      const QVariant& element = list.at(i);
      std::optional<ModelError> error;
      switch (model_detail::jsonKindOf(element)) {
        case model_detail::JsonKind::Object: {
          R record{};
          error = model_detail::fillObject(record, element.toMap());
          if (!error) out.push_back(std::move(record));
          break;
        }
        case model_detail::JsonKind::Array: error = append(element.toList(), out, depth + 1); break;
        default: break;
      }
      if (error) {
        error->prependIndex(i);
        return error;
      }
    }
    return std::nullopt;
  }
};

// Presence from the member's type: std::optional<T> is an optional field, anything else required.
template <class T>
struct FieldPresence {
  using Value = T;
  static constexpr bool optional = false;
};
template <class T>
struct FieldPresence<std::optional<T>> {
  using Value = T;
  static constexpr bool optional = true;
};

// One entry of a field table, from the member's JSON key and member pointer.
template <class M, class T>
ModelField<M> modelField(const QString& name, T M::*member) {
  using Presence = FieldPresence<T>;
  using Value = typename Presence::Value;
  using Codec = ModelCodec<Value>;

  ModelField<M> field;
  field.name = name;
  field.kind = Codec::kind;
  field.optional = Presence::optional;
  field.read = [member, name](M& model, const QVariant& json) -> std::optional<ModelError> {
    Value value{};
    if (auto error = Codec::read(json, value)) {
      if constexpr (Presence::optional && Codec::kind == FieldKind::Record) {
        // A nested record that does not fit leaves its optional field empty; the reply still maps.
        model.*member = std::nullopt;
        return std::nullopt;
      } else {
        error->prependKey(name);
        return error;
      }
    }
    model.*member = std::move(value);
    return std::nullopt;
  };
  field.clear = [member](M& model) { model.*member = T{}; };
  field.write = [member](const M& model) -> std::optional<QVariant> {
    if constexpr (Presence::optional) {
      if (!(model.*member)) return std::nullopt;
      return Codec::write(*(model.*member));
    } else {
      return Codec::write(model.*member);
    }
  };
  return field;
}

namespace model_detail {

template <MappedModel M>
std::optional<ModelError> fillObject(M& model, const QVariantMap& object) {
  const ModelSchema<M>& schema = M::schema();
  // Each name is looked up once: where it was found is kept for the second pass, which reads only
  // when no required key is missing.
  QVarLengthArray<QVariantMap::const_iterator, 32> found;
  found.reserve(qsizetype(schema.fields.size()));
  QStringList missing;
  for (const ModelField<M>& field : schema.fields) {
    found.append(object.constFind(field.name));
    if (!field.optional && found.back() == object.cend()) missing.append(field.name);
  }
  if (!missing.isEmpty()) return ModelError::requiredKeysMissing(std::move(missing));

  for (qsizetype i = 0; i < found.size(); ++i) {
    const ModelField<M>& field = schema.fields[size_t(i)];
    const auto it = found[i];
    if (it == object.cend() || isNull(*it)) {
      if (!field.optional) return ModelError::requiredValueNull(field.name);
      field.clear(model);
      continue;
    }
    if (auto error = field.read(model, *it)) return error;
  }
  return std::nullopt;
}

template <MappedModel M>
QVariantMap writeObject(const M& model) {
  QVariantMap object;
  for (const ModelField<M>& field : M::schema().fields) {
    if (auto value = field.write(model)) object.insert(field.name, std::move(*value));
  }
  return object;
}

}  // namespace model_detail

// Declares the field table of a model in its .cpp; the JSON key of each field is the member's own
// name, so no key can drift from its field:
//   MODEL_SCHEMA(Forward, MODEL_FIELD(pageType), MODEL_FIELD(openValue))
#define MODEL_FIELD(member) modelField(QStringLiteral(#member), &Self::member)
#define MODEL_SCHEMA(Model, ...)                                                    \
  const ModelSchema<Model>& Model::schema() {                                       \
    using Self = Model;                                                             \
    static const ModelSchema<Model> kSchema{QStringLiteral(#Model), {__VA_ARGS__}}; \
    return kSchema;                                                                 \
  }
