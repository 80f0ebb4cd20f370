#pragma once

#include <QByteArray>
#include <QString>

namespace kit {

// Where the app keeps its files: the app home and its documents, caches and preferences folders,
// plus the owner-only atomic file write every store uses.
//
// The home is FLOWAPP_HOME when set, else ~/.local/share/flowapp. It is read again on every call,
// so a test that points FLOWAPP_HOME at its own folder gets fresh paths at once. Folders are made on
// demand with mode 0700 whatever the umask (a folder that already exists keeps its mode); files
// written through writeAtomically get mode 0600, because the profile and the keychain file hold the
// access token, the user's secret and the device identifier.
class Paths {
public:
  // Folders (created on demand, owner-only). Each returns an absolute path without a trailing slash.
  [[nodiscard]] static QString home();
  // Where the home is, without making it: for readers, to whom a missing home is an empty one.
  [[nodiscard]] static QString homeLocation();
  [[nodiscard]] static QString documents();
  [[nodiscard]] static QString caches();
  [[nodiscard]] static QString preferences();

  // A path as the user finds it in a file manager or a shell: absolute, and under their home
  // folder ($HOME) written from "~" on.
  [[nodiscard]] static QString forDisplay(const QString& path);

  // Makes the folder and its missing parents, each with mode 0700. False when it
  // cannot be made.
  static bool ensurePrivateDirectory(const QString& path);

  // Writes the bytes to a temporary file beside `path` (mode 0600), flushes it to disk and renames
  // it over `path`: a reader, or a crash, sees either the old file or the whole new one, never a
  // truncated one. Makes the parent folder when missing. On failure the old file is untouched and
  // `errorText` (when given) says why.
  static bool writeAtomically(const QString& path, const QByteArray& data, QString* errorText = nullptr);

  // What a whole-file read came to. Stores tell these apart: a missing file is an empty store, one
  // that cannot be read now (an I/O error, no file descriptor left, a folder in its place) is left as
  // it is, and only bytes that were read may be judged damaged.
  enum class ReadResult { Read, Missing, Unreadable, TooLarge };
  // The most any whole-file read takes unless told otherwise: far above any store of the app.
  static constexpr qint64 kDefaultReadLimit = qint64(64) << 20;

  // Reads a whole file of at most `maxBytes`, checking every read. `data` holds the bytes only when
  // the result is Read; `errorText` (when given) says why otherwise.
  static ReadResult readWholeFile(const QString& path, QByteArray* data, qint64 maxBytes = kDefaultReadLimit,
                                  QString* errorText = nullptr);
  // The same, true only when the file was read.
  static bool readFile(const QString& path, QByteArray* data, QString* errorText = nullptr);

  // Keeps a damaged store file beside itself under a new name (PATH.unreadable-<milliseconds>), so
  // that a fresh store may begin without losing it. The new name, or empty when it could not move.
  static QString moveAside(const QString& path);
};

}  // namespace kit
