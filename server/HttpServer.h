#pragma once

#include <condition_variable>
#include <cstddef>
#include <httplib.h>
#include <mutex>
#include <string>

// The HTTP library's server with connections handled our way. Each connection runs on a thread of
// its own (RequestPool), and a request must arrive whole, headers and body, within
// arrivalSeconds of its first byte, or its connection is closed: a client that sends a byte now
// and then holds nothing for long. A route's handler runs while holding one of `workers` places,
// so that a request that has arrived waits only for others being answered, never for ones still
// arriving. A reply marked with closeAfterReply() ends its connection.
class HttpServer : public httplib::Server {
public:
  HttpServer(size_t workers, double arrivalSeconds);

  // As the library's, the handler taking a worker's place while it runs.
  HttpServer& Get(const std::string& pattern, Handler handler);
  HttpServer& Post(const std::string& pattern, Handler handler);
  HttpServer& Delete(const std::string& pattern, Handler handler);

  // The connection closes once this reply is written ("Connection: close"): a refused client
  // must not hold it open. From a handler.
  static void closeAfterReply(httplib::Response& response);

  // As many workers as the library would start: one fewer than the cores, at least eight.
  static size_t defaultWorkers();

private:
  // A counting lock on the places of the workers.
  class Workers {
  public:
    explicit Workers(size_t places) : free_(places) {}
    void take();
    void give();

  private:
    std::mutex mutex_;
    std::condition_variable freed_;
    size_t free_;
  };

  Handler withWorker(Handler handler);
  bool process_and_close_socket(socket_t sock) override;

  Workers workers_;
  const double arrivalSeconds_;
};
