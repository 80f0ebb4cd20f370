/*
 * Runs a script in every frame that reports "jscall:" navigations as prompt messages starting with
 * kMark, decodes those messages, and keeps the reported texts in a queue until the engine's own
 * navigation arrives. reportOfPrompt turns a message into a Report, and sourceOf keeps only the
 * three kinds that still await the engine. report() queues them under a key made by keyOf. take()
 * looks up the engine's URL under the same key and returns the page's text. A report is only found
 * by take when report ran first and the entry is less than lifetimeSeconds old, and the queue
 * never holds more than capacity entries, the oldest going first.
 */
#include "platform/web/NavigationTap.h"

#include <algorithm>

namespace kit {

namespace {

// Prompt messages of the script start with this; the kind of source follows.
const QString kMark = QStringLiteral("\u0001kit-navigation:");

// Kept small and defensive: it runs before the page's own scripts in every frame, must not
// change what the page sees, and reports only navigations whose scheme is "jscall" in any case.
const char kScript[] = R"JS(
(function () {
  'use strict';
  if (window.__kitNavigationTap) return;
  try { Object.defineProperty(window, '__kitNavigationTap', { value: true }); } catch (e) { return; }
  var ask = window.prompt;
  var mark = '%MARK%';
  var bridge = /^[\u0000-\u0020]*jscall:/i;
  var frame = window.top === window ? ':main' : ':frame';
  // Pages of an opaque origin (HTML text without an address) get no navigation events.
  var events = !!(window.navigation && typeof window.navigation.addEventListener === 'function') &&
               window.origin !== 'null';
  var lastLink = null;
  function send(kind, text) { try { ask.call(window, mark + kind, String(text)); } catch (e) {} }
  function tell(kind, value) { var text = String(value); if (bridge.test(text)) send(kind, text); }
  function tapSource(constructor) {
    if (!constructor) return;
    var d = Object.getOwnPropertyDescriptor(constructor.prototype, 'src');
    if (!d || !d.set || !d.configurable) return;
    Object.defineProperty(constructor.prototype, 'src', {
      configurable: true, enumerable: d.enumerable, get: d.get,
      set: function (v) { tell('frame', v); return d.set.call(this, v); }
    });
  }
  tapSource(window.HTMLIFrameElement);
  tapSource(window.HTMLFrameElement);
  var setAttribute = Element.prototype.setAttribute;
  Element.prototype.setAttribute = function (name, value) {
    if (String(name).toLowerCase() === 'src' &&
        (this instanceof HTMLIFrameElement || (window.HTMLFrameElement && this instanceof HTMLFrameElement))) {
      tell('frame', value);
    }
    return setAttribute.apply(this, arguments);
  };
  window.addEventListener('click', function (e) {
    lastLink = null;
    if (e.defaultPrevented) return;
    for (var n = e.target; n; n = n.parentNode) {
      if (n.localName === 'a' || n.localName === 'area') {
        if (!n.hasAttribute('href')) return;
        var raw = n.getAttribute('href');
        if (events) lastLink = { raw: raw, resolved: n.href }; else tell('link', raw);
        return;
      }
    }
  }, false);
  if (window.top === window) {
    window.addEventListener('load', function () { send('loaded', location.href); });
  }
  function takesText(e) { return !!e && (e.isContentEditable || /^(input|textarea)$/i.test(e.localName || '')); }
  // A field that Tab leaves hands the keys on to the next one, which is no blur of the page.
  var tabbing = false;
  window.addEventListener('keydown', function (e) { tabbing = e.key === 'Tab'; }, true);
  window.addEventListener('keyup', function () { tabbing = false; }, true);
  window.addEventListener('focusin', function (e) { if (takesText(e.target)) send('focus', ''); }, true);
  window.addEventListener('focusout', function (e) { if (takesText(e.target) && !tabbing) send('blur', ''); }, true);
  if (events) {
    window.navigation.addEventListener('navigate', function (e) {
      var url = e.destination.url;
      var link = lastLink && lastLink.resolved === url ? lastLink.raw : null;
      lastLink = null;
      if (!bridge.test(url)) return;
      var text = link === null ? url : link;
      if (e.cancelable) {
        // Taken over here: a navigation that starts would stop the page's parser.
        e.preventDefault();
        send('call' + frame + (link === null ? '' : ':link'), text);
      } else {
        tell(link === null ? 'navigate' : 'link', text);
      }
    });
  }
})();
)JS";

QString cleaned(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c == u'\t' || c == u'\n' || c == u'\r') continue;
    out.append(c);
  }
  // The engine strips control characters and spaces at both ends.
  qsizetype begin = 0;
  qsizetype end = out.size();
  while (begin < end && out.at(begin).unicode() <= 0x20) ++begin;
  while (end > begin && out.at(end - 1).unicode() <= 0x20) --end;
  return out.mid(begin, end - begin);
}

