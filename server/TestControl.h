#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// What tests of the app's server client steer and observe: the requests received, a forced answer
// per command word, and the SMS codes sent. Thread-safe: the HTTP workers and the test thread share it.
//
// Requests hold tokens, codes and whole bodies, so they are kept only while recording is on (the
// server's test control) and then only the latest: at most kRequestLogCapacity of them, and no
// more bodies than kRequestLogBytes together (the newest request stays, however large).
class TestControl {
public:
  // One request as received on the command URL.
  struct RecordedRequest {
    QString cmd;                   // empty when the envelope could not be opened
    QVariantMap params;            // the deciphered parameter set
    std::optional<QString> token;  // the envelope header's token
    QByteArray rawBody;            // the HTTP body as it arrived
  };

  // How to answer a command word instead of (or on top of) running it.
  struct Override {
    // Answer with this result code, description and payload without running the command.
    std::optional<int> respCode;
    QString respDesc;
    QVariant data;
    // Wait this long before answering.
    int delayMs = 0;
    // Runs on the server's thread before answering: a test's barrier, to keep the answer back
    // until the test lets it go.
    std::function<void()> hold;
    // Answer with this HTTP status and body (no envelope).
    std::optional<int> httpStatus;
    QByteArray httpBody;
    // A body that is not a reply envelope at all (cannot be deciphered).
    bool brokenBody = false;
    // An envelope whose deciphered text is not JSON.
    bool nonJsonBody = false;
    // The reply as plain JSON text instead of an envelope.
    bool plainJson = false;
    // How many requests it applies to; -1 for every one until cleared.
    int times = -1;
  };

  void setOverride(const QString& cmd, const Override& override);
  void clearOverride(const QString& cmd);
  void clearOverrides();
  // The override for one request of cmd, counting it against `times`.
  std::optional<Override> takeOverride(const QString& cmd);

  static constexpr size_t kRequestLogCapacity = 256;
  static constexpr qsizetype kRequestLogBytes = 32 * 1024 * 1024;

  // Off at first; switching it off forgets what was kept.
  void setRecording(bool on);
  [[nodiscard]] bool isRecording() const;
  // Keeps the request when recording, dropping the oldest beyond the log's bounds.
  void record(RecordedRequest request);
  [[nodiscard]] std::vector<RecordedRequest> requests() const;
  // The requests of one command word, oldest first.
  [[nodiscard]] std::vector<RecordedRequest> requests(const QString& cmd) const;
  void clearRequests();

  // GETs of pictures and other media, by path ("/images/a.png"), so tests can tell a cached
  // picture from a downloaded one. Kept only while recording, and the server notes only pictures
  // it has: a path of the caller's choosing must not grow the map.
  void noteMediaRequest(const QString& path);
  // Paths counted at most; later new paths go uncounted.
  static constexpr size_t kMediaCountCapacity = 4096;
  [[nodiscard]] int mediaRequestCount(const QString& path) const;

  void noteSmsCode(const QString& mobile, const QString& code);
  // The last code sent to mobile, or to anyone when mobile is empty.
  [[nodiscard]] std::optional<QString> lastSmsCode(const QString& mobile = QString()) const;

  // Reads an override from its JSON form (the /__test routes): keys as the fields above.
  static Override overrideFromMap(const QVariantMap& map);
  // A request as /__test/requests lists it: command word, parameters with their secrets hidden
  // as the console hides them, "***" for a token and the body's size only.
  static QVariantMap toMap(const RecordedRequest& request);

private:
  mutable std::mutex mutex_;
  std::map<QString, Override> overrides_;
  bool recording_ = false;
  std::deque<RecordedRequest> requests_;
  qsizetype requestBytes_ = 0;
  std::map<QString, QString> smsCodes_;
  std::map<QString, int> mediaRequests_;
  QString lastSmsMobile_;
};
