// The app home, its folders and the owner-only atomic write.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/foundation/Paths.h"
#include "tests/support/TestHome.h"
#include "tests/support/Umask.h"

namespace {

// Returns the permission bits of a path (the 0777 part of st_mode). If stat fails, the check above
// fails and the zero-filled struct gives 0, so the caller's mode check fails as well.
mode_t modeOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st.st_mode & 0777;
}

// Each TestHome scope gives home() a new answer, so the path cannot be fixed at the first call.
// The inner home wins while it lives, and the outer one answers again once the inner scope ends.
TEST(StoragePaths, HomeFollowsTheEnvironmentOnEveryCall) {
  flowtest::TestHome first;
  EXPECT_EQ(kit::Paths::home(), QDir(first.path()).absolutePath());
  {
    flowtest::TestHome second;
    EXPECT_EQ(kit::Paths::home(), QDir(second.path()).absolutePath());
    EXPECT_TRUE(kit::Paths::documents().startsWith(second.path()));
  }
  EXPECT_EQ(kit::Paths::home(), QDir(first.path()).absolutePath());
}

// The home's path is worked out once per environment; the folder itself is still looked at on
// every call, and a relative FLOWAPP_HOME still follows the working folder.
TEST(StoragePaths, HomeIsMadeAgainAndFollowsTheWorkingFolder) {
  flowtest::TestHome home;
  const QString path = kit::Paths::home();
  // The home folder is removed behind home()'s back. The next call must give the same path, make
  // the folder again and make it owner-only.
  ASSERT_TRUE(QDir(path).removeRecursively());
  EXPECT_EQ(kit::Paths::home(), path);
  EXPECT_TRUE(QFileInfo(path).isDir());
  EXPECT_EQ(modeOf(path), 0700u);

  QTemporaryDir first;
  QTemporaryDir second;
  const QString savedFolder = QDir::currentPath();
  // A relative home is resolved against the working folder at call time. Switching folders between
  // two calls under the same environment value must therefore give two different absolute paths.
  qputenv("FLOWAPP_HOME", "relative/home");
  ASSERT_TRUE(QDir::setCurrent(first.path()));
  const QString inFirst = kit::Paths::home();
  ASSERT_TRUE(QDir::setCurrent(second.path()));
  const QString inSecond = kit::Paths::home();
  // The working folder and FLOWAPP_HOME are put back before the checks. The last check and later
  // tests then see the TestHome home again, not a temporary folder.
  QDir::setCurrent(savedFolder);
  qputenv("FLOWAPP_HOME", home.path().toUtf8());
  EXPECT_EQ(inFirst, QDir(first.path()).absoluteFilePath("relative/home"));
  EXPECT_EQ(inSecond, QDir(second.path()).absoluteFilePath("relative/home"));
  // Once the first environment value is back, the first path returns, so the relative answers did
  // not replace it.
  EXPECT_EQ(kit::Paths::home(), path);
}

TEST(StoragePaths, DefaultHomeIsUnderTheUsersDataFolder) {
  // Both variables are saved and restored around the one call. With FLOWAPP_HOME unset the home
  // comes from HOME, which points at a temporary folder, so nothing is made in the real user's
  // data.
  const QByteArray saved = qgetenv("FLOWAPP_HOME");
  const QByteArray savedHome = qgetenv("HOME");
  QTemporaryDir fakeUserHome;
  qputenv("HOME", fakeUserHome.path().toUtf8());
  qunsetenv("FLOWAPP_HOME");
  const QString home = kit::Paths::home();
  qputenv("FLOWAPP_HOME", saved);
  qputenv("HOME", savedHome);
  // With HOME at a temporary folder T, the expected home is T/.local/share/flowapp, and it is made
  // private like any other home.
  EXPECT_EQ(home, QDir(fakeUserHome.path()).filePath(".local/share/flowapp"));
  EXPECT_EQ(modeOf(home), 0700u);
}

TEST(StoragePaths, FoldersAreMadePrivateAndDistinct) {
  flowtest::TestHome home;
  const QStringList folders{kit::Paths::documents(), kit::Paths::caches(), kit::Paths::preferences()};
  for (const QString& folder : folders) {
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    // A folder's absolutePath is its parent, so each of the three must sit directly in the home.
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(home.path()).absolutePath());
    EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
  }
  // The set drops duplicates, so a size of 3 proves the three paths differ.
  EXPECT_EQ(QSet<QString>(folders.begin(), folders.end()).size(), 3);
}

