/*
 * Keeps the process-wide SMS handoff in one slot, builds "sms:" addresses, and implements the
 * desktop handoff and the recording one. The desktop handoff asks the system once, on the global
 * queue, whether a program handles "sms:" addresses. canSend waits for that answer up to a
 * deadline counted from the first ask, and send opens the address only after canSend says yes. The
 * answer is shared through a mutex and a condition variable that the background query fills in.
 * The recording handoff keeps every address it is handed and gives back configured answers, all
 * under its own mutex.
 */
#include "platform/services/SmsHandoff.h"

#include <QProcess>
#include <QUrlQuery>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/host/Application.h"
#include "platform/services/DesktopSmsHandoff.h"
#include "platform/services/RecordingSmsHandoff.h"

namespace kit {

namespace {

std::mutex& slotMutex() {
  // Allocated once and never destroyed, so the lock stays usable even while statics are torn down
  // at exit.
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

std::shared_ptr<SmsHandoff>& slot() {
  static auto* handoff = new std::shared_ptr<SmsHandoff>;
  return *handoff;
}

}  // namespace

std::shared_ptr<SmsHandoff> SmsHandoff::current() {
  std::lock_guard lock(slotMutex());
  // Filled lazily, so after setCurrent with null the next call creates a fresh desktop handoff.
  if (!slot()) slot() = std::make_shared<DesktopSmsHandoff>();
  return slot();
}

void SmsHandoff::setCurrent(std::shared_ptr<SmsHandoff> handoff) {
  std::lock_guard lock(slotMutex());
  slot() = std::move(handoff);
}

QUrl SmsHandoff::address(const QStringList& recipients, const QString& body) {
  QUrl url;
  url.setScheme(QStringLiteral("sms"));
  // Example: recipients "123" and "456" with body "a&b" give sms:123,456?body=a%26b; an empty body
  // sets no query at all.
  url.setPath(recipients.join(u','));
  if (!body.isEmpty()) {
    // Every reserved character of the body is escaped, so that "&", "=" and "#" stay text.
    url.setQuery(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(body)), QUrl::StrictMode);
  }
  return url;
}

// --- The desktop's program ---

namespace {

bool desktopHasSmsProgram() {
  // A headless application answers no without starting any process.
  if (Application::isHeadless()) return false;
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/sms")});
  const bool answered =
      query.waitForFinished(int(DesktopSmsHandoff::kQueryTime.count())) && query.exitStatus() == QProcess::NormalExit;
  // The answer is yes only when the query finishes within kQueryTime, exits normally with code 0
  // and prints a non-empty handler name; a program that cannot start also counts as no.
  const bool has = answered && query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
  log(QStringLiteral("sms: the desktop has %1 program for sms: addresses").arg(has ? "a" : "no"));
  return has;
}

}  // namespace

DesktopSmsHandoff::DesktopSmsHandoff(Query query, std::chrono::milliseconds answerTime)
    : query_(query ? std::move(query) : Query(&desktopHasSmsProgram)), answerTime_(answerTime) {}

void DesktopSmsHandoff::prepare() { start(); }

void DesktopSmsHandoff::start() const {
  {
    std::lock_guard lock(answer_->mutex);
    // Only the first caller stamps the time and starts the query, so the query runs at most once
    // per handoff.
    if (answer_->askedAt) return;
    answer_->askedAt = std::chrono::steady_clock::now();
  }
  // The task captures the shared answer state rather than this, so it can still store its result
  // after the handoff is gone.
  globalQueue().async([answer = answer_, query = query_] {
    const bool has = query();
    std::lock_guard lock(answer->mutex);
    answer->hasHandler = has;
    answer->answered.notify_all();
  });
}

bool DesktopSmsHandoff::canSend() const {
  start();
  std::unique_lock lock(answer_->mutex);
  // The deadline runs from the first ask, not from this call: once answerTime_ has passed
  // unanswered, each call returns false at once, though a late answer still counts for later
  // calls. An answer already in returns at once.
  const bool answered = answer_->answered.wait_until(lock, *answer_->askedAt + answerTime_,
                                                     [this] { return answer_->hasHandler.has_value(); });
  if (!answered) {
    log(QStringLiteral("sms: the desktop did not say in time whether it has a program for sms: addresses"));
    return false;
  }
  return *answer_->hasHandler;
}

bool DesktopSmsHandoff::send(const QUrl& address) { return canSend() && Application::openURL(address); }

// --- The stand-in ---

bool RecordingSmsHandoff::canSend() const {
  std::lock_guard lock(mutex_);
  return canSend_;
}

bool RecordingSmsHandoff::send(const QUrl& address) {
  std::lock_guard lock(mutex_);
  // Every address is recorded, whether or not the handover is set to succeed.
  sent_ << address;
  return succeeds_;
}

void RecordingSmsHandoff::setCanSend(bool on) {
  std::lock_guard lock(mutex_);
  canSend_ = on;
}

void RecordingSmsHandoff::setHandOverSucceeds(bool on) {
  std::lock_guard lock(mutex_);
  succeeds_ = on;
}

QList<QUrl> RecordingSmsHandoff::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

}  // namespace kit
