/*
 * Stores every share, follow and authorize request in a list under a mutex. Each one is answered
 * with the state held at that moment, and the callback is posted to the main queue.
 */
#include "platform/services/RecordingShareConnector.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"

namespace kit {

void RecordingShareConnector::share(const SocialShareService::Content& content, int platformType, Result result) {
  Record record;
  record.platformType = platformType;
  record.content = content;
  log(QStringLiteral("social share (recorded): platform %1, title \"%2\"").arg(platformType).arg(content.title));
  answer(std::move(record), result);
}

void RecordingShareConnector::follow(int platformType, const QString& account, Result result) {
  Record record;
  record.kind = Record::Kind::Follow;
  record.platformType = platformType;
  record.account = account;
  answer(std::move(record), result);
}

void RecordingShareConnector::authorize(int platformType, Result result) {
  Record record;
  record.kind = Record::Kind::Authorize;
  record.platformType = platformType;
  answer(std::move(record), result);
}

void RecordingShareConnector::answer(Record record, const Result& result) {
  // The state is read in the same locked step that stores the record, so a concurrent setState
  // applies wholly before or wholly after this request.
  int state = 0;
  {
    std::lock_guard lock(mutex_);
    records_ << std::move(record);
    state = state_;
  }
  // The callback runs on a later main-queue turn even when called from the main thread. A null
  // result is skipped there, after the record has already been kept.
  mainQueue().async([result, state] {
    if (!result) return;
    // Only the Fail state carries an error (code 7 in the service's domain); any other state gets
    // an empty Error.
    result(state, state == SocialShareService::Fail
                      ? Error(SocialShareService::kErrorDomain, 7, QStringLiteral("the recorded share was set to fail"))
                      : Error());
  });
}

int RecordingShareConnector::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void RecordingShareConnector::setState(int state) {
  std::lock_guard lock(mutex_);
  state_ = state;
}

QList<RecordingShareConnector::Record> RecordingShareConnector::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

QList<RecordingShareConnector::Record> RecordingShareConnector::shares() const {
  QList<Record> found;
  for (const Record& record : records()) {
    if (record.kind == Record::Kind::Share) found << record;
  }
  return found;
}

}  // namespace kit
