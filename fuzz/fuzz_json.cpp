// The JSON reader on any bytes: it answers with a value or an error naming the place, and every
// value it gives is written back (both styles) as text that reads back as the same value, kinds
// and bits included, and writes to the very same text again.
#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Json.h"

namespace json = kit::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  json::ReadOptions fragments;
  fragments.allowFragments = true;
  kit::Error error;
  const QVariant value = json::parse(text, &error, fragments);
  if (!value.isValid()) {
    FUZZ_CHECK(error.code == json::kReadError && error.description.contains(QLatin1String("line")), error.description);
    return 0;
  }
  // Without fragments the same text reads exactly when its top level is an object or an array.
  const bool container = value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList;
  FUZZ_CHECK(json::parse(text).isValid() == container, fuzz::describe(value));

  for (const json::Style style : {json::Style::Compact, json::Style::Pretty}) {
    kit::Error writeError;
    const std::optional<QByteArray> written = json::write(value, style, &writeError);
    FUZZ_CHECK(written.has_value(), writeError.description);
    kit::Error readError;
    const QVariant back = json::parse(*written, &readError, fragments);
    FUZZ_CHECK(back.isValid(), readError.description + QStringLiteral(" in ") + QString::fromUtf8(written->left(200)));
    QString where;
    FUZZ_CHECK(fuzz::sameValue(back, value, &where),
               where + QStringLiteral(" in ") + QString::fromUtf8(written->left(200)));
    FUZZ_CHECK(json::write(back, style) == written, QString::fromUtf8(written->left(200)));
  }
  return 0;
}
