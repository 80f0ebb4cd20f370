#pragma once

#include <QList>
#include <QUrl>

#include <mutex>

#include "platform/services/SmsHandoff.h"

namespace kit {

// A stand-in for the desktop's message program (tests, tours): it keeps each address it is
// handed and answers as configured.
class RecordingSmsHandoff : public SmsHandoff {
public:
  explicit RecordingSmsHandoff(bool canSend = true, bool handOverSucceeds = true)
      : canSend_(canSend), succeeds_(handOverSucceeds) {}

  [[nodiscard]] bool canSend() const override;
  bool send(const QUrl& address) override;

  void setCanSend(bool on);
  void setHandOverSucceeds(bool on);
  [[nodiscard]] QList<QUrl> sent() const;

private:
  mutable std::mutex mutex_;
  bool canSend_;
  bool succeeds_;
  QList<QUrl> sent_;
};

}  // namespace kit
