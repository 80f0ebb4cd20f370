#pragma once

#include <QList>
#include <QString>

#include <mutex>

#include "platform/services/SocialShareConnector.h"

namespace kit {

// A stand-in that carries nothing (tests, tours): it keeps each share, follow and sign-in it is
// asked for and answers every one with the configured state on the main queue.
class RecordingShareConnector : public SocialShareConnector {
public:
  struct Record {
    enum class Kind { Share, Follow, Authorize };
    Kind kind = Kind::Share;
    int platformType = 0;
    SocialShareService::Content content;
    QString account;
  };

  explicit RecordingShareConnector(int state = SocialShareService::Success) : state_(state) {}

  void share(const SocialShareService::Content& content, int platformType, Result result) override;
  void follow(int platformType, const QString& account, Result result) override;
  void authorize(int platformType, Result result) override;

  [[nodiscard]] int state() const;
  void setState(int state);
  [[nodiscard]] QList<Record> records() const;
  // The shares only.
  [[nodiscard]] QList<Record> shares() const;

private:
  void answer(Record record, const Result& result);

  mutable std::mutex mutex_;
  int state_;
  QList<Record> records_;
};

}  // namespace kit
