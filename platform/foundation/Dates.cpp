/*
 * Formats and parses dates with Unicode-style pattern letters. tokenize splits a pattern into
 * literal runs and letter runs, marking numeric fields that touch another numeric field.
 * stringFromDate converts the date into the formatter's zone and renders each token with
 * formatField. dateFromString walks the same tokens with a Parser cursor, fills a Fields record
 * through parseField, requires the whole text consumed and builds the result in compose. The
 * formatter keeps a const Pattern behind a mutex-guarded shared pointer: setters copy it, change
 * the copy and swap it in, so each call works on one consistent format and zone.
 */
#include "platform/foundation/Dates.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace kit {
namespace {

const std::array<QString, 12> kMonthNames = {
    QStringLiteral("January"),   QStringLiteral("February"), QStringLiteral("March"),    QStringLiteral("April"),
    QStringLiteral("May"),       QStringLiteral("June"),     QStringLiteral("July"),     QStringLiteral("August"),
    QStringLiteral("September"), QStringLiteral("October"),  QStringLiteral("November"), QStringLiteral("December")};
const std::array<QString, 7> kDayNames = {
    QStringLiteral("Monday"), QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
    QStringLiteral("Friday"), QStringLiteral("Saturday"), QStringLiteral("Sunday")};

// A literal token uses `text`; a field token uses `letter` and `count`, so "yyyy" becomes letter
// 'y' with count 4.
struct Token {
  bool literal = true;
  QString text;     // literal text
  char letter = 0;  // field letter
  int count = 0;
  bool abutting = false;  // numeric field next to another numeric field
};

// M, L, c and e are numbers only at widths 1–2; from 3 on they are names, so "MMMdd" has no run of
// adjacent numeric fields.
bool isNumericField(char letter, int count) {
  switch (letter) {
    case 'y':
    case 'Y':
    case 'u':
    case 'd':
    case 'D':
    case 'h':
    case 'H':
    case 'k':
    case 'K':
    case 'm':
    case 's':
    case 'S': return true;
    case 'M':
    case 'L':
    case 'c':
    case 'e': return count <= 2;
    default: return false;
  }
}

std::vector<Token> tokenize(const QString& format) {
  std::vector<Token> tokens;
  // Adjacent literals merge into one token, so "-'T'-" becomes the single literal "-T-", matched
  // by one literal() call when parsing.
  auto addLiteral = [&](const QString& text) {
    if (!tokens.empty() && tokens.back().literal) {
      tokens.back().text += text;
    } else {
      tokens.push_back(Token{true, text, 0, 0, false});
    }
  };
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    // Two apostrophes give one apostrophe, both outside and inside quotes; an unclosed quote takes
    // everything to the end as literal text.
    if (c == u'\'') {
      if (i + 1 < format.size() && format[i + 1] == u'\'') {
        addLiteral(QStringLiteral("'"));
        i += 2;
        continue;
      }
      QString quoted;
      qsizetype j = i + 1;
      while (j < format.size()) {
        if (format[j] == u'\'') {
          if (j + 1 < format.size() && format[j + 1] == u'\'') {
            quoted += u'\'';
            j += 2;
            continue;
          }
          break;
        }
        quoted += format[j++];
      }
      addLiteral(quoted);
      i = j + 1;  // past the closing quote (or the end)
      continue;
    }
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
      qsizetype j = i;
      // A run of one repeated letter is one field: "yyyyMM" gives y×4 then M×2.
      while (j < format.size() && format[j] == c) {
        ++j;
      }
      tokens.push_back(Token{false, {}, static_cast<char>(c.unicode()), static_cast<int>(j - i), false});
      i = j;
      continue;
    }
    // Every other character, digits included, is literal text.
    addLiteral(QString(c));
    ++i;
  }
  // Every numeric field of a run of adjacent numeric fields ("yyyyMMdd"), the last one too,
  // takes exactly as many digits as its letter is repeated.
  auto numeric = [&](size_t k) {
    return k < tokens.size() && !tokens[k].literal && isNumericField(tokens[k].letter, tokens[k].count);
  };
  for (size_t k = 0; k < tokens.size(); ++k) {
    // In "yyyyMMdd" all three fields are abutting; in "yyyy-MM" neither is, because a literal
    // separates them; a lone numeric field never is.
    tokens[k].abutting = numeric(k) && (numeric(k + 1) || (k > 0 && numeric(k - 1)));
  }
  return tokens;
}

