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
  // A request to the user that names a path (where to put a picture): the request and a colon,
  // then the path as forDisplay writes it on a line of its own, so that on screen it stays whole
  // where it fits, breaks (where it must) after a separator, and leaves no word of the request
  // broken around it.
  [[nodiscard]] static QString requestNamingPath(const QString& request, const QString& path);

  // Makes the folder and its missing parents, each with mode 0700. False when it
  // cannot be made.
  static bool ensurePrivateDirectory(const QString& path);

  // Writes the bytes to a temporary file beside `path` (mode 0600), flushes it to disk and renames
  // it over `path`: a reader, or a crash, sees either the old file or the whole new one, never a
  // truncated one. Makes the parent folder when missing. On failure the old file is untouched and
  // `errorText` (when given) says why.
  static bool writeAtomically(const QString& path, const QByteArray& data, QString* errorText = nullptr);

  // The most a whole-file read takes unless its caller says otherwise: far beyond any file the
  // app keeps (its stores are kilobytes), so that a file that grew without end cannot fill memory.
  static constexpr qsizetype kDefaultMostReadBytes = 64LL * 1024 * 1024;

  // Why a whole-file read gave nothing.
  enum class ReadFailure {
    None,
    // Nothing there (a store without it is an empty one).
    Missing,
    // There, but not ours to open now (errno says which in the text).
    CannotOpen,
    // A folder, a device or a pipe: it may never end (or never begin).
    NotAFile,
    // Larger than the most the caller takes.
    TooLarge,
    // The system failed part way: what was read is not the file, and says nothing about it.
    ReadError,
  };

  // Reads a whole regular file of at most `mostBytes`. False (with errorText and `failure` when
  // given) when it cannot be opened, is no regular file, is larger, or a read fails part way; a
  // short read is never taken for the whole file. Never waits for a writer (a pipe).
  static bool readFile(const QString& path, QByteArray* data, QString* errorText = nullptr,
                       qsizetype mostBytes = kDefaultMostReadBytes, ReadFailure* failure = nullptr);

  // Keeps a damaged store file beside itself under a new name (PATH.unreadable-<milliseconds>), so
  // that a fresh store may begin without losing it. The new name, or empty when it could not move.
  static QString moveAside(const QString& path);
};

}  // namespace kit