TEST(StoragePaths, AtomicWriteMakesAnOwnerOnlyFileAndItsFolder) {
  flowtest::TestHome home;
  // Neither "deep" nor "inside" exists yet, so the write must make both folders.
  const QString path = QDir(home.path()).filePath("deep/inside/file.bin");
  QString error;
  ASSERT_TRUE(kit::Paths::writeAtomically(path, QByteArray("first"), &error)) << error.toStdString();
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), 0700u);

  // A longer second content replaces the first. This checks that the whole new file is read back
  // and that replacing keeps mode 0600.
  ASSERT_TRUE(kit::Paths::writeAtomically(path, QByteArray("second, longer"), &error));
  QByteArray data;
  ASSERT_TRUE(kit::Paths::readFile(path, &data));
  EXPECT_EQ(data, QByteArray("second, longer"));
  EXPECT_EQ(modeOf(path), 0600u);
  // No temporary file is left behind.
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"file.bin"});
}

// A folder made in the home, its missing parents among them, is private whatever the umask: a
// file written deep inside makes every folder on its way.
TEST(StoragePaths, EveryFolderMadeIsPrivateWhateverTheUmask) {
  // With mask 0700, a folder made with mode 0700 would come out 0000. A 0700 result under every
  // mask shows the mode is set after creation, not left to the umask.
  for (const mode_t mask : {mode_t(022), mode_t(0), mode_t(077), mode_t(0700)}) {
    SCOPED_TRACE(mask);
    flowtest::TestHome home;
    // The umask scope is made after the TestHome, so the home itself is made under the usual mask
    // and only the folders below it come under the mask being tested.
    const flowtest::UmaskScope umask(mask);
    const QString folder = QDir(home.path()).filePath("a/b/c");
    ASSERT_TRUE(kit::Paths::ensurePrivateDirectory(folder));
    const QString file = QDir(home.path()).filePath("Caches/Pictures/one.png");
    ASSERT_TRUE(kit::Paths::writeAtomically(file, "png"));
    // Every level is checked, not just the deepest: "a" and "a/b" are parents made on the way to
    // "a/b/c", and "Caches/Pictures" is made by the file write alone.
    for (const char* made : {"a", "a/b", "a/b/c", "Caches", "Caches/Pictures"}) {
      EXPECT_EQ(modeOf(QDir(home.path()).filePath(made)), 0700u) << made;
    }
    EXPECT_EQ(modeOf(file), 0600u);
    // Caches, made on the way, is the app's folder as much as one made for its own sake.
    EXPECT_EQ(kit::Paths::caches(), QDir(home.path()).filePath("Caches"));
    EXPECT_EQ(modeOf(kit::Paths::caches()), 0700u);
  }
}

TEST(StoragePaths, AnExistingLooseFileBecomesOwnerOnlyWhenReplaced) {
  flowtest::TestHome home;
  const QString path = QDir(home.path()).filePath("loose.txt");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
  }
  ::chmod(QFile::encodeName(path).constData(), 0644);
  ASSERT_TRUE(kit::Paths::writeAtomically(path, "new"));
  EXPECT_EQ(modeOf(path), 0600u);
}

TEST(StoragePaths, FailedWriteLeavesTheOldFile) {
  flowtest::TestHome home;
  const QString path = QDir(home.path()).filePath("kept.txt");
  ASSERT_TRUE(kit::Paths::writeAtomically(path, "kept"));
  // A folder where the file should be cannot be replaced by rename.
  const QString blocked = QDir(home.path()).filePath("blocked");
  // A folder with a child in it stands where the file should go. Renaming a file over a folder
  // fails, so writeAtomically must fail at its last step.
  ASSERT_TRUE(QDir().mkpath(QDir(blocked).filePath("child")));
  QString error;
  EXPECT_FALSE(kit::Paths::writeAtomically(blocked, "x", &error));
  EXPECT_FALSE(error.isEmpty());
  // A leftover temporary would be named after the target with a ".tmp-" suffix, and none may
  // remain after the failure.
  EXPECT_EQ(QDir(home.path()).entryList(QStringList{"blocked.tmp-*"}, QDir::Files), QStringList{});
  QByteArray data;
  ASSERT_TRUE(kit::Paths::readFile(path, &data));
  EXPECT_EQ(data, "kept");
}