// The sign goes before the padding and the width never truncates: padded(-5, 3) is "-005" and
// padded(2024, 2) is "2024".
QString padded(long long value, int width) {
  const QString digits = QString::number(std::llabs(value));
  QString out = digits.size() < width ? QString(width - digits.size(), u'0') + digits : digits;
  return value < 0 ? u'-' + out : out;
}

// "GMT+8", "GMT+5:30", "GMT" (short) or "GMT+08:00" (long).
QString gmtText(int offset, bool longForm) {
  if (offset == 0) {
    return QStringLiteral("GMT");
  }
  const QChar sign = offset < 0 ? u'-' : u'+';
  // The offset is in seconds, and leftover seconds are dropped. 19800 gives 330 minutes, that is 5
  // h 30, shown as "GMT+5:30" short or "GMT+05:30" long.
  const int total = std::abs(offset) / 60;
  const int hours = total / 60;
  const int minutes = total % 60;
  if (longForm) {
    return QStringLiteral("GMT%1%2:%3").arg(sign).arg(padded(hours, 2), padded(minutes, 2));
  }
  return minutes == 0 ? QStringLiteral("GMT%1%2").arg(sign).arg(hours)
                      : QStringLiteral("GMT%1%2:%3").arg(sign).arg(hours).arg(padded(minutes, 2));
}

// ISO-style offsets: hours only ("+08"), basic ("+0800") or extended ("+08:00").
QString isoOffset(int offset, int style, bool zForZero) {
  if (offset == 0 && zForZero) {
    return QStringLiteral("Z");
  }
  const QChar sign = offset < 0 ? u'-' : u'+';
  const int total = std::abs(offset) / 60;
  const int hours = total / 60;
  const int minutes = total % 60;
  // The style is the letter count of x/X. Style 1 gives "+08" or "+0530", styles 3 and 5 give
  // "+08:00", and any other style gives "+0800".
  switch (style) {
    case 1:
      return minutes == 0 ? QString(sign) + padded(hours, 2) : QString(sign) + padded(hours, 2) + padded(minutes, 2);
    case 3:
    case 5: return QString(sign) + padded(hours, 2) + u':' + padded(minutes, 2);
    default: return QString(sign) + padded(hours, 2) + padded(minutes, 2);
  }
}

