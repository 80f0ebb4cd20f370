// The project utilities: the province and city list of the bundle and its index lookup, the
// stored sign-in name and password, the placeholder picture and the image placement.

#include <QColor>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>
#include <memory>

#include "base/ProjectUtil.h"
#include "core/service/EncrypteWrapper.h"
#include "core/util/CommonHelper.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/ImageView.h"
#include "tests/support/TestHome.h"

namespace {

// Builds one province entry in the shape the index lookup walks: "pid", "pname" and "citys". The
// id is a QVariant so that a case can give it as a number or as numeric text.
QVariantMap province(const QVariant& pid, const QString& name, const QVariantList& cities) {
  return {{QStringLiteral("pid"), pid}, {QStringLiteral("pname"), name}, {QStringLiteral("citys"), cities}};
}

// Builds one city entry with "cid" and "cname"; its id is a QVariant for the same reason.
QVariantMap city(const QVariant& cid, const QString& name) {
  return {{QStringLiteral("cid"), cid}, {QStringLiteral("cname"), name}};
}

// A small list whose ids come as numbers and as numeric text, with a repeated city id in two
// provinces so that the walk must stay inside the province it found.
QVariantList smallList() {
  // Worked case: province 13 holds cities 1301, "1302" and 1101 at indices 0 to 2. Looking up (13,
  // 1101) must give 2 and 2, even though 1101 is also the first city of province 11.
  return {
      province(11, QStringLiteral("甲省"), {city(1101, QStringLiteral("甲一")), city(1102, QStringLiteral("甲二"))}),
      province(QStringLiteral("12"), QStringLiteral("乙省"), {city(QStringLiteral("1201"), QStringLiteral("乙一"))}),
      province(13, QStringLiteral("丙省"),
               {city(1301, QStringLiteral("丙一")), city(QStringLiteral("1302"), QStringLiteral("丙二")),
                city(1101, QStringLiteral("丙三"))}),
  };
}

TEST(ProvinceIndex, WalksTheProvincesThenThatProvincesCities) {
  struct Case {
    const char* name;
    qint64 pId, cId;
    // Both indices start at -7, a value no lookup writes. An expected -7 therefore means the call
    // left that output untouched.
    long pIndex, cIndex;  // after the call, both starting at -7
  };
  const Case cases[] = {
      {"second city of the third province", 13, 1302, 2, 1},
      {"ids given as text in the list", 12, 1201, 1, 0},
      {"a city of another province is not looked for there", 13, 1102, 2, -7},
      {"a city id repeated in a later province is found in the one walked", 13, 1101, 2, 2},
      {"the first province keeps the first match", 11, 1101, 0, 0},
      {"an unknown province writes nothing at all", 99, 1301, -7, -7},
      {"ids of 0 are just ids that are not there", 0, 0, -7, -7},
  };
  const QVariantList list = smallList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    long p = -7;
    long ci = -7;
    // Going by the cases, the province index is written only when the province id is found. The
    // city index is written only when the city id is also found in that province's own list.
    ProjectUtil::IndexOfPIdIn(list, c.pId, &p, c.cId, &ci);
    EXPECT_EQ(p, c.pIndex);
    EXPECT_EQ(ci, c.cIndex);
  }
}

TEST(ProvinceList, TheBundleListIsCompleteAndWellFormed) {
  const QVariantList& provinces = ProjectUtil::sharedPcDate();
  // The exact count of 34 fails if an entry is dropped or duplicated when the bundle changes.
  ASSERT_EQ(provinces.size(), 34) << "every provincial-level division";
  EXPECT_EQ(&provinces, &ProjectUtil::sharedPcDate()) << "parsed once and kept";
  // Province and city ids share one set. A city code may repeat neither its province's code nor
  // any other city's code.
  QSet<qint64> ids;
  int cities = 0;
  for (const QVariant& entry : provinces) {
    const QVariantMap p = entry.toMap();
    const QString name = p.value(QStringLiteral("pname")).toString();
    SCOPED_TRACE(name.toStdString());
    const qint64 pid = kit::text::integerValue(p.value(QStringLiteral("pid")));
    EXPECT_GT(pid, 0);
    EXPECT_EQ(pid % 10000, 0) << "a province code ends in four zeros";
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(ids.contains(pid));
    ids.insert(pid);
    const QVariantList list = p.value(QStringLiteral("citys")).toList();
    EXPECT_FALSE(list.isEmpty()) << "the picker's second wheel is never empty";
    for (const QVariant& c : list) {
      const QVariantMap m = c.toMap();
      const qint64 cid = kit::text::integerValue(m.value(QStringLiteral("cid")));
      // Worked case: 440300 / 10000 = 44 and 440000 / 10000 = 44, so a city such as Shenzhen sits
      // under Guangdong. The same holds for 429004 under 420000.
      EXPECT_EQ(cid / 10000, pid / 10000) << "a city's code starts with its province's";
      EXPECT_FALSE(m.value(QStringLiteral("cname")).toString().isEmpty());
      EXPECT_FALSE(ids.contains(cid)) << cid;
      ids.insert(cid);
      ++cities;
    }
  }
  // This is a lower bound rather than an exact count, so the city list can grow without touching
  // the test.
  EXPECT_GT(cities, 450);
}

