// The background list: which images are fetched or dropped, and when the list reaches the file.
#include <QFile>
#include <QSet>

#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "core/profile/BackgroundImageLoader.h"
#include "core/profile/UserProfile.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestHome.h"

namespace {

// Stands in for the image downloads and the object cache; downloads finish when the test says.
class FakeLoader : public BackgroundImageLoader {
public:
  struct Download : Request {
    QString url;
    std::function<void(bool)> done;
    bool cancelled = false;
    void cancel() override { cancelled = true; }
  };

  std::shared_ptr<Request> load(const QString& url, std::function<void(bool)> done) override {
    auto download = std::make_shared<Download>();
    download->url = url;
    download->done = std::move(done);
    downloads.push_back(download);
    return download;
  }
  bool cacheContains(const QString& url) override { return cache.contains(url); }
  void removeFromCache(const QString& url) override {
    removed.append(url);
    cache.remove(url);
  }

  // Finishes the download of `url` that is still running, as the platform would: the image goes
  // into the cache first, then the completion runs.
  void finish(const QString& url, bool ok) {
    for (const auto& d : downloads) {
      if (d->url == url && !d->cancelled && d->done) {
        if (ok) {
          cache.insert(url);
        }
        auto done = std::move(d->done);
        done(ok);
        return;
      }
    }
    ADD_FAILURE() << "no running download of " << url.toStdString();
  }

  QStringList started() const {
    QStringList urls;
    for (const auto& d : downloads) {
      urls.append(d->url);
    }
    return urls;
  }

  std::vector<std::shared_ptr<Download>> downloads;
  QSet<QString> cache;
  QStringList removed;
};

QVariantList list(const QStringList& urls) {
  QVariantList result;
  for (const QString& url : urls) {
    result.append(QVariantMap{{"url", url}});
  }
  return result;
}

class ProfileLoadBg : public ::testing::Test {
protected:
  void SetUp() override {
    UserProfile::resetForTesting();
    loader_ = std::make_shared<FakeLoader>();
    profile().setBackgroundImageLoader(loader_);
  }
  void TearDown() override { UserProfile::resetForTesting(); }

  UserProfile& profile() { return UserProfile::sharedInstance(); }
  QVariant fileLoadBg() {
    const auto file = kit::PropertyList::readFile(profile().filePath());
    return file ? file->toMap().value("loadBg") : QVariant();
  }

  flowtest::TestHome home_;
  std::shared_ptr<FakeLoader> loader_;
};

TEST_F(ProfileLoadBg, TheListReachesTheFileOnlyWhenADownloadSucceeds) {
  profile().setLoadBg(list({"a", "b"}));
  EXPECT_EQ(profile().loadBg(), list({"a", "b"}));
  EXPECT_EQ(loader_->started(), (QStringList{"a", "b"}));
  EXPECT_FALSE(QFile::exists(profile().filePath()));

  loader_->finish("a", false);
  EXPECT_FALSE(QFile::exists(profile().filePath())) << "a failed download writes nothing";
  loader_->finish("b", true);
  EXPECT_EQ(fileLoadBg(), QVariant(list({"a", "b"})));
}

TEST_F(ProfileLoadBg, FetchesWhatTheCacheLacksAndDropsWhatIsNoLongerListed) {
  profile().setLoadBg(list({"a", "b"}));
  loader_->finish("a", true);
  loader_->finish("b", true);
  loader_->cache.remove("b");  // evicted meanwhile
  loader_->downloads.clear();

  profile().setLoadBg(list({"a", "b", "c"}));
  // "a" is listed before and cached: not fetched again; "b" is listed but gone from the cache.
  EXPECT_EQ(loader_->started(), (QStringList{"b", "c"}));
  EXPECT_TRUE(loader_->removed.isEmpty());

  loader_->downloads.clear();
  profile().setLoadBg(list({"c"}));
  // "c" was listed before but its download never finished, so the cache still lacks it.
  EXPECT_EQ(loader_->started(), (QStringList{"c"}));
  EXPECT_EQ(loader_->removed, (QStringList{"a", "b"}));
}

TEST_F(ProfileLoadBg, ANewListCancelsTheRunningDownloads) {
  profile().setLoadBg(list({"a"}));
  auto first = loader_->downloads.front();
  profile().setLoadBg(list({"b"}));
  EXPECT_TRUE(first->cancelled);
  EXPECT_EQ(loader_->removed, (QStringList{"a"}));
  // A completion that arrives after the cancel must not put the old list into the file.
  first->done(true);
  EXPECT_FALSE(QFile::exists(profile().filePath()));
  loader_->finish("b", true);
  EXPECT_EQ(fileLoadBg(), QVariant(list({"b"})));
}

TEST_F(ProfileLoadBg, AnEqualListChangesNothingAndNoneDropsEverything) {
  profile().setLoadBg(list({"a"}));
  loader_->finish("a", true);
  loader_->downloads.clear();
  profile().setLoadBg(list({"a"}));
  EXPECT_TRUE(loader_->downloads.empty());

  profile().setLoadBg(std::nullopt);
  EXPECT_FALSE(profile().loadBg().has_value());
  EXPECT_EQ(loader_->removed, (QStringList{"a"}));
  EXPECT_TRUE(loader_->downloads.empty());
}

TEST_F(ProfileLoadBg, ACompletionOnAnotherThreadOrAtOnceIsHandled) {
  // A loader that finishes every download before load() returns.
  class Immediate : public FakeLoader {
  public:
    std::shared_ptr<Request> load(const QString& url, std::function<void(bool)> done) override {
      cache.insert(url);
      done(true);
      return FakeLoader::load(url, nullptr);
    }
  };
  auto immediate = std::make_shared<Immediate>();
  profile().setBackgroundImageLoader(immediate);
  profile().setLoadBg(list({"now"}));
  EXPECT_EQ(fileLoadBg(), QVariant(list({"now"})));

  // And one whose completions come from a worker thread.
  profile().setBackgroundImageLoader(loader_);
  profile().setLoadBg(list({"later"}));
  std::thread worker([this] { loader_->finish("later", true); });
  worker.join();
  EXPECT_EQ(fileLoadBg(), QVariant(list({"later"})));
}

TEST_F(ProfileLoadBg, WithoutALoaderOnlyTheFieldChanges) {
  UserProfile::resetForTesting();  // drops the installed loader
  profile().setLoadBg(list({"a"}));
  EXPECT_EQ(profile().loadBg(), list({"a"}));
  EXPECT_FALSE(QFile::exists(profile().filePath()));
}

}  // namespace