QString formatField(const Token& t, const QDateTime& local) {
  const QDate date = local.date();
  const QTime time = local.time();
  const int n = t.count;
  switch (t.letter) {
    case 'G': {
      // QDate has no year 0, so positive years are AD and negative ones BC.
      const bool ad = date.year() > 0;
      if (n == 4) return ad ? QStringLiteral("Anno Domini") : QStringLiteral("Before Christ");
      if (n == 5) return ad ? QStringLiteral("A") : QStringLiteral("B");
      return ad ? QStringLiteral("AD") : QStringLiteral("BC");
    }
    case 'y':
    case 'Y':
    case 'u': {
      long long year = date.year();
      // QDate year -1 is 1 BC. y and Y show it as era year 1, while u shows the proleptic year, so
      // -1 becomes 0 and -2 becomes -1.
      if (t.letter != 'u' && year < 0) {
        year = -year;  // era year (the calendar has no year 0)
      } else if (t.letter == 'u' && year < 0) {
        year += 1;
      }
      // Two-letter years keep the last two digits: 2024 gives "24", 2005 gives "05".
      if (n == 2) return padded(std::llabs(year) % 100, 2);
      return padded(year, n);
    }
    case 'M':
    case 'L': {
      const int month = date.month();
      if (n <= 2) return padded(month, n);
      // Counts 3, 4 and 5+ give "Jan", "January" and "J". The index is in range because
      // stringFromDate formats only valid dates.
      const QString& name = kMonthNames[static_cast<size_t>(month - 1)];
      if (n == 3) return name.left(3);
      if (n == 4) return name;
      return name.left(1);
    }
    case 'd': return padded(date.day(), n);
    case 'D': return padded(date.dayOfYear(), n);
    case 'E':
    case 'c':
    case 'e': {
      const int weekday = date.dayOfWeek();                              // 1 = Monday
      // dayOfWeek runs Monday=1 to Sunday=7. weekday % 7 + 1 maps Sunday to 1 and Monday to 2.
      if (t.letter != 'E' && n <= 2) return padded(weekday % 7 + 1, n);  // Sunday is the first day
      const QString& name = kDayNames[static_cast<size_t>(weekday - 1)];
      if (n == 4) return name;
      if (n == 5) return name.left(1);
      if (n == 6) return name.left(2);
      return name.left(3);
    }
    case 'a': return time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    // Hour 0 shows as 12 and hour 13 as 1 under h; under k, hour 0 shows as 24; K runs 0–11.
    case 'h': return padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, n);
    case 'H': return padded(time.hour(), n);
    case 'K': return padded(time.hour() % 12, n);
    case 'k': return padded(time.hour() == 0 ? 24 : time.hour(), n);
    case 'm': return padded(time.minute(), n);
    case 's': return padded(time.second(), n);
    case 'S': {
      const QString ms = padded(time.msec(), 3);
      // With 45 ms: "S" gives "0", "SS" gives "04", "SSS" gives "045" and "SSSS" gives "0450".
      // Extra digits are truncated, not rounded.
      return n <= 3 ? ms.left(n) : ms + QString(n - 3, u'0');
    }
    case 'z': return gmtText(local.offsetFromUtc(), n >= 4);
    case 'Z':
      if (n == 4) return gmtText(local.offsetFromUtc(), true);
      if (n == 5) return isoOffset(local.offsetFromUtc(), 5, true);
      return isoOffset(local.offsetFromUtc(), 2, false);
    case 'X':
    case 'x': return isoOffset(local.offsetFromUtc(), n, t.letter == 'X');
    // Unknown letters are written back as they appear in the pattern.
    default: return QString(QChar(t.letter)).repeated(n);  // not a field we know: shown as written
  }
}

// --- Parsing ---

struct Fields {
  // Only what the text supplied is set; compose fills the rest with year 2000, month and day 1,
  // and midnight.
  std::optional<long long> year;
  bool twoDigitYear = false;
  bool extendedYear = false;
  bool beforeChrist = false;
  std::optional<int> month;
  std::optional<int> day;
  std::optional<int> dayOfYear;
  std::optional<bool> pm;
  std::optional<int> hour;
  char hourLetter = 'H';
  std::optional<int> minute;
  std::optional<int> second;
  int msec = 0;
  std::optional<int> offset;
};

class Parser {
public:
  explicit Parser(const QString& text) : text_(text) {}

