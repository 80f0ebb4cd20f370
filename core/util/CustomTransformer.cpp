/*
 * Converts between dates and "yyyy-MM-dd HH:mm:ss" text for the model codec, through
 * CommonHelper's shared formatter, setting that format on it before each conversion.
 */
#include "core/util/CustomTransformer.h"

#include "core/util/CommonHelper.h"
#include "platform/foundation/Dates.h"

namespace CustomTransformer {

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

}  // namespace

std::optional<QDateTime> dateFromString(const QString& text) {
  kit::DateFormatter& formatter = CommonHelper::sharedDateFormmater();
  formatter.setDateFormat(kFormat);
  return formatter.dateFromString(text);
}

QString stringFromDate(const QDateTime& date) {
  kit::DateFormatter& formatter = CommonHelper::sharedDateFormmater();
  formatter.setDateFormat(kFormat);
  return formatter.stringFromDate(date);
}

}  // namespace CustomTransformer
