/*
 * Holds, under one mutex, the test-steering state that the server's request handlers and the test
 * thread share: forced answers per command word, a bounded log of received requests, counts of
 * media GETs, and the latest SMS code per number. Overrides are set by the test and consumed one
 * request at a time through takeOverride, which counts down a limited `times`. Requests and media
 * counts are kept only while recording is on, and record() trims the oldest requests to the count
 * and byte bounds. overrideFromMap and toMap convert to and from the maps the test routes carry.
 */
#include "server/TestControl.h"

#include "core/secrets/SecretMask.h"

void TestControl::setOverride(const QString& cmd, const Override& override) {
  std::lock_guard lock(mutex_);
  // Replaces any earlier override of the same command word, along with its remaining count.
  overrides_[cmd] = override;
}

void TestControl::clearOverride(const QString& cmd) {
  std::lock_guard lock(mutex_);
  overrides_.erase(cmd);
}

void TestControl::clearOverrides() {
  std::lock_guard lock(mutex_);
  overrides_.clear();
}

std::optional<TestControl::Override> TestControl::takeOverride(const QString& cmd) {
  std::lock_guard lock(mutex_);
  auto found = overrides_.find(cmd);
  if (found == overrides_.end()) return std::nullopt;
  Override override = found->second;
  // A negative count never drops, so the override holds until cleared. A positive one drops by one
  // per request and is erased at zero: with times 2, two requests get it and the third finds
  // nothing.
  if (found->second.times > 0 && --found->second.times == 0) overrides_.erase(found);
  return override;
}

void TestControl::setRecording(bool on) {
  std::lock_guard lock(mutex_);
  recording_ = on;
  // Switching off drops the kept requests and their byte total; media counts and SMS codes stay.
  if (!on) {
    requests_.clear();
    requestBytes_ = 0;
  }
}

bool TestControl::isRecording() const {
  std::lock_guard lock(mutex_);
  return recording_;
}

void TestControl::record(RecordedRequest request) {
  std::lock_guard lock(mutex_);
  if (!recording_) return;
  requestBytes_ += request.rawBody.size();
  requests_.push_back(std::move(request));
  // Oldest entries go first until both bounds hold, but the last one stays: a lone 40 MiB body
  // remains despite the 32 MiB bound, and the next request then evicts it.
  while (requests_.size() > 1 && (requests_.size() > kRequestLogCapacity || requestBytes_ > kRequestLogBytes)) {
    requestBytes_ -= requests_.front().rawBody.size();
    requests_.pop_front();
  }
}

std::vector<TestControl::RecordedRequest> TestControl::requests() const {
  std::lock_guard lock(mutex_);
  // Copied under the lock, so callers get a snapshot while the workers keep recording.
  return {requests_.begin(), requests_.end()};
}

std::vector<TestControl::RecordedRequest> TestControl::requests(const QString& cmd) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> matching;
  for (const auto& request : requests_) {
    if (request.cmd == cmd) matching.push_back(request);
  }
  return matching;
}

void TestControl::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
  requestBytes_ = 0;
}

void TestControl::noteMediaRequest(const QString& path) {
  std::lock_guard lock(mutex_);
  if (!recording_) return;
  auto found = mediaRequests_.find(path);
  // Once kMediaCountCapacity paths are held, known paths still count up, but new ones are skipped
  // and read as 0.
  if (found != mediaRequests_.end()) {
    ++found->second;
  } else if (mediaRequests_.size() < kMediaCountCapacity) {
    mediaRequests_.emplace(path, 1);
  }
}

int TestControl::mediaRequestCount(const QString& path) const {
  std::lock_guard lock(mutex_);
  const auto found = mediaRequests_.find(path);
  return found == mediaRequests_.end() ? 0 : found->second;
}

void TestControl::noteSmsCode(const QString& mobile, const QString& code) {
  std::lock_guard lock(mutex_);
  // Only the latest code per number is kept, and this happens whether or not recording is on.
  smsCodes_[mobile] = code;
  lastSmsMobile_ = mobile;
}

std::optional<QString> TestControl::lastSmsCode(const QString& mobile) const {
  std::lock_guard lock(mutex_);
  const QString key = mobile.isEmpty() ? lastSmsMobile_ : mobile;
  auto found = smsCodes_.find(key);
  if (found == smsCodes_.end()) return std::nullopt;
  return found->second;
}

TestControl::Override TestControl::overrideFromMap(const QVariantMap& map) {
  Override override;
  // respCode and httpStatus stay unset when their keys are absent. The other fields fall back to
  // empty, 0 or false.
  if (map.contains(QStringLiteral("respCode"))) override.respCode = map.value(QStringLiteral("respCode")).toInt();
  override.respDesc = map.value(QStringLiteral("respDesc")).toString();
  override.data = map.value(QStringLiteral("data"));
  override.delayMs = map.value(QStringLiteral("delayMs")).toInt();
  if (map.contains(QStringLiteral("httpStatus"))) {
    override.httpStatus = map.value(QStringLiteral("httpStatus")).toInt();
  }
  override.httpBody = map.value(QStringLiteral("httpBody")).toString().toUtf8();
  override.brokenBody = map.value(QStringLiteral("brokenBody")).toBool();
  override.nonJsonBody = map.value(QStringLiteral("nonJsonBody")).toBool();
  override.plainJson = map.value(QStringLiteral("plainJson")).toBool();
  override.times = map.value(QStringLiteral("times"), -1).toInt();
  // An explicit 0 becomes -1, the same as a missing key, so {"times": 0} means every request until
  // cleared, not none.
  if (override.times == 0) override.times = -1;
  return override;
}

QVariantMap TestControl::toMap(const RecordedRequest& request) {
  // As the console writes requests: secrets hidden, and no raw body, whose envelope anyone with
  // the shared keys could open.
  return QVariantMap{
      {QStringLiteral("cmd"), request.cmd},
      {QStringLiteral("params"), SecretMask::masked(request.params)},
      {QStringLiteral("token"), request.token ? QVariant(SecretMask::kMasked) : QVariant()},
      {QStringLiteral("rawBytes"), request.rawBody.size()},
  };
}
