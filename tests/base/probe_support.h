#pragma once

// An image host for the size probe's tests: a loopback HTTP server on a free port that serves
// given bytes per path, honours "Range" or not, answers with a chosen status, can go on after the
// bytes with an endless stream of filler, and keeps the "Range" header of every request it
// received and how many body bytes it managed to send.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <httplib.h>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/ImageSizeProbe.h"
#include "tests/support/ServerThread.h"

// Sizes read as "w x h" in failure messages.
inline void PrintTo(const ImageSizeProbe::Size& size, std::ostream* out) { *out << size.width << " x " << size.height; }

namespace probetest {

class ImageHost {
public:
  struct Reply {
    QByteArray body;
    int status = 200;
    bool honourRange = true;
    // More than 0: the body goes on with filler bytes, as fast as the connection takes them, up
    // to this many bytes in all (a server sending a file without end, within what a test can
    // afford when the reader does not stop).
    qsizetype streamTo = 0;
  };
  struct Seen {
    std::string path;
    std::string range;  // empty when the request had none
  };

  ImageHost() {
    server_.Get(R"(/.*)",
                [this](const httplib::Request& request, httplib::Response& response) { serve(request, response); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    if (!flowtest::waitUntilServing(server_)) {
      ADD_FAILURE() << "the image host did not start serving within " << flowtest::kServerStartBound.count() << " s";
    }
  }
  ~ImageHost() {
    stopping_ = true;
    flowtest::requireServing(server_, "the image host");
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  ImageHost(const ImageHost&) = delete;
  ImageHost& operator=(const ImageHost&) = delete;

  void set(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }
  [[nodiscard]] QString url(const QString& pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(pathAndQuery);
  }
  [[nodiscard]] std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Body bytes the connections took, over every request so far.
  [[nodiscard]] qsizetype sentBytes() const { return sent_; }
  void clearSeen() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }

private:
  void serve(const httplib::Request& request, httplib::Response& response) {
    Reply reply;
    bool known = false;
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(Seen{request.path, request.get_header_value("Range")});
      if (auto found = replies_.find(request.path); found != replies_.end()) {
        reply = found->second;
        known = true;
      }
    }
    // The library would cut the body to the range by itself; this host decides.
    const_cast<httplib::Request&>(request).ranges.clear();
    if (!known) {
      response.status = 404;
      response.set_content("not found", "text/plain");
      return;
    }
    QByteArray body = reply.body;
    response.status = reply.status;
    const std::string range = request.get_header_value("Range");
    if (reply.honourRange && reply.status == 200 && range.rfind("bytes=", 0) == 0) {
      const std::string bounds = range.substr(6);
      const size_t dash = bounds.find('-');
      const qsizetype first = std::stoll(bounds.substr(0, dash));
      const qsizetype last = std::stoll(bounds.substr(dash + 1));
      body = first < body.size() ? body.mid(first, std::min(last, body.size() - 1) - first + 1) : QByteArray();
      response.status = 206;
    }
    if (reply.streamTo > 0 && response.status == 200) {
      response.set_chunked_content_provider(
          "application/octet-stream", [this, body, total = reply.streamTo](size_t offset, httplib::DataSink& sink) {
            const qsizetype at = qsizetype(offset);
            if (stopping_ || at >= total) {
              sink.done();
              return true;
            }
            const qsizetype length = std::min<qsizetype>(64 * 1024, total - at);
            QByteArray piece = at < body.size() ? body.mid(at, length) : QByteArray();
            piece.append(QByteArray(length - piece.size(), '\x5a'));
            if (!sink.write(piece.constData(), size_t(piece.size()))) return false;
            sent_ += piece.size();
            return true;
          });
      return;
    }
    sent_ += body.size();
    response.set_content(body.toStdString(), "application/octet-stream");
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<Seen> seen_;
  std::atomic<qsizetype> sent_{0};
  std::atomic<bool> stopping_{false};
};

}  // namespace probetest
