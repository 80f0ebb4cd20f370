#include "platform/services/ServerSentEvents.h"

namespace kit {

std::vector<ServerSentEvents::Event> ServerSentEvents::feed(const QByteArray& bytes, bool* ok) {
  std::vector<Event> out;
  for (const char c : bytes) {
    if (broken_) break;
    if (c == '\n' && afterCR_) {
      // The LF of a CR LF pair: the line already ended at the CR.
      afterCR_ = false;
      continue;
    }
    afterCR_ = c == '\r';
    if (c == '\r' || c == '\n') {
      processLine(line_, out);
      line_.clear();
      if (broken_) break;
      continue;
    }
    if (line_.size() >= kMaxLineBytes) {
      broken_ = true;
      break;
    }
    line_.append(c);
  }
  if (ok) *ok = !broken_;
  return out;
}

void ServerSentEvents::processLine(const QByteArray& line, std::vector<Event>& out) {
  if (line.isEmpty()) {
    // Dispatch: an event without data is dropped, as browsers do.
    if (hasData_) {
      Event event;
      if (!type_.isEmpty()) event.type = type_;
      event.data = data_;
      if (event.data.endsWith('\n')) event.data.chop(1);
      event.id = lastEventId_;
      event.ownId = hasId_;
      out.push_back(std::move(event));
    }
    type_.clear();
    data_.clear();
    hasData_ = false;
    hasId_ = false;
    return;
  }
  if (line.startsWith(':')) return;  // a comment (the server's keep-alive)
  const qsizetype colon = line.indexOf(':');
  const QByteArray field = colon < 0 ? line : line.left(colon);
  QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
  if (value.startsWith(' ')) value.remove(0, 1);
  if (field == "data") {
    if (data_.size() + value.size() + 1 > kMaxEventBytes) {
      broken_ = true;
      return;
    }
    data_.append(value);
    data_.append('\n');
    hasData_ = true;
  } else if (field == "event") {
    type_ = QString::fromUtf8(value);
  } else if (field == "id") {
    if (!value.contains('\0') && value.size() <= kMaxIdBytes) {
      lastEventId_ = QString::fromUtf8(value);
      hasId_ = true;
    }
  }
  // "retry" and unknown fields are ignored: the reconnect delay is the client's own.
}

void ServerSentEvents::reset() {
  line_.clear();
  type_.clear();
  data_.clear();
  hasData_ = false;
  hasId_ = false;
  afterCR_ = false;
  broken_ = false;
}

}  // namespace kit