QString decodedLower(const QString& text) {
  return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8())).toLower();
}

}  // namespace

QString NavigationTap::script() {
  QString source = QString::fromUtf8(kScript);
  // The mark goes into a script string: its control character as an escape.
  QString markLiteral = kMark;
  markLiteral.replace(QChar(0x1), QStringLiteral("\\u0001"));
  // The script's `mark` variable starts every prompt it sends, which is what the startsWith check
  // in reportOfPrompt looks for.
  source.replace(QStringLiteral("%MARK%"), markLiteral);
  return source;
}

// The message holds only the mark and the kind; the reported text travels as the prompt's default
// value, not here.
std::optional<NavigationTap::PromptReport> NavigationTap::reportOfPrompt(const QString& message) {
  if (!message.startsWith(kMark)) return std::nullopt;
  // split keeps empty parts and always returns at least one element, so first() is safe even on a
  // bare mark.
  const QStringList parts = message.mid(kMark.size()).split(QLatin1Char(':'));
  const QString& kind = parts.first();
  if (parts.size() == 1) {
    if (kind == u"link") return PromptReport{Report::Link};
    if (kind == u"frame") return PromptReport{Report::Frame};
    if (kind == u"navigate") return PromptReport{Report::Navigate};
    if (kind == u"loaded") return PromptReport{Report::DocumentLoaded};
    if (kind == u"focus") return PromptReport{Report::FieldFocused};
    if (kind == u"blur") return PromptReport{Report::FieldBlurred};
    return std::nullopt;
  }
  // "call" takes one or two qualifiers: "call:main:link" gives mainFrame true and linkClicked
  // true, while "call" alone, "call:frame:x" or "call:a:b:c" is no report.
  if (kind != u"call" || parts.size() > 3) return std::nullopt;
  PromptReport report{Report::Call};
  if (parts[1] == u"main") {
    report.mainFrame = true;
  } else if (parts[1] == u"frame") {
    report.mainFrame = false;
  } else {
    return std::nullopt;
  }
  if (parts.size() == 3) {
    if (parts[2] != u"link") return std::nullopt;
    report.linkClicked = true;
  }
  return report;
}

// Calls were already cancelled and reported by the script, and the load and focus reports announce
// no engine navigation, so nothing of theirs is queued.
std::optional<NavigationTap::Source> NavigationTap::sourceOf(Report report) {
  switch (report) {
    case Report::Link: return Source::Link;
    case Report::Frame: return Source::Frame;
    case Report::Navigate: return Source::Navigate;
    case Report::Call:
    case Report::DocumentLoaded:
    case Report::FieldFocused:
    case Report::FieldBlurred: return std::nullopt;
  }
  // Only reached for a value outside the enumerators.
  return std::nullopt;
}

// The key is made from the cleaned text itself, not from QUrl's form, so the page's case survives
// only in the entry's text; QUrl is used only to reject what it cannot hold.
QString NavigationTap::keyOf(const QString& text) {
  const QString clean = cleaned(text);
  const QUrl url(clean, QUrl::TolerantMode);
  if (!url.isValid() || url.isEmpty()) return {};
  return decodedLower(clean);
}

QString NavigationTap::keyOf(const QUrl& url) {
  if (!url.isValid() || url.isEmpty()) return {};
  return decodedLower(QString::fromLatin1(url.toEncoded()));
}

// Times come in non-decreasing, so the oldest entries are at the front. With a lifetime of 10, an
// entry made at 3 goes at 13.5 but stays at exactly 13.
void NavigationTap::expire(double now) {
  while (!pending_.empty() && now - pending_.front().time > lifetimeSeconds) pending_.pop_front();
}

void NavigationTap::report(Source source, const QString& text, double now, const QString& origin) {
  expire(now);
  Entry entry{source, cleaned(text), keyOf(text), now, origin};
  // A followed link also raises a navigation event for the same address; the link's own text
  // is the better one and stays the only report.
  if (source == Source::Navigate && !pending_.empty()) {
    // Only the newest entry is compared: a link followed by another report before its navigation
    // event leaves the navigation queued as well.
    const Entry& last = pending_.back();
    if (last.source == Source::Link && last.key == entry.key) return;
  }
  pending_.push_back(std::move(entry));
  while (pending_.size() > capacity) pending_.pop_front();
}

std::optional<QString> NavigationTap::take(const QUrl& engineUrl, double now, QString* origin) {
  expire(now);
  // An empty key on both sides matches, which is how texts QUrl cannot hold are still paired.
  const QString key = keyOf(engineUrl);
  const auto found =
      std::find_if(pending_.begin(), pending_.end(), [&](const Entry& entry) { return entry.key == key; });
  if (found == pending_.end()) return std::nullopt;
  // The oldest matching entry wins, and the cleaned text is returned, not the text as the page
  // sent it.
  QString text = found->text;
  if (origin) *origin = found->origin;
  pending_.erase(found);
  return text;
}

}  // namespace kit
