#pragma once

// A picture host of the tests' own: a loopback HTTP server on a free port that answers each path
// with the bytes given for it (404 otherwise), for pictures the stand-in server does not draw; a
// body may come without a length, and a path's requests may be held until the test lets them go.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <condition_variable>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "tests/support/ServerThread.h"

namespace imagetest {

class PictureHost {
public:
  PictureHost() {
    server_.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      std::unique_lock lock(mutex_);
      ++requests_[request.path];
      gateChanged_.wait(lock, [&] { return !closed_.contains(request.path); });
      const auto found = bodies_.find(request.path);
      if (found == bodies_.end()) {
        response.status = 404;
        return;
      }
      const auto unsized = unsized_.find(request.path);
      if (unsized != unsized_.end()) {
        // Its bytes, then zeros up to the total, with no length: the body ends when the connection does.
        const QByteArray body = found->second;
        const qint64 total = unsized->second;
        response.set_content_provider("image/png", [body, total](size_t offset, httplib::DataSink& sink) {
          if (qint64(offset) >= total) {
            sink.done();
            return true;
          }
          const qint64 chunk = std::min<qint64>(64 * 1024, total - qint64(offset));
          QByteArray bytes = body.mid(qsizetype(offset), qsizetype(chunk));
          bytes.append(QByteArray(qsizetype(chunk) - bytes.size(), '\0'));
          return sink.write(bytes.constData(), size_t(bytes.size()));
        });
        return;
      }
      response.set_content(found->second.toStdString(), "image/png");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    if (!flowtest::waitUntilServing(server_)) {
      ADD_FAILURE() << "the picture host did not start serving within " << flowtest::kServerStartBound.count() << " s";
    }
  }
  ~PictureHost() {
    {
      std::lock_guard lock(mutex_);
      closed_.clear();
    }
    gateChanged_.notify_all();
    flowtest::requireServing(server_, "the picture host");
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  PictureHost(const PictureHost&) = delete;
  PictureHost& operator=(const PictureHost&) = delete;

  // Serves `body` at `path` ("/a.png") and gives its address.
  QString serve(const QString& path, const QByteArray& body) {
    std::lock_guard lock(mutex_);
    bodies_[path.toStdString()] = body;
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
  }

  // Serves `body` at `path` without a length, followed by zeros up to `totalBytes` (an endless body
  // when that is more than any reader takes), and gives its address.
  QString serveWithoutLength(const QString& path, const QByteArray& body, qint64 totalBytes) {
    const QString address = serve(path, body);
    std::lock_guard lock(mutex_);
    unsized_[path.toStdString()] = std::max<qint64>(totalBytes, body.size());
    return address;
  }

  // Requests for `path` wait, once counted, until openGate().
  void closeGate(const QString& path) {
    std::lock_guard lock(mutex_);
    closed_.insert(path.toStdString());
  }
  void openGate(const QString& path) {
    {
      std::lock_guard lock(mutex_);
      closed_.erase(path.toStdString());
    }
    gateChanged_.notify_all();
  }

  // How many times `path` was asked for.
  int requests(const QString& path) {
    std::lock_guard lock(mutex_);
    const auto found = requests_.find(path.toStdString());
    return found == requests_.end() ? 0 : found->second;
  }

private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, QByteArray> bodies_;
  std::map<std::string, qint64> unsized_;  // total bytes of the bodies sent without a length
  std::set<std::string> closed_;           // paths whose requests wait
  std::condition_variable gateChanged_;
  std::map<std::string, int> requests_;
};

}  // namespace imagetest
