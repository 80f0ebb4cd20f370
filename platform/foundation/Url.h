#pragma once

#include <QString>

#include <optional>

// Helpers on URL text that leave everything they do not touch exactly as written (QUrl would
// lower-case the host, re-encode the path and drop empty parts).
namespace kit::url {

// --- Percent-encoding (UTF-8) ---
// Which characters stay as they are when encoding.
enum class Allowed {
  Unreserved,  // A-Z a-z 0-9 - . _ ~
  QueryValue,  // the unreserved plus ! $ ' ( ) * , ; : @ / ?  (never & = + #)
  Path,        // the unreserved plus ! $ & ' ( ) * + , ; = : @ /
};
[[nodiscard]] QString percentEncode(const QString& text, Allowed allowed = Allowed::Unreserved);
// Every %XX sequence decoded; the bytes of each run of them must be UTF-8. None when a "%" is
// not followed by two hex digits or the bytes are not UTF-8. "+" stays "+".
[[nodiscard]] std::optional<QString> percentDecode(const QString& text);

// --- Parts of a URL text ---
// The scheme as written (case kept), empty when the text has none.
[[nodiscard]] QString scheme(const QString& url);
// Everything after the scheme and its colon (the whole text when there is no scheme).
[[nodiscard]] QString resourceSpecifier(const QString& url);
// The host as written between "//" (and any user info) and the port, path, query or fragment.
[[nodiscard]] QString host(const QString& url);
[[nodiscard]] std::optional<int> port(const QString& url);
// The path as written (without query and fragment).
[[nodiscard]] QString path(const QString& url);
// The text after the first "?" up to the fragment; none when there is no "?".
[[nodiscard]] std::optional<QString> query(const QString& url);
[[nodiscard]] std::optional<QString> fragment(const QString& url);

// The origin of an http or https address, "scheme://host:port" in one form whatever way the
// address writes it: scheme and host in lower case, the port always given (80 and 443 when the
// address leaves it out). Two addresses are of one origin exactly when these texts are equal.
// Empty for other schemes, addresses without a host and addresses whose host cannot be read one
// way only ("http://a.example\\@b.example/").
[[nodiscard]] QString origin(const QString& url);

// --- Query items ---
// The percent-decoded value of the first item with that name (exact case); an item without "="
// has an empty value; none when there is no such item.
[[nodiscard]] std::optional<QString> queryValue(const QString& url, const QString& name);
// Sets the first item with that name to the value (percent-encoded for a query) and removes
// later items of that name; appends the item when there is none. Everything else (other items
// and their order and encoding, the fragment) stays as written.
[[nodiscard]] QString setQueryValue(const QString& url, const QString& name, const QString& value);
// Removes every item with that name; a query left empty loses its "?".
[[nodiscard]] QString removeQueryItem(const QString& url, const QString& name);

}  // namespace kit::url
