// Property lists on any bytes, XML and binary: the reader answers with a value or an error, and
// every value it gives is written back in binary (always) and in XML (unless it holds text XML
// cannot carry), and each form reads back as the same value and writes to the same bytes again.
#include <QVariantList>
#include <QVariantMap>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/PropertyList.h"

namespace {

using kit::PropertyList;

// Text XML 1.0 in UTF-8 cannot hold: control characters other than tab, line feed and carriage
// return, U+FFFE and U+FFFF, and a half of a surrogate pair.
bool xmlCannotCarry(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF) return true;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1].unicode() >= 0xDC00 && text[i + 1].unicode() <= 0xDFFF) {
        ++i;
        continue;
      }
      return true;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) return true;
  }
  return false;
}

bool holdsTextXmlCannotCarry(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString: return xmlCannotCarry(value.toString());
    case QMetaType::QVariantList:
      for (const QVariant& item : value.toList()) {
        if (holdsTextXmlCannotCarry(item)) return true;
      }
      return false;
    case QMetaType::QVariantMap: {
      const QVariantMap map = value.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (xmlCannotCarry(it.key()) || holdsTextXmlCannotCarry(it.value())) return true;
      }
      return false;
    }
    default: return false;
  }
}

// Writes the value in one form, reads it back and writes it again.
void roundTrip(const QVariant& value, bool binary) {
  kit::Error error;
  const auto bytes = binary ? PropertyList::toBinary(value, &error) : PropertyList::toXml(value, &error);
  if (!binary && !bytes) {
    FUZZ_CHECK(error.code == 2 && holdsTextXmlCannotCarry(value), error.description);
    return;
  }
  FUZZ_CHECK(bytes.has_value(), error.description);
  kit::Error readError;
  const auto back = PropertyList::fromData(*bytes, &readError);
  FUZZ_CHECK(back.has_value(), readError.description);
  QString where;
  FUZZ_CHECK(fuzz::sameValue(*back, value, &where), where);
  const auto again = binary ? PropertyList::toBinary(*back) : PropertyList::toXml(*back);
  FUZZ_CHECK(again == bytes, QStringLiteral("a second write differs"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  kit::Error error;
  const std::optional<QVariant> value = PropertyList::fromData(bytes, &error);
  if (!value) {
    FUZZ_CHECK(error.domainText() == QLatin1String(PropertyList::kErrorDomain) && !error.description.isEmpty(),
               error.description);
    return 0;
  }
  const bool container = value->typeId() == QMetaType::QVariantMap || value->typeId() == QMetaType::QVariantList;
  FUZZ_CHECK(container || !bytes.startsWith("bplist"), QStringLiteral("a binary root that is no container"));
  if (container) {
    roundTrip(*value, true);
  }
  roundTrip(*value, false);
  return 0;
}