  // Reads up to maxCount digits and succeeds when at least minCount were read. The value stops
  // growing past 1e11, so long runs cannot overflow but are still consumed. The cursor is not
  // rewound on failure, and the caller then rejects the whole text.
  bool digits(int minCount, int maxCount, long long& value, int* used = nullptr) {
    int count = 0;
    value = 0;
    while (pos_ < text_.size() && count < maxCount && text_[pos_] >= u'0' && text_[pos_] <= u'9') {
      if (value < 100'000'000'000LL) value = value * 10 + (text_[pos_].unicode() - u'0');
      ++pos_;
      ++count;
    }
    if (used != nullptr) *used = count;
    return count >= minCount;
  }

  bool literal(const QString& expected) {
    if (QStringView(text_).mid(pos_).startsWith(expected)) {
      pos_ += expected.size();
      return true;
    }
    return false;
  }

  // The longest of the names (case-insensitive) at the cursor; its index or -1.
  template <size_t N>
  int name(const std::array<QString, N>& names, bool shortForms) {
    // The full name and its three-letter form are both tried and the longest match wins, so
    // "March" is not cut to "Mar" and leaves no "ch" behind. With shortForms false, only full
    // names match. With no match, the cursor stays put.
    int best = -1;
    qsizetype bestLength = 0;
    for (size_t i = 0; i < N; ++i) {
      for (const QString& form : {names[i], names[i].left(3)}) {
        if (!shortForms && form.size() != names[i].size()) continue;
        if (form.size() > bestLength && QStringView(text_).mid(pos_).startsWith(form, Qt::CaseInsensitive)) {
          best = static_cast<int>(i);
          bestLength = form.size();
        }
      }
    }
    pos_ += bestLength;
    return best;
  }

  bool offset(std::optional<int>& out) {
    // A lone Z or z means UTC, but not when another letter follows it.
    if (pos_ < text_.size() && (text_[pos_] == u'Z' || text_[pos_] == u'z') &&
        !(pos_ + 1 < text_.size() && text_[pos_ + 1].isLetter())) {
      ++pos_;
      out = 0;
      return true;
    }
    bool gmt = false;
    // "GMT" or "UTC" with no sign after it means offset 0.
    if (literal(QStringLiteral("GMT")) || literal(QStringLiteral("UTC"))) {
      gmt = true;
    }
    if (pos_ >= text_.size() || (text_[pos_] != u'+' && text_[pos_] != u'-')) {
      if (gmt) {
        out = 0;
        return true;
      }
      return false;
    }
    const int sign = text_[pos_] == u'-' ? -1 : 1;
    ++pos_;
    long long hours = 0;
    long long minutes = 0;
    int used = 0;
    // One or two hour digits come first. Then ":MM" follows, or, only after exactly two hour
    // digits, two more digits as basic minutes. "+5" is 5 h, "+0530" and "+05:30" are both 5 h 30.
    if (!digits(1, 2, hours, &used)) return false;
    if (pos_ < text_.size() && text_[pos_] == u':') {
      ++pos_;
      if (!digits(2, 2, minutes)) return false;
    } else if (used == 2 && pos_ < text_.size() && text_[pos_].isDigit()) {
      if (!digits(2, 2, minutes)) return false;
    }
    // Hours above 18 or minutes above 59 are refused. The result is in seconds: +05:30 gives
    // 19800.
    if (hours > 18 || minutes > 59) return false;
    out = sign * static_cast<int>(hours * 3600 + minutes * 60);
    return true;
  }

  [[nodiscard]] bool atEnd() const { return pos_ == text_.size(); }
  [[nodiscard]] qsizetype position() const { return pos_; }

private:
  const QString& text_;
  qsizetype pos_ = 0;
};

bool parseField(const Token& t, Parser& p, Fields& f) {
  const int n = t.count;
  long long v = 0;
  auto number = [&](int naturalMax) {
    // Abutting fields take exactly n digits, so "20240315" under "yyyyMMdd" splits as 2024, 03,
    // 15. Other fields take 1 to max(naturalMax, n) digits, so "d" reads "5" or "15".
    return t.abutting ? p.digits(n, n, v) : p.digits(1, std::max(naturalMax, n), v);
  };
  switch (t.letter) {
    case 'G': {
      // Because "AD" and "Anno Domini" are tried before "A", "AD" is never read as just "A".
      if (p.literal(QStringLiteral("AD")) || p.literal(QStringLiteral("Anno Domini")) ||
          p.literal(QStringLiteral("A"))) {
        return true;
      }
      if (p.literal(QStringLiteral("BC")) || p.literal(QStringLiteral("Before Christ")) ||
          p.literal(QStringLiteral("B"))) {
        f.beforeChrist = true;
        return true;
      }
      return false;
    }
    case 'y':
    case 'Y':
    case 'u': {
      int used = 0;
      // A year not next to another number takes up to nine digits.
      const bool ok = t.abutting ? p.digits(n, n, v, &used) : p.digits(1, 9, v, &used);
      if (!ok) return false;
      f.year = v;
      // Only "yy" with exactly two digits read is a two-digit year; "yy" reading "2024" is the
      // year 2024.
      f.twoDigitYear = n == 2 && used == 2;
      f.extendedYear = t.letter == 'u';
      return true;
    }
    case 'M':
    case 'L':
      if (n <= 2) {
        if (!number(2)) return false;
        f.month = static_cast<int>(v);
        return true;
      } else {
        const int index = p.name(kMonthNames, n != 4);
        if (index < 0) return false;
        f.month = index + 1;
        return true;
      }
    case 'd':
      if (!number(2)) return false;
      f.day = static_cast<int>(v);
      return true;
    case 'D':
      if (!number(3)) return false;
      f.dayOfYear = static_cast<int>(v);
      return true;
    case 'E':
    case 'c':
    case 'e':
      if (t.letter != 'E' && n <= 2) {
        // A numeric weekday is only range-checked and is not stored.
        return number(1) && v >= 1 && v <= 7;
      }
      // A weekday name is consumed but not compared with the parsed date.
      return p.name(kDayNames, n != 4) >= 0;  // the weekday follows from the date
    case 'a':
      // Only "AM"/"am" and "PM"/"pm" are accepted, not mixed case such as "Am".
      if (p.literal(QStringLiteral("AM")) || p.literal(QStringLiteral("am"))) {
        f.pm = false;
        return true;
      }
      if (p.literal(QStringLiteral("PM")) || p.literal(QStringLiteral("pm"))) {
        f.pm = true;
        return true;
      }
      return false;
    case 'h':
    case 'H':
    case 'k':
    case 'K':
      if (!number(2)) return false;
      f.hour = static_cast<int>(v);
      // The letter decides which clock compose applies to the number.
      f.hourLetter = t.letter;
      return true;
    case 'm':
      if (!number(2)) return false;
      f.minute = static_cast<int>(v);
      return true;
    case 's':
      if (!number(2)) return false;
      f.second = static_cast<int>(v);
      return true;
    case 'S': {
      int used = 0;
      const bool ok = t.abutting ? p.digits(n, n, v, &used) : p.digits(1, 9, v, &used);
      if (!ok) return false;
      // Digits are a fraction of a second: keep milliseconds.
      long long ms = v;
      // The digits are scaled to milliseconds: "5" gives 500, "12" gives 120 and "1234" gives 123.
      for (int i = used; i < 3; ++i) ms *= 10;
      for (int i = used; i > 3; --i) ms /= 10;
      f.msec = static_cast<int>(ms);
      return true;
    }
    case 'z':
    case 'Z':
    case 'x':
    case 'X': return p.offset(f.offset);
    // Unknown letters must appear literally, just as formatField writes them.
    default: return p.literal(QString(QChar(t.letter)).repeated(n));
  }
}

std::optional<QDateTime> compose(Fields f, const QTimeZone& zone) {
  long long year = f.year.value_or(2000);
  if (f.twoDigitYear) {
    // Two-digit years land within 80 years before and 20 years after today.
    const int now = QDate::currentDate().year();
    // For a current year of 2050, start is 1970 and the base is 1900. "30" gives 1930, which is
    // before 1970, so 2030; "85" gives 1985.
    const long long start = now - 80;
    year = (start / 100) * 100 + year;
    if (year < start) year += 100;
  }
  if (f.extendedYear) {
    // A u year of 0 becomes -1 (1 BC) and -1 becomes -2, matching QDate's lack of year 0; an era
    // year 5 BC becomes -5.
    if (year <= 0) year -= 1;  // extended year 0 is 1 BC
  } else if (f.beforeChrist) {
    year = -year;
  }
  // Year 0 can still arise here (for example "BC" with year 0) and is refused, as are years beyond
  // ±999999.
  if (year == 0 || year > 999'999 || year < -999'999) return std::nullopt;

  QDate date;
  // The day of the year is used only when neither month nor day was parsed: 60 in a leap year is
  // 29 February.
  if (f.dayOfYear && !f.month && !f.day) {
    const QDate first(static_cast<int>(year), 1, 1);
    if (*f.dayOfYear < 1 || *f.dayOfYear > first.daysInYear()) return std::nullopt;
    date = first.addDays(*f.dayOfYear - 1);
  } else {
    const int month = f.month.value_or(1);
    const int day = f.day.value_or(1);
    if (month < 1 || month > 12) return std::nullopt;
    const QDate first(static_cast<int>(year), month, 1);
    // first.isValid rejects an unusable year or month, and the day is checked against that month,
    // so 30 February fails instead of rolling over.
    if (!first.isValid() || day < 1 || day > first.daysInMonth()) return std::nullopt;
    date = QDate(static_cast<int>(year), month, day);
  }

  int hour = 0;
  if (f.hour) {
    const int h = *f.hour;
    // k maps 24 to 0. h maps 12 AM to 0, 12 PM to 12 and 1 PM to 13. K adds 12 for PM to 0–11.
    // Without an a field, the time counts as AM.
    switch (f.hourLetter) {
      case 'H':
        if (h > 23) return std::nullopt;
        hour = h;
        break;
      case 'k':
        if (h < 1 || h > 24) return std::nullopt;
        hour = h % 24;
        break;
      case 'h':
        if (h < 1 || h > 12) return std::nullopt;
        hour = h % 12 + (f.pm.value_or(false) ? 12 : 0);
        break;
      default:  // 'K'
        if (h > 11) return std::nullopt;
        hour = h + (f.pm.value_or(false) ? 12 : 0);
        break;
    }
  } else if (f.pm.value_or(false)) {
    hour = 12;
  }
  const int minute = f.minute.value_or(0);
  const int second = f.second.value_or(0);
  // Seconds of 60 are refused along with minutes above 59.
  if (minute > 59 || second > 59) return std::nullopt;
  const QTime time(hour, minute, second, f.msec);

  // An offset parsed from the text overrides the formatter's zone.
  const QDateTime result = f.offset ? QDateTime(date, time, QTimeZone(*f.offset)) : QDateTime(date, time, zone);
  if (!result.isValid()) return std::nullopt;
  return result;
}

}  // namespace

