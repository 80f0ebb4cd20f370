#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace kit {

// A request for a web view to load: the address as text, a time-out and extra header fields.
// A value type; the web view copies what it is given.
class URLRequest {
public:
  // The platform's default time-out for a request nobody set one on.
  static constexpr double defaultTimeoutInterval = 60;

  URLRequest() = default;
  explicit URLRequest(QString url, double timeoutInterval = defaultTimeoutInterval);

  [[nodiscard]] const QString& url() const { return url_; }
  void setUrl(const QString& url) { url_ = url; }
  // Seconds a load may take before it fails with a time-out; 0 or less means no time-out.
  [[nodiscard]] double timeoutInterval() const { return timeoutInterval_; }
  void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

  // Header fields; names compare without case, a second value for a name replaces the first.
  [[nodiscard]] QString valueForHTTPHeaderField(const QString& field) const;
  void setValueForHTTPHeaderField(const QString& value, const QString& field);
  [[nodiscard]] const QList<QPair<QString, QString>>& allHTTPHeaderFields() const { return headers_; }

  friend bool operator==(const URLRequest& a, const URLRequest& b) {
    return a.url_ == b.url_ && a.timeoutInterval_ == b.timeoutInterval_ && a.headers_ == b.headers_;
  }

private:
  QString url_;
  double timeoutInterval_ = defaultTimeoutInterval;
  QList<QPair<QString, QString>> headers_;
};

}  // namespace kit
