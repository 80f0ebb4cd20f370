#pragma once

// A picture host of the tests' own: a loopback HTTP server on a free port that answers each path
// with the bytes given for it (404 otherwise), for pictures the stand-in server does not draw.

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/ServerThread.h"

namespace imagetest {

class PictureHost {
public:
  PictureHost() {
    server_.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      ++requests_[request.path];
      const auto found = bodies_.find(request.path);
      if (found == bodies_.end()) {
        response.status = 404;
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
  std::map<std::string, int> requests_;
};

}  // namespace imagetest
