#pragma once

#include <QString>
#include <QVariant>

#include "server/TestControl.h"
#include "tests/support/AnswerGate.h"

// The stand-in server's answers the tests ask for most, as overrides of a command word.
namespace flowtest {

// This result code, description and payload instead of running the command.
inline TestControl::Override answering(int code, const QString& desc, const QVariant& data = QVariant(),
                                       int times = -1) {
  TestControl::Override o;
  o.respCode = code;
  o.respDesc = desc;
  o.data = data;
  o.times = times;
  return o;
}

// An HTTP status without an envelope (the server's own error page).
inline TestControl::Override httpFailure(int status) {
  TestControl::Override o;
  o.httpStatus = status;
  return o;
}

// A body that cannot be deciphered.
inline TestControl::Override brokenBody() {
  TestControl::Override o;
  o.brokenBody = true;
  return o;
}

// The command runs as usual once the gate opens.
inline TestControl::Override heldBy(const AnswerGate& gate, int times = -1) {
  TestControl::Override o;
  o.hold = gate.hold();
  o.times = times;
  return o;
}

}  // namespace flowtest
