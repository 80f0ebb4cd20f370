// The event stream reader: events cut anywhere by the network, the three line ends, comments,
// multi-line data, the last event id across connections, and the line-length bound.
#include <gtest/gtest.h>

#include "platform/services/ServerSentEvents.h"

namespace {

using Event = kit::ServerSentEvents::Event;

// An event with an id names it itself unless `own` says it carries the one before.
Event event(const char* type, const char* data, const char* id = "", bool own = true) {
  Event e;
  e.type = QString::fromUtf8(type);
  e.data = QByteArray(data);
  e.id = QString::fromUtf8(id);
  e.ownId = own && !e.id.isEmpty();
  return e;
}

// Feeds the text in pieces of the given size and collects every event.
std::vector<Event> feedInPieces(kit::ServerSentEvents& reader, const QByteArray& text, int piece) {
  std::vector<Event> all;
  for (qsizetype i = 0; i < text.size(); i += piece) {
    for (auto& e : reader.feed(text.mid(i, piece))) all.push_back(std::move(e));
  }
  return all;
}

struct Case {
  const char* name;
  QByteArray text;
  std::vector<Event> events;
};

TEST(ServerSentEvents, ReadsEventsHoweverTheBytesAreCut) {
  const Case cases[] = {
      {"one push", "id: 1\nevent: push\ndata: {\"a\":1}\n\n", {event("push", "{\"a\":1}", "1")}},
      {"comments are not events", ": connected\n\n: keep-alive\n\nevent: push\ndata: x\n\n", {event("push", "x")}},
      {"CR LF line ends", "event: push\r\ndata: y\r\n\r\n", {event("push", "y")}},
      {"CR line ends", "event: push\rdata: z\r\r", {event("push", "z")}},
      {"data lines join with LF", "data: first\ndata: second\n\n", {event("message", "first\nsecond")}},
      {"no space after the colon", "data:tight\n\n", {event("message", "tight")}},
      {"only the first space goes", "data:  two\n\n", {event("message", " two")}},
      {"an event without data is dropped", "event: push\n\nevent: push\ndata: kept\n\n", {event("push", "kept")}},
      {"a half event waits", "event: push\ndata: waiting\n", {}},
      {"the type does not carry over",
       "event: push\ndata: a\n\ndata: b\n\n",
       {event("push", "a"), event("message", "b")}},
      {"ids stick until changed",
       "id: 7\ndata: a\n\ndata: b\n\nid: 9\ndata: c\n\n",
       {event("message", "a", "7"), event("message", "b", "7", false), event("message", "c", "9")}},
      {"unknown fields and retry are ignored", "retry: 10\nfoo: bar\ndata: d\n\n", {event("message", "d")}},
      {"UTF-8 data", "event: push\ndata: {\"alert\":\"流量到账\"}\n\n", {event("push", "{\"alert\":\"流量到账\"}")}},
  };
  for (const Case& c : cases) {
    for (int piece : {1, 2, 3, 7, 1000}) {
      SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
      kit::ServerSentEvents reader;
      EXPECT_EQ(feedInPieces(reader, c.text, piece), c.events);
    }
  }
}

TEST(ServerSentEvents, ACarriageReturnAtTheEndOfAPieceIsOneLineEndWithTheNextLineFeed) {
  kit::ServerSentEvents reader;
  EXPECT_TRUE(reader.feed("data: a\r").empty());
  // The LF completes the CR LF pair; the next CR LF is the empty line that dispatches.
  EXPECT_TRUE(reader.feed("\n").empty());
  EXPECT_EQ(reader.feed("\r\n"), std::vector<Event>{event("message", "a")});
}

TEST(ServerSentEvents, ANewConnectionDropsThePartialEventButKeepsTheLastId) {
  kit::ServerSentEvents reader;
  EXPECT_EQ(reader.feed("id: 41\nevent: push\ndata: whole\n\nid: 42\nevent: push\ndata: cut"),
            std::vector<Event>{event("push", "whole", "41")});
  EXPECT_EQ(reader.lastEventId(), QStringLiteral("42"));
  reader.reset();
  // What was cut never dispatches; the id a reconnect sends is kept.
  EXPECT_EQ(reader.lastEventId(), QStringLiteral("42"));
  EXPECT_EQ(reader.feed("\n\ndata: next\n\n"), std::vector<Event>{event("message", "next", "42", false)});
}

TEST(ServerSentEvents, ALineLongerThanTheBoundBreaksTheStreamUntilReset) {
  kit::ServerSentEvents reader;
  bool ok = true;
  const QByteArray longLine = "data: " + QByteArray(kit::ServerSentEvents::kMaxLineBytes, 'x');
  EXPECT_TRUE(reader.feed(longLine, &ok).empty());
  EXPECT_FALSE(ok);
  // Nothing more is read, not even a well-formed event.
  EXPECT_TRUE(reader.feed("\n\ndata: later\n\n", &ok).empty());
  EXPECT_FALSE(ok);
  reader.reset();
  EXPECT_EQ(reader.feed("data: after reset\n\n", &ok), std::vector<Event>{event("message", "after reset")});
  EXPECT_TRUE(ok);
  // An event of one line just under the event's bound is fine.
  const QByteArray fits = "data:" + QByteArray(kit::ServerSentEvents::kMaxEventBytes - 1, 'y');
  const auto events = reader.feed(fits + "\n\n", &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].data.size(), kit::ServerSentEvents::kMaxEventBytes - 1);
}

TEST(ServerSentEvents, AnEventGrowingPastItsBoundOverManyLinesBreaksTheStream) {
  // Short data lines with no empty line to end the event: each line is fine, the event is not.
  const QByteArray line = "data: " + QByteArray(1000, 'z') + "\n";
  struct Case {
    const char* name;
    int lines;
    bool ok;
  };
  const qsizetype perLine = 1001;  // the value and the line break the event keeps
  const int fitting = int(kit::ServerSentEvents::kMaxEventBytes / perLine);
  for (const Case& c : {Case{"just within", fitting, true}, Case{"one line more", fitting + 1, false},
                        Case{"a thousand lines", 1000, false}}) {
    SCOPED_TRACE(c.name);
    kit::ServerSentEvents reader;
    bool ok = true;
    for (int i = 0; i < c.lines && ok; ++i) reader.feed(line, &ok);
    EXPECT_EQ(ok, c.ok);
    const auto events = reader.feed("\n", &ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(events.size(), c.ok ? 1u : 0u);
  }
}

TEST(ServerSentEvents, AnIdLongerThanItsBoundIsIgnored) {
  kit::ServerSentEvents reader;
  const QByteArray longest(kit::ServerSentEvents::kMaxIdBytes, '7');
  EXPECT_EQ(reader.feed("id: " + longest + "\ndata: a\n\n"),
            std::vector<Event>{event("message", "a", longest.constData())});
  bool ok = false;
  EXPECT_EQ(reader.feed("id: " + longest + "8\ndata: b\n\n", &ok),
            std::vector<Event>{event("message", "b", longest.constData(), false)});
  EXPECT_TRUE(ok);
  EXPECT_EQ(reader.lastEventId(), QString::fromLatin1(longest));
}

}  // namespace