TEST(ProvinceList, KnownDivisionsSitWhereTheirCodesSay) {
  struct Case {
    qint64 pid, cid;
    const char* province;
    const char* city;
  };
  const Case cases[] = {
      {110000, 110108, "北京市", "海淀区"},
      {440000, 440300, "广东省", "深圳市"},
      {420000, 429004, "湖北省", "仙桃市"},
      {650000, 659001, "新疆维吾尔自治区", "石河子市"},
      {500000, 500243, "重庆市", "彭水苗族土家族自治县"},
      {810000, 810001, "香港特别行政区", "中西区"},
  };
  const QVariantList& provinces = ProjectUtil::sharedPcDate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.city);
    long p = -1;
    long ci = -1;
    // IndexOfPId walks the same list that sharedPcDate returns, since the indices are used on
    // `provinces` below. Starting both at -1 lets ASSERT_GE stop the test before indexing when
    // nothing is written.
    ProjectUtil::IndexOfPId(c.pid, &p, c.cid, &ci);
    ASSERT_GE(p, 0);
    ASSERT_GE(ci, 0);
    const QVariantMap found = provinces[p].toMap();
    EXPECT_EQ(found.value(QStringLiteral("pname")).toString(), QString::fromUtf8(c.province));
    EXPECT_EQ(found.value(QStringLiteral("citys")).toList()[ci].toMap().value(QStringLiteral("cname")).toString(),
              QString::fromUtf8(c.city));
  }
}

TEST(ProvinceList, TheDescriptionLookupsReadKeysTheListDoesNotCarry) {
  // They read "pId", "pName", "cId" and "cName": nothing matches, so the names stay empty.
  EXPECT_EQ(ProjectUtil::stringDesWithPId(440000, 440300), QStringLiteral("  "));
  EXPECT_EQ(ProjectUtil::stringPriviceWithPId(440000), QString());
}

class StoredSignIn : public ::testing::Test {
protected:
  // UserDefaults is reset both before and after each test. Stored names and passwords then cannot
  // leak into this test from an earlier one, or out of it into a later one.
  void SetUp() override { kit::UserDefaults::resetForTesting(); }
  void TearDown() override { kit::UserDefaults::resetForTesting(); }
  flowtest::TestHome home_;
};

TEST_F(StoredSignIn, TheFirstPasswordStaysUntilCleared) {
  EXPECT_FALSE(ProjectUtil::getPreLoginPwdFromLocal().has_value());
  ProjectUtil::saveUserLoginPwdToLocal(QString());
  EXPECT_FALSE(ProjectUtil::getPreLoginPwdFromLocal().has_value()) << "an empty password is not stored";

  ProjectUtil::saveUserLoginPwdToLocal(QStringLiteral("  first  "));
  const auto first = ProjectUtil::getPreLoginPwdFromLocal();
  ASSERT_TRUE(first.has_value());
  // Checks only the shape of the stored value: 96 characters, all in upper case.
  EXPECT_EQ(first->size(), 96);
  EXPECT_EQ(*first, first->toUpper());
  EXPECT_EQ(*first, ProjectUtil::encryPwd(QStringLiteral("first"))) << "stored trimmed";
  EXPECT_NE(*first, ProjectUtil::encryPwd(QStringLiteral("  first  "))) << "encryPwd does not trim";

  ProjectUtil::saveUserLoginPwdToLocal(QStringLiteral("second"));
  // A second save is ignored while a password is stored. Only clearPwd frees the slot, as the next
  // three lines show.
  EXPECT_EQ(ProjectUtil::getPreLoginPwdFromLocal(), first) << "a stored password is never replaced";

  ProjectUtil::clearPwd();
  EXPECT_FALSE(ProjectUtil::getPreLoginPwdFromLocal().has_value());
  ProjectUtil::saveUserLoginPwdToLocal(QStringLiteral("second"));
  EXPECT_EQ(ProjectUtil::getPreLoginPwdFromLocal(), ProjectUtil::encryPwd(QStringLiteral("second")));
}

TEST_F(StoredSignIn, OnlyANameWithTextIsStored) {
  ProjectUtil::saveUserLoginNameToLocal(QStringLiteral("13800001111"));
  // The empty name is dropped, so the name saved first is still the one read back.
  ProjectUtil::saveUserLoginNameToLocal(QString());
  EXPECT_EQ(ProjectUtil::getPreLoginNameFromLocal(), QStringLiteral("13800001111"));
}

TEST(ProjectImages, PlaceholderIsTheSandColourAtTheScreensScale) {
  const kit::Image image = ProjectUtil::placeHolderImageOfSize(kit::Size(100, 60));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), kit::Size(100, 60));
  // pixelAt(0, 0) reads a corner pixel. Each channel is compared within 0.01 and alpha must be
  // fully opaque.
  const QColor corner = QColor::fromRgba(image.pixelAt(0, 0));
  EXPECT_NEAR(corner.redF(), 0.926, 0.01);
  EXPECT_NEAR(corner.greenF(), 0.9, 0.01);
  EXPECT_NEAR(corner.blueF(), 0.812, 0.01);
  EXPECT_EQ(corner.alpha(), 255);
}

TEST(ProjectImages, LoadImgFitsTheImageAroundTheSameCentre) {
  kit::ImageContext bitmap(kit::Size(200, 100), true, 1);
  const kit::Image wide = bitmap.image();
  kit::ImageView view(kit::Rect(10, 20, 40, 40));
  // Worked case: the view's frame (10, 20, 40, 40) has its centre at (30, 40). After loadImg the
  // centre stays at (30, 40). The bounds take the size CommonHelper::fitSize gives for 200 x 100
  // fitted into 80 x 80, and the view holds that very image object.
  ProjectUtil::loadImg(wide, view, kit::Size(80, 80));
  EXPECT_EQ(view.center(), kit::Point(30, 40));
  EXPECT_EQ(view.bounds().size, CommonHelper::fitSize(kit::Size(200, 100), kit::Size(80, 80)));
  EXPECT_TRUE(view.image().isSameAs(wide));
}

}  // namespace
