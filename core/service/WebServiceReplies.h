#pragma once

// How the command operations of WebService turn their arguments into parameters and a reply's
// payload into their callers' values. Used by the WebService*.cpp files only.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/model/ModelMapper.h"
#include "core/service/WebService.h"
#include "platform/foundation/Text.h"

namespace webservice_detail {

// ---- Arguments to parameters ----

// "%ld": signed decimal text.
inline QString ld(qint64 value) { return QString::number(value); }
// "%lu": unsigned decimal text.
inline QString lu(quint64 value) { return QString::number(value); }
// "%d": the low 32 bits as signed decimal text.
inline QString d(qint64 value) { return QString::number(static_cast<qint32>(static_cast<quint32>(value))); }
// "%@": the text, or "(null)" for none.
inline QString object(const std::optional<QString>& value) { return value ? *value : QStringLiteral("(null)"); }

// ---- Payload members ----

inline QVariant member(const QVariant& payload, const QString& key) {
  return payload.typeId() == QMetaType::QVariantMap ? payload.toMap().value(key) : QVariant();
}
// The integer value of a member; 0 when absent.
inline qint64 integerMember(const QVariant& payload, const QString& key) {
  return kit::text::integerValue(member(payload, key));
}

inline void report(const WebService::Failure& failure, const kit::Error& error) {
  if (failure) failure(error);
}
// A payload that does not fit its model: the caller reads the reply error, the log why.
inline void report(const WebService::Failure& failure, const ModelError& error) {
  report(failure, WebService::replyModelError(error));
}

// ---- Success wrappers ----

// Success without a value.
inline WebService::PayloadSuccess nothing(WebService::Done success) {
  return [success = std::move(success)](const QVariant&) {
    if (success) success();
  };
}

// One model from the payload, or from one of its members.
template <class M>
WebService::PayloadSuccess modelOf(WebService::ModelSuccess<M> success, WebService::Failure failure,
                                   std::optional<QString> memberKey = std::nullopt) {
  return [success = std::move(success), failure = std::move(failure), memberKey](const QVariant& payload) {
    ModelResult<M> filled = ModelMapper::fill<M>(memberKey ? member(payload, *memberKey) : payload);
    if (!filled.ok()) {
      report(failure, filled.error());
      return;
    }
    if (success) success(filled.value());
  };
}

// The records of one list member: every element that does not fit is reported through failure and
// left out, then success runs with the rest. A member that is not a list at all fails once, alone.
template <class M>
bool eachRecord(const QVariant& payload, const QString& listKey, const WebService::Failure& failure,
                std::vector<M>& records) {
  const QVariant list = member(payload, listKey);
  const model_detail::JsonKind kind = model_detail::jsonKindOf(list);
  ModelListResult<M> filled = ModelMapper::fillEach<M>(list);
  for (const ModelError& error : filled.errors) report(failure, error);
  records = std::move(filled.models);
  return kind == model_detail::JsonKind::Array || kind == model_detail::JsonKind::Null;
}

template <class M>
WebService::PayloadSuccess pagedListOf(const QString& listKey, WebService::PagedListSuccess<M> success,
                                       WebService::Failure failure) {
  return [listKey, success = std::move(success), failure = std::move(failure)](const QVariant& payload) {
    std::vector<M> records;
    if (!eachRecord(payload, listKey, failure, records)) return;
    if (success) {
      success(records, integerMember(payload, QStringLiteral("pageNo")),
              integerMember(payload, QStringLiteral("totalPages")),
              integerMember(payload, QStringLiteral("totalCount")));
    }
  };
}

// A model of the whole payload with the payload's paging values after it.
template <class M>
WebService::PayloadSuccess pagedModelOf(WebService::PagedModelSuccess<M> success, WebService::Failure failure) {
  return [success = std::move(success), failure = std::move(failure)](const QVariant& payload) {
    ModelResult<M> filled = ModelMapper::fill<M>(payload);
    if (!filled.ok()) {
      report(failure, filled.error());
      return;
    }
    if (success) {
      success(filled.value(), integerMember(payload, QStringLiteral("pageNo")),
              integerMember(payload, QStringLiteral("totalPages")),
              integerMember(payload, QStringLiteral("totalCount")));
    }
  };
}

}  // namespace webservice_detail
