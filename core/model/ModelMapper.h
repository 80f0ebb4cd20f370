#pragma once

#include <QVariant>

#include <vector>

#include "core/model/ModelCodec.h"
#include "core/model/ModelError.h"
#include "core/model/ModelResult.h"

// Fills reply models from decoded JSON (QVariant trees of QVariantMap, QVariantList, QString, numbers,
// booleans and null) and writes them back in dictionary form.
//
// Rules: a field's JSON key is its member's name; std::optional members are optional, all others
// required. A required key missing fails with the missing-keys error; a required value null fails with
// the null error; an optional field absent or null stays none; keys no field names are ignored. A
// nested optional record that does not fit stays none; an element of a record array that does not fit
// fails the whole model. Every failure is a ModelError in ModelError::kDomain with code 1 or 5.
class ModelMapper {
public:
  // One model from a payload (or a member of it: `fill<M>(payload.toMap().value("userInfo"))`).
  // No value at all gives code 5; anything but an object gives code 1.
  template <MappedModel M>
  [[nodiscard]] static ModelResult<M> fill(const QVariant& payload) {
    QVariantMap object;
    if (auto error = model_detail::asObject(payload, object)) return std::move(*error);
    M model{};
    if (auto error = model_detail::fillObject(model, object)) return std::move(*error);
    return model;
  }

  // Each element of a reply list as its own model, for the list commands: an element that does not
  // fit (an object missing a field, or not an object at all) is reported in `errors` and left out;
  // the rest are kept in order. A list of no value or null is empty; a value that is not an array
  // gives one type-mismatch error and no models.
  template <MappedModel M>
  [[nodiscard]] static ModelListResult<M> fillEach(const QVariant& list) {
    ModelListResult<M> result;
    switch (model_detail::jsonKindOf(list)) {
      case model_detail::JsonKind::Null: return result;
      case model_detail::JsonKind::Array: break;
      default:
        result.errors.push_back(ModelError::typeMismatch(QStringLiteral("an array"), model_detail::describeKind(list)));
        return result;
    }
    const QVariantList elements = list.toList();
    result.models.reserve(size_t(elements.size()));
    for (qsizetype i = 0; i < elements.size(); ++i) {
      ModelResult<M> one = fill<M>(elements.at(i));
      if (one.ok()) {
        result.models.push_back(std::move(one).value());
      } else {
        ModelError error = one.error();
        error.prependIndex(i);
        result.errors.push_back(std::move(error));
      }
    }
    return result;
  }

  // The dictionary form: every field that has a value under its own name (optional fields holding
  // none are left out); integers as numbers, records as maps, record arrays as lists of maps.
  // fill() of the result gives the same model back.
  template <MappedModel M>
  [[nodiscard]] static QVariantMap toMap(const M& model) {
    return model_detail::writeObject(model);
  }

  // A list of models in dictionary form, for payloads whose member is an array of records.
  template <MappedModel M>
  [[nodiscard]] static QVariantList toList(const std::vector<M>& models) {
    QVariantList list;
    list.reserve(qsizetype(models.size()));
    for (const M& model : models) list.append(model_detail::writeObject(model));
    return list;
  }
};
