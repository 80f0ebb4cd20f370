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
  explicit BundleOverride(const QString& path) { kit::Bundle::setResourcesPathForTesting(path); }
  ~BundleOverride() { kit::Bundle::setResourcesPathForTesting(QString()); }
};

void writeFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(data);
}

// Sets FLOW_SOURCE_DIR for one test and restores it.
struct SourceDirOverride {
  explicit SourceDirOverride(const QString& path) : saved_(qgetenv("FLOW_SOURCE_DIR")) {
    qputenv("FLOW_SOURCE_DIR", path.toUtf8());
    kit::Bundle::setResourcesPathForTesting(QString());
  }
  ~SourceDirOverride() {
    qputenv("FLOW_SOURCE_DIR", saved_);
    kit::Bundle::setResourcesPathForTesting(QString());
  }
  QByteArray saved_;
};

// The folders above a temporary tree must hold no resources/ of their own for the search cases.
bool resourcesAbove(const QString& folder) {
  QDir dir(folder);
  while (dir.cdUp()) {
    if (QFileInfo(dir.filePath("resources")).isDir()) return true;
  }
  return false;
}

TEST(StorageBundle, SearchTakesTheNearestFolderUpwardsThenTheSourceFolder) {
  // A tree: app/bin/deep is where the search starts; resources/ stand where each case puts them.
  struct Case {
    const char* name;
    QStringList folders;  // made under the tree
    const char* file;     // a plain file made under the tree, or none
    bool withSource;      // whether the source folder is given
    QString expected;     // relative to the tree; empty for none
  };
  const Case cases[] = {
      {"next to the start",
       {"app/bin/deep/resources", "app/resources", "src/resources"},
       nullptr,
       true,
       "app/bin/deep/resources"},
      {"in the nearest parent",
       {"app/bin/resources", "app/resources", "src/resources"},
       nullptr,
       true,
       "app/bin/resources"},
      {"only in the source folder", {"src/resources"}, nullptr, true, "src/resources"},
      {"a file named resources is no folder", {"src/resources"}, "app/bin/resources", true, "src/resources"},
      {"nowhere", {}, nullptr, false, ""},
      {"the source folder without one", {"src"}, nullptr, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    ASSERT_FALSE(resourcesAbove(tree.path())) << "a resources folder above " << tree.path().toStdString();
    const QDir root(tree.path());
    ASSERT_TRUE(root.mkpath("app/bin/deep"));
    for (const QString& folder : c.folders) ASSERT_TRUE(root.mkpath(folder));
    if (c.file) writeFile(root.filePath(QString::fromLatin1(c.file)), "not a folder");
    const QString found = kit::Bundle::searchResourcesFrom(root.filePath("app/bin/deep"),
                                                           c.withSource ? root.filePath("src") : QString());
    EXPECT_EQ(found, c.expected.isEmpty() ? QString() : QDir::cleanPath(root.filePath(c.expected)));
  }
}

TEST(StorageBundle, TheAppFindsTheSourceTreesResources) {
  // In the build folder of the source tree or outside it (through the variable): the same folder.
  SourceDirOverride env(QStringLiteral(FLOW_SOURCE_DIR));
  const QString found = kit::Bundle::resourcesPath();
  EXPECT_EQ(found, QDir::cleanPath(QStringLiteral(FLOW_SOURCE_DIR "/resources")));
  EXPECT_TRUE(QFileInfo(found).isDir());
  EXPECT_FALSE(kit::Bundle::pathForResource("xieyi", "txt").isNull());
}

TEST(StorageBundle, NoFolderMeansNoResources) {
  QTemporaryDir empty;
  BundleOverride none(empty.filePath("missing"));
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