// The two contents differ in both length and byte, so a torn or mixed file matches neither. Failed
// reads are not counted, only reads that succeed with wrong content.
TEST(StoragePaths, ReadersNeverSeeAPartialFileDuringConcurrentWrites) {
  flowtest::TestHome home;
  const QString path = QDir(home.path()).filePath("race.bin");
  const QByteArray a(64 * 1024, 'a');
  const QByteArray b(96 * 1024, 'b');
  ASSERT_TRUE(kit::Paths::writeAtomically(path, a));
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop) {
      QByteArray data;
      if (kit::Paths::readFile(path, &data) && data != a && data != b) {
        ++bad;
      }
    }
  });
  std::vector<std::thread> writers;
  // Four writers make 25 writes each. (i + w) % 2 starts neighbouring writers on different
  // contents, so a and b keep replacing each other.
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 25; ++i) {
        kit::Paths::writeAtomically(path, (i + w) % 2 ? a : b);
      }
    });
  }
  for (auto& t : writers) {
    t.join();
  }
  // The reader is stopped only after every writer has joined, so it reads throughout all 100
  // writes.
  stop = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}

// Whole-file reads stop at a bound and never wait: a pipe (which would wait for a writer), a
// device that never ends, a folder and a file larger than the bound are refused at once, each
// saying why; nothing is taken for the file's content.
TEST(StoragePaths, WholeFileReadsAreBoundedAndRefuseWhatIsNoFile) {
  flowtest::TestHome home;
  const QDir dir(home.path());
  const QString pipe = dir.filePath("pipe.plist");
  // Opening a FIFO for reading waits until a writer opens it, so a read that opened the file
  // before checking its type would hang here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString huge = dir.filePath("huge.plist");
  {
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kit::Paths::kDefaultMostReadBytes + 1));  // sparse: no disk taken
  }
  const QString dangling = dir.filePath("dangling.plist");
  // A symbolic link to a file that does not exist, which must be reported as missing, like the
  // file itself.
  QFile::link(dir.filePath("gone.plist"), dangling);
  const QString atTheBound = dir.filePath("bound.bin");
  {
    QFile file(atTheBound);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file exactly at the bound, which is read in full below.
    ASSERT_TRUE(file.resize(kit::Paths::kDefaultMostReadBytes));
  }
  struct Case {
    const char* name;
    QString path;
    kit::Paths::ReadFailure failure;
    const char* says;
  };
  // /dev/zero is a character device that never reaches end of file. The last case names a regular
  // file as if it were a folder, so the system reports "Not a directory" and the read classes it
  // as Missing.
  const Case cases[] = {
      {"a pipe", pipe, kit::Paths::ReadFailure::NotAFile, "not a regular file"},
      {"a device without end", QStringLiteral("/dev/zero"), kit::Paths::ReadFailure::NotAFile, "not a regular file"},
      {"a folder", home.path(), kit::Paths::ReadFailure::NotAFile, "not a regular file"},
      {"larger than the bound", huge, kit::Paths::ReadFailure::TooLarge, "larger than"},
      {"missing", dir.filePath("missing.plist"), kit::Paths::ReadFailure::Missing, "No such file"},
      {"a link to nothing", dangling, kit::Paths::ReadFailure::Missing, "No such file"},
      {"under a file, as if a folder", dir.filePath("bound.bin/below"), kit::Paths::ReadFailure::Missing, "Not a dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // On a thread of its own, so that a read that hangs fails the test instead of stopping it.
    auto read = std::async(std::launch::async, [&c] {
      // The buffer is prefilled so the check can prove that a refused read leaves the caller's
      // data as it was.
      QByteArray data("untouched");
      QString error;
      kit::Paths::ReadFailure failure = kit::Paths::ReadFailure::None;
      const bool ok = kit::Paths::readFile(c.path, &data, &error, kit::Paths::kDefaultMostReadBytes, &failure);
      return std::tuple(ok, data, error, failure);
    });
    // Thirty seconds stands for "hung": a refused read returns at once, and only a read blocked on
    // the pipe would reach the limit.
    if (read.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "the read did not end";
      // Let it end: a writer for the pipe.
      QFile writer(pipe);
      // Opening the pipe for writing releases a reader blocked on it. The future is then waited
      // on, since its destructor would block until the task ends anyway.
      writer.open(QIODevice::WriteOnly);
      writer.close();
      read.wait();
      continue;
    }
    const auto [ok, data, error, failure] = read.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(data, "untouched") << "nothing is taken for the content";
    EXPECT_EQ(failure, c.failure);
    // The message must name both the path and the reason, with a reason fragment fixed for each
    // case.
    EXPECT_TRUE(error.contains(c.path) && error.contains(QLatin1String(c.says))) << error.toStdString();
  }
  // Up to the bound, the whole file.
  QByteArray data;
  // The outcome is preset to TooLarge so the check below proves that a successful read resets it
  // to None.
  kit::Paths::ReadFailure failure = kit::Paths::ReadFailure::TooLarge;
  ASSERT_TRUE(kit::Paths::readFile(atTheBound, &data, nullptr, kit::Paths::kDefaultMostReadBytes, &failure));
  EXPECT_EQ(data.size(), kit::Paths::kDefaultMostReadBytes);
  EXPECT_EQ(failure, kit::Paths::ReadFailure::None);
  // A bound of the caller's own.
  ASSERT_TRUE(kit::Paths::writeAtomically(dir.filePath("small.txt"), "0123456789"));
  // A 10-byte file is refused as TooLarge with a bound of 9 and read with a bound of 10, so the
  // bound is inclusive.
  EXPECT_FALSE(kit::Paths::readFile(dir.filePath("small.txt"), &data, nullptr, 9, &failure));
  EXPECT_EQ(failure, kit::Paths::ReadFailure::TooLarge);
  ASSERT_TRUE(kit::Paths::readFile(dir.filePath("small.txt"), &data, nullptr, 10));
  EXPECT_EQ(data, "0123456789");
}

}  // namespace