struct DateFormatter::Pattern {
  QString format;
  QTimeZone zone;
  std::vector<Token> tokens;
};

DateFormatter::DateFormatter(const QString& format, const QTimeZone& zone) {
  auto pattern = std::make_shared<Pattern>();
  pattern->format = format;
  // An invalid zone falls back to the system zone here and in setTimeZone.
  pattern->zone = zone.isValid() ? zone : QTimeZone::systemTimeZone();
  pattern->tokens = tokenize(format);
  pattern_ = pattern;
}

DateFormatter::~DateFormatter() = default;

// Only the pointer copy is taken under the lock; callers then read the pattern unlocked, which is
// sound because it is never changed in place.
std::shared_ptr<const DateFormatter::Pattern> DateFormatter::pattern() const {
  std::lock_guard lock(mu_);
  return pattern_;
}

void DateFormatter::setDateFormat(const QString& format) {
  const auto current = pattern();
  if (current->format == format) {
    return;
  }
  // Callers already holding the old pointer keep formatting with the old pattern until they
  // finish.
  auto next = std::make_shared<Pattern>(*current);
  next->format = format;
  next->tokens = tokenize(format);
  std::lock_guard lock(mu_);
  pattern_ = next;
}

QString DateFormatter::dateFormat() const { return pattern()->format; }

