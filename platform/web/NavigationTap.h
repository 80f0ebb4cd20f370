#pragma once

#include <QString>
#include <QUrl>

#include <deque>
#include <optional>

namespace kit {

// Recovers the text a page wrote for a bridge navigation. The engine hands navigations over as
// QUrl, which lower-cases what it takes for a host ("jscall://getUserInfo" arrives as
// "jscall://getuserinfo") and gives up on some texts altogether; and a navigation the page
// starts while it is still being parsed stops the parser, even when the navigation is refused
// later. So a small script in every frame watches for "jscall:" navigations and reports them
// through a synchronous page prompt, before the engine knows of them:
//
// - the page's own navigations (script, links, forms) that the navigation events let it cancel:
//   cancelled on the spot and reported as calls, which never reach the engine; the text is the
//   link's href as written, or the engine's form for script navigations (scheme in lower case,
//   the rest with its case);
// - frame sources set from script, and links and navigations it cannot cancel: reported with
//   their text, and matched here to the engine's lossy form when the engine asks about them.
//
// Pages shown from HTML text without an address have no navigation events: their links and
// frames keep their text, but their script navigations reach the delegate in the engine's form
// (the function name in lower case) and stop the parser.
class NavigationTap {
public:
  enum class Source { Link, Frame, Navigate };
  // What a prompt of the script reports: a navigation from one of the sources (still to come
  // from the engine), a bridge call the script took over, that the main frame's document has
  // loaded (its load event; the engine does not always say so itself), or that a field that
  // takes text got or lost the focus (not when Tab takes it on to the page's next field).
  enum class Report { Link, Frame, Navigate, Call, DocumentLoaded, FieldFocused, FieldBlurred };
  struct PromptReport {
    Report kind;
    // For calls: whether the frame that made it is the main frame, and whether a link did.
    bool mainFrame = true;
    bool linkClicked = false;
  };

  // The script put into every frame of every page when the document is made.
  [[nodiscard]] static QString script();
  // When a prompt message is one of the script's reports: which.
  [[nodiscard]] static std::optional<PromptReport> reportOfPrompt(const QString& message);
  [[nodiscard]] static std::optional<Source> sourceOf(Report report);

  // Notes a reported text and the origin of the frame that reported it; `now` is a monotonic
  // time in seconds.
  void report(Source source, const QString& text, double now, const QString& origin = QString());
  // The text for a navigation the engine reports, and forgets it; none when nothing reported
  // matches (same URL apart from case and percent-encoding, or both beyond QUrl). The reporter's
  // origin goes to *origin when given.
  [[nodiscard]] std::optional<QString> take(const QUrl& engineUrl, double now, QString* origin = nullptr);
  [[nodiscard]] size_t pendingCount() const { return pending_.size(); }

  // The form two texts of one navigation share: decoded, in lower case, without the white space
  // the engine strips. An empty key means QUrl cannot hold the text.
  [[nodiscard]] static QString keyOf(const QString& text);
  [[nodiscard]] static QString keyOf(const QUrl& url);

  // Reports older than this are dropped: the navigation they announced never came.
  static constexpr double lifetimeSeconds = 10;
  static constexpr size_t capacity = 64;

private:
  struct Entry {
    Source source;
    QString text;
    QString key;
    double time;
    QString origin;
  };
  void expire(double now);

  std::deque<Entry> pending_;
};

}  // namespace kit
