#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace kit {

// Where a text message goes from this machine: the program the desktop has for "sms:" addresses
// (a phone link, a messaging program), or a stand-in. The message composer asks it whether
// messages can be sent at all and hands it each message as one "sms:" address. Any thread.
class SmsHandoff {
public:
  virtual ~SmsHandoff() = default;

  // Whether a message can leave this machine.
  [[nodiscard]] virtual bool canSend() const = 0;
  // Hands the address over; true when the handler took it.
  virtual bool send(const QUrl& address) = 0;
  // Starts, off the main thread, what canSend will need to know (the app calls it at start-up);
  // nothing by default.
  virtual void prepare() {}

  // The one in use: the desktop's unless one was set.
  [[nodiscard]] static std::shared_ptr<SmsHandoff> current();
  // A null handoff puts the desktop's back.
  static void setCurrent(std::shared_ptr<SmsHandoff> handoff);

  // "sms:" with the recipients separated by commas and the body as the percent-encoded "body"
  // query value (RFC 5724).
  [[nodiscard]] static QUrl address(const QStringList& recipients, const QString& body);
};

}  // namespace kit