void DateFormatter::setTimeZone(const QTimeZone& zone) {
  auto next = std::make_shared<Pattern>(*pattern());
  next->zone = zone.isValid() ? zone : QTimeZone::systemTimeZone();
  std::lock_guard lock(mu_);
  pattern_ = next;
}

QTimeZone DateFormatter::timeZone() const { return pattern()->zone; }

QString DateFormatter::stringFromDate(const QDateTime& date) const {
  if (!date.isValid()) {
    return {};
  }
  const auto p = pattern();
  // The date is converted into the pattern's zone first, so the fields and the offset letters all
  // describe local time there.
  const QDateTime local = date.toTimeZone(p->zone);
  QString out;
  for (const Token& t : p->tokens) {
    out += t.literal ? t.text : formatField(t, local);
  }
  return out;
}

std::optional<QDateTime> DateFormatter::dateFromString(const QString& text) const {
  const auto p = pattern();
  Parser parser(text);
  Fields fields;
  for (const Token& t : p->tokens) {
    // Tokens must match in order; literal text is matched case-sensitively.
    if (t.literal ? !parser.literal(t.text) : !parseField(t, parser, fields)) {
      return std::nullopt;
    }
  }
  // Trailing text fails the parse: "2024-01-01x" under "yyyy-MM-dd" gives none.
  if (!parser.atEnd()) {
    return std::nullopt;
  }
  return compose(fields, p->zone);
}

}  // namespace kit
