/*
 * Keeps header fields as an ordered list of name and value pairs, searched one by one with names
 * compared without regard to case.
 */
#include "platform/web/URLRequest.h"

namespace kit {

URLRequest::URLRequest(QString url, double timeoutInterval) : url_(std::move(url)), timeoutInterval_(timeoutInterval) {}

QString URLRequest::valueForHTTPHeaderField(const QString& field) const {
  for (const auto& [name, value] : headers_) {
    if (name.compare(field, Qt::CaseInsensitive) == 0) return value;
  }
  // An absent field and a field set to an empty value both give an empty string.
  return {};
}

void URLRequest::setValueForHTTPHeaderField(const QString& value, const QString& field) {
  for (auto& entry : headers_) {
    // Setting "accept" after "Accept" keeps the name "Accept" and its place in the list; only the
    // value changes.
    if (entry.first.compare(field, Qt::CaseInsensitive) == 0) {
      entry.second = value;
      return;
    }
  }
  headers_.append({field, value});
}

}  // namespace kit