// Paths in what the user reads: absolute, and under their home folder from "~" on.
TEST(StoragePaths, PathsForTheUserStartWithTheirHomeFolder) {
  const QByteArray saved = qgetenv("HOME");
  // The destructor puts HOME back whichever way the test leaves.
  struct Restore {
    QByteArray value;
    ~Restore() { qputenv("HOME", value); }
  } restore{saved};
  struct Case {
    const char* home;
    QString path;
    QString shown;
  };
  // A trailing slash on the home still matches, and the home itself becomes "~". ".." is resolved
  // before comparing, so a path that leaves the home is shown in full. A sibling whose name merely
  // starts with the home's name is not under it. An empty home, or "/" as home, gives no "~".
  const Case cases[] = {
      {"/home/ann", "/home/ann/.local/share/flowapp/scanner", "~/.local/share/flowapp/scanner"},
      {"/home/ann/", "/home/ann/Pictures", "~/Pictures"},
      {"/home/ann", "/home/ann", "~"},
      {"/home/ann", "/home/ann/../bob/x", "/home/bob/x"},
      {"/home/ann", "/home/anne/Pictures", "/home/anne/Pictures"},
      {"/home/ann", "/tmp/flowapp/scanner", "/tmp/flowapp/scanner"},
      {"", "/home/ann/Pictures", "/home/ann/Pictures"},
      {"/", "/tmp/x", "/tmp/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((QString::fromLatin1(c.home) + " " + c.path).toStdString());
    qputenv("HOME", c.home);
    EXPECT_EQ(kit::Paths::forDisplay(c.path), c.shown);
  }
  // A relative path is told from the working folder.
  qputenv("HOME", "/nonexistent-home");
  // With HOME set to a folder nothing sits under, a relative name shows as its absolute path from
  // the working folder.
  EXPECT_EQ(kit::Paths::forDisplay(QStringLiteral("scanner")), QDir::current().absoluteFilePath("scanner"));
}

TEST(StoragePaths, MovingAsideKeepsTheFileUnderANewNameBesideIt) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("store.plist");
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("damaged");
  out.close();
  // moveAside renames the file beside itself and returns the new path. It returns an empty string
  // when there is nothing to move, as the last check shows.
  const QString aside = kit::Paths::moveAside(path);
  ASSERT_FALSE(aside.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_TRUE(QFileInfo(aside).fileName().startsWith("store.plist.unreadable-"));
  QFile kept(aside);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("damaged"));
  EXPECT_TRUE(kit::Paths::moveAside(path).isEmpty()) << "nothing left to move";
}
