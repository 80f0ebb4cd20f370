/*
 * Formats dates with a formatter built per call, and hands size and count texts to CommonHelper
 * unchanged.
 */
#include "core/util/MyCommon.h"

#include "core/util/CommonHelper.h"
#include "platform/foundation/Dates.h"

QString MyCommon::stringOfDate(const QDateTime& date, const QString& format) {
  const kit::DateFormatter formatter(format);
  return formatter.stringFromDate(date);
}

QString MyCommon::getPrettySize(int bytes) { return CommonHelper::getPrettySize(bytes); }

QString MyCommon::getPrettyCount(int count) { return CommonHelper::getPrettyCount(count); }
