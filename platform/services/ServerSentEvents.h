#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace kit {

// Reads the event stream format of a long-lived HTTP reply ("text/event-stream"): lines ended by
// CR, LF or CR LF, "field: value" lines, comments after ":", an event dispatched by an empty line.
// Bytes may arrive cut anywhere, also between the CR and LF of one line end. One instance per
// connection (reset() for the next one keeps the last event id, which a reconnect sends back).
class ServerSentEvents {
public:
  struct Event {
    QString type = QStringLiteral("message");
    QByteArray data;
    // The last event id, which a reconnect sends back; ownId when the event named it itself (an
    // event without an id line carries the one before).
    QString id;
    bool ownId = false;
    friend bool operator==(const Event&, const Event&) = default;
  };

  // A broken or hostile peer must not fill memory: an event whose data grows past kMaxEventBytes
  // (over however many lines), or a line longer than kMaxLineBytes, fails the stream.
  static constexpr qsizetype kMaxEventBytes = 64 * 1024;
  static constexpr qsizetype kMaxLineBytes = kMaxEventBytes + 64;
  // A longer "id" is ignored (the last id stays): it goes back to the server in a header.
  static constexpr qsizetype kMaxIdBytes = 256;

  // The events that the bytes complete, in order. False in *ok (when given) once a line or an
  // event grew past its bound; the stream is then unusable until reset().
  std::vector<Event> feed(const QByteArray& bytes, bool* ok = nullptr);
  // The id of the last event dispatched (or set by an "id" line), kept across reset().
  [[nodiscard]] const QString& lastEventId() const { return lastEventId_; }
  // A new connection: drops the partial line and event.
  void reset();

private:
  void processLine(const QByteArray& line, std::vector<Event>& out);

  QByteArray line_;
  QString type_;
  QByteArray data_;
  bool hasData_ = false;
  bool hasId_ = false;
  bool afterCR_ = false;
  bool broken_ = false;
  QString lastEventId_;
};

}  // namespace kit
