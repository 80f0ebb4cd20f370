#pragma once

// A tiny HTTP server on the loopback address for the web view tests: it serves the pages of
// tests/fixtures/web and a few special addresses, on the main thread's event loop (the tests
// wait for the engine by running that loop), on a port of its own choosing.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <optional>

#include "tests/support/TestHome.h"

namespace webtest {

struct ServedRequest {
  QByteArray method;
  QByteArray path;
  QHash<QByteArray, QByteArray> headers;  // lower-case names
};

class PageServer {
public:
  // Special addresses:
  //   /agent        a page whose title and body show the User-Agent header it got
  //   /hang         accepts and never answers
  //   /held         answers (an empty page) once the test lets the held requests go
  //   /cacheable    a page that may be kept an hour in the engine's cache
  //   anything else a file of tests/fixtures/web (404 when there is none)
  PageServer() {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept(); });
    listening_ = server_.listen(QHostAddress::LocalHost, 0);
  }

  [[nodiscard]] bool isListening() const { return listening_; }
  [[nodiscard]] QString url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
  }
  [[nodiscard]] const QList<ServedRequest>& requests() const { return requests_; }
  // The latest request of that path and query; the engine also asks for pictures such as the
  // page's icon in its own time, so the latest request of all may be another.
  [[nodiscard]] std::optional<ServedRequest> lastRequest(const QByteArray& path) const {
    for (auto it = requests_.crbegin(); it != requests_.crend(); ++it) {
      if (it->path == path) return *it;
    }
    return std::nullopt;
  }
  // Answers the requests of /held that came so far, and those that come from now on at once.
  void releaseHeld() {
    holding_ = false;
    for (const QPointer<QTcpSocket>& socket : held_) {
      if (socket) reply(socket, 200, QByteArray());
    }
    held_.clear();
  }
  [[nodiscard]] int count(const QByteArray& path) const {
    int n = 0;
    for (const auto& r : requests_) n += r.path == path ? 1 : 0;
    return n;
  }

private:
  void accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  }

  void read(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffers_.remove(socket);
    ServedRequest request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon > 0)
        request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    requests_.append(request);
    answer(socket, request);
  }

  void answer(QTcpSocket* socket, const ServedRequest& request) {
    const QByteArray path = request.path.split('?').value(0);
    if (path == "/hang") return;
    if (path == "/held" && holding_) {
      held_.append(QPointer<QTcpSocket>(socket));
      return;
    }
    int status = 200;
    QByteArray body;
    if (path == "/cacheable") {
      reply(socket, 200, "<html><head><title>cacheable</title></head><body>kept</body></html>",
            "Cache-Control: max-age=3600");
      return;
    }
    if (path == "/agent") {
      const QByteArray agent = QString::fromUtf8(request.headers.value("user-agent")).toHtmlEscaped().toUtf8();
      body = "<html><head><title>" + agent + "</title></head><body>" + agent + "</body></html>";
    } else {
      QFile file(flowtest::fixturePath(QStringLiteral("web") + QString::fromUtf8(path)));
      if (!path.contains("..") && file.open(QIODevice::ReadOnly)) {
        body = file.readAll();
      } else {
        status = 404;
        body = "<html><head><title>missing</title></head><body>no such page</body></html>";
      }
    }
    reply(socket, status, body);
  }

  static void reply(QTcpSocket* socket, int status, const QByteArray& body,
                    const QByteArray& cache = "Cache-Control: no-store") {
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") + "\r\n";
    reply += "Content-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" +
             cache + "\r\nConnection: close\r\n\r\n" + body;
    socket->write(reply);
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  bool listening_ = false;
  QHash<QTcpSocket*, QByteArray> buffers_;
  QList<ServedRequest> requests_;
  bool holding_ = true;
  QList<QPointer<QTcpSocket>> held_;
};

}  // namespace webtest
