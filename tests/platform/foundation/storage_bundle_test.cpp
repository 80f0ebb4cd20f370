// Bundle resources: the folder search and lookups by name and type.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"

namespace {

// Restores the bundle's own search after a test that points it elsewhere.
struct BundleOverride {
  explicit BundleOverride(const QString& path) { kit::Bundle::setResourcesPath(path); }
  ~BundleOverride() { kit::Bundle::setResourcesPath(QString()); }
};

void writeFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(data);
}

// The resources/ folder nearest to the executable (its own folder or a parent), if any.
QString resourcesAboveExecutable() {
  QDir dir(QCoreApplication::applicationDirPath());
  do {
    if (QFileInfo(dir.filePath("resources")).isDir()) {
      return QDir::cleanPath(dir.filePath("resources"));
    }
  } while (dir.cdUp());
  return QString();
}

// Sets FLOW_SOURCE_DIR for one test and restores it.
struct SourceDirOverride {
  explicit SourceDirOverride(const QString& path) : saved_(qgetenv("FLOW_SOURCE_DIR")) {
    qputenv("FLOW_SOURCE_DIR", path.toUtf8());
    kit::Bundle::setResourcesPath(QString());
  }
  ~SourceDirOverride() {
    qputenv("FLOW_SOURCE_DIR", saved_);
    kit::Bundle::setResourcesPath(QString());
  }
  QByteArray saved_;
};

TEST(StorageBundle, TheFolderNearTheExecutableWinsOverTheSourceVariable) {
  QTemporaryDir source;
  ASSERT_TRUE(QDir(source.path()).mkdir("resources"));
  SourceDirOverride env(source.path());
  const QString nearExecutable = resourcesAboveExecutable();
  if (nearExecutable.isEmpty()) {
    // Built outside the source tree: only the variable can find the folder.
    EXPECT_EQ(kit::Bundle::resourcesPath(), QDir::cleanPath(source.filePath("resources")));
  } else {
    EXPECT_EQ(kit::Bundle::resourcesPath(), nearExecutable);
  }
}

TEST(StorageBundle, FindsTheSourceTreesResources) {
  SourceDirOverride env(QStringLiteral(FLOW_SOURCE_DIR));
  const QString found = kit::Bundle::resourcesPath();
  const QString expected = resourcesAboveExecutable();
  EXPECT_EQ(found, expected.isEmpty() ? QDir::cleanPath(QStringLiteral(FLOW_SOURCE_DIR "/resources")) : expected);
  EXPECT_TRUE(QFileInfo(found).isDir());
}

TEST(StorageBundle, NoFolderAnywhereFindsNothing) {
  if (!resourcesAboveExecutable().isEmpty()) {
    GTEST_SKIP() << "a resources folder lies above the executable";
  }
  SourceDirOverride env(QStringLiteral("/nonexistent-flow-source"));
  EXPECT_TRUE(kit::Bundle::resourcesPath().isEmpty());
  EXPECT_TRUE(kit::Bundle::pathForResource("xieyi", "txt").isNull());
  EXPECT_FALSE(kit::Bundle::dataForResource("xieyi", "txt").has_value());
}

TEST(StorageBundle, LooksUpByNameAndTypeInTheFolderThenItsSubfolders) {
  QTemporaryDir dir;
  writeFile(dir.filePath("xieyi.txt"), "top");
  writeFile(dir.filePath("texts/xieyi.txt"), "nested duplicate");
  writeFile(dir.filePath("b/wrong.html"), "page b");
  writeFile(dir.filePath("a/wrong.html"), "page a");
  writeFile(dir.filePath("images/launch_1.jpg"), "jpg");
  writeFile(dir.filePath("images/Logo.png"), "png");
  BundleOverride bundle(dir.path());

  struct Case {
    QString name, type;
    QByteArray expected;  // empty: not found
  };
  const Case cases[] = {
      {"xieyi", "txt", "top"},
      {"wrong", "html", "page a"},  // first by path when two subfolders hold it
      {"launch_1.jpg", "", "jpg"},  // the name carries its extension
      {"launch_1", "jpg", "jpg"},
      {"logo", "png", ""},  // names are case-sensitive
      {"xieyi", "js", ""},
      {"*", "txt", ""},           // no wildcards
      {"../outside", "txt", ""},  // never leaves the folder
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.name + "." + c.type).toStdString());
    const auto data = kit::Bundle::dataForResource(c.name, c.type);
    if (c.expected.isEmpty()) {
      EXPECT_FALSE(data.has_value());
      EXPECT_TRUE(kit::Bundle::pathForResource(c.name, c.type).isNull());
    } else {
      ASSERT_TRUE(data.has_value());
      EXPECT_EQ(*data, c.expected);
    }
  }
}

}  // namespace
