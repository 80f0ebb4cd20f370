#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/foundation/Error.h"

namespace kit {

// A regular expression written in ICU syntax (\uXXXX and \UXXXXXXXX code points, \w \d \s over
// all of Unicode, every line terminator ending a line), run by QRegularExpression. An invalid
// pattern makes an invalid Regex: every test on it answers "no match", never a crash.
class Regex {
public:
  enum Option : unsigned {
    NoOptions = 0,
    CaseInsensitive = 1u << 0,
    AllowCommentsAndWhitespace = 1u << 1,
    DotMatchesLineSeparators = 1u << 2,
    AnchorsMatchLines = 1u << 3,
  };

  // One match: ranges in UTF-16 units; group 0 is the whole match, an unmatched group is
  // start -1, length 0.
  struct Match {
    qsizetype start = -1;
    qsizetype length = 0;
    QStringList captured;
    QList<std::pair<qsizetype, qsizetype>> groups;  // (start, length) per group
    [[nodiscard]] QString group(int index) const { return index < captured.size() ? captured[index] : QString(); }
  };

  static inline const QString kErrorDomain = QStringLiteral("kit.regex");

  explicit Regex(const QString& pattern, unsigned options = NoOptions);

  [[nodiscard]] bool isValid() const { return valid_; }
  // Why the pattern is invalid (domain kit.regex, code 2048); empty when valid.
  [[nodiscard]] const Error& error() const { return error_; }
  [[nodiscard]] const QString& pattern() const { return pattern_; }

  // The whole text matches ("SELF MATCHES" semantics).
  [[nodiscard]] bool fullMatch(const QString& text) const;
  // Some part of the text matches.
  [[nodiscard]] bool search(const QString& text) const;
  [[nodiscard]] std::optional<Match> firstMatch(const QString& text, qsizetype from = 0) const;
  [[nodiscard]] QList<Match> allMatches(const QString& text) const;
  [[nodiscard]] qsizetype numberOfMatches(const QString& text) const;
  // Every match replaced by the template, where $0..$9 name groups and "\" quotes the next
  // character. An invalid Regex returns the text unchanged.
  [[nodiscard]] QString replace(const QString& text, const QString& replacementTemplate) const;

  // The ICU pattern rewritten for QRegularExpression; exposed for tests and diagnostics.
  [[nodiscard]] static QString translate(const QString& icuPattern);

private:
  QString pattern_;
  unsigned options_;
  bool valid_ = false;
  Error error_;
  QRegularExpression search_;  // the pattern as written
  QRegularExpression whole_;   // anchored at both ends
};

}  // namespace kit
