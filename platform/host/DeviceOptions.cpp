/*
 * Reads the --device and --scale options from a command line, checks them, and can then hand them
 * to the main screen. parse looks each option up with valueOf, which accepts the value either as
 * the next argument or after "=". An absent option keeps the default. An option that is present
 * but has no value, cannot be read or is out of range makes parse return none and write the reason
 * through error when that pointer is given. apply only copies the checked size and scale onto the
 * main screen.
 */
#include "platform/host/DeviceOptions.h"

#include <QRegularExpression>

#include <cmath>

#include "platform/graphics/Screen.h"

namespace kit {

namespace {

// Screens from a watch to a large tablet, in points.
constexpr double kSmallest = 100;
// Each side given to --device must lie from kSmallest to kLargest, both ends allowed: 375x667
// passes, 50x667 fails.
constexpr double kLargest = 4096;

// The message is stored only when error is non-null; the result is always false.
bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

// The value of an option written "--name value" or "--name=value"; none when it is absent.
std::optional<QString> valueOf(const QStringList& arguments, const QString& name, bool* missing) {
  // Only the first occurrence counts, because the scan returns at the first argument that is the
  // name itself or starts with the name and "=".
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == name) {
      // A bare name as the last argument sets missing, so that parse reports a missing value
      // instead of treating the option as absent.
      if (i + 1 >= arguments.size()) {
        *missing = true;
        return std::nullopt;
      }
      // The next argument is taken even when it starts with "--": "--device --scale 2" yields
      // "--scale" as the device, and that fails the pattern.
      return arguments[i + 1];
    }
    // "--scale=2.5" yields "2.5"; "--scalex" does not match because the "=" is required;
    // "--device=" yields an empty value, which the pattern then rejects.
    if (a.startsWith(name + QLatin1Char('='))) return a.mid(name.size() + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<DeviceOptions> DeviceOptions::parse(const QStringList& arguments, QString* error) {
  DeviceOptions options;
  bool missing = false;
  if (const auto device = valueOf(arguments, QStringLiteral("--device"), &missing)) {
    // Two unsigned decimals separated by x or X, with optional spaces around them, as " 414 X 896
    // ". Signs and exponents fail here, so a negative side never reaches the range check.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*[xX]\\s*(\\d+(?:\\.\\d+)?)\\s*$"));
    const auto match = pattern.match(*device);
    if (!match.hasMatch()) {
      fail(error, QStringLiteral("--device wants WIDTHxHEIGHT in points, as 375x667; got \"%1\"").arg(*device));
      return std::nullopt;
    }
    const double w = match.captured(1).toDouble();
    const double h = match.captured(2).toDouble();
    if (w < kSmallest || h < kSmallest || w > kLargest || h > kLargest) {
      fail(error, QStringLiteral("--device %1 is out of range (each side from %2 to %3 points)")
                      .arg(*device, QString::number(kSmallest), QString::number(kLargest)));
      return std::nullopt;
    }
    options.size = Size(w, h);
  } else if (missing) {
    fail(error, QStringLiteral("--device needs a value, as 375x667"));
    return std::nullopt;
  }
  missing = false;
  if (const auto scale = valueOf(arguments, QStringLiteral("--scale"), &missing)) {
    bool ok = false;
    const double s = scale->toDouble(&ok);
    if (!ok || !std::isfinite(s) || s < 1 || s > 4) {
      fail(error, QStringLiteral("--scale wants a number from 1 to 4; got \"%1\"").arg(*scale));
      return std::nullopt;
    }
    options.scale = s;
  } else if (missing) {
    fail(error, QStringLiteral("--scale needs a value, as 2"));
    return std::nullopt;
  }
  return options;
}

// Nothing is checked again here; the range checks live only in parse.
void DeviceOptions::apply() const {
  Screen::main().setSize(size);
  Screen::main().setScale(scale);
}

}  // namespace kit
