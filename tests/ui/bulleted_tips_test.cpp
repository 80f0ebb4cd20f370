// Bulleted tips: which parts of a server text become tips, and how the rows stack: whole 16-point
// rows per label, the next bullet 5 below, each bullet centred on its first line.

#include <gtest/gtest.h>
#include <ostream>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BulletedTips.h"

namespace {

// The name is what a failing case prints and what names each instantiated test, so each one must
// be unique and made only of letters, digits and underscores.
struct SplitCase {
  const char* name;
  QString text;
  QStringList tips;
};
// Without this overload gtest would print the whole case, including its QStrings, byte by byte;
// with it, a failure shows only the case's name.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, ServerTextBecomesTheNonBlankParts) {
  EXPECT_EQ(BulletedTips::partsOfServerText(GetParam().text), GetParam().tips);
}

// As the cases show, a blank middle part is dropped, but an empty or blank first part gives no
// tips at all, even when later parts hold text.
INSTANTIATE_TEST_SUITE_P(
    Texts, Split,
    ::testing::Values(
        SplitCase{"ThreeParts", "每月限兑一次##当月有效##不可转赠", {"每月限兑一次", "当月有效", "不可转赠"}},
        SplitCase{"TwoSeparatorsInARow", "当月有效####不可转赠", {"当月有效", "不可转赠"}},
        SplitCase{"BlankMiddlePart", "当月有效## \n##不可转赠", {"当月有效", "不可转赠"}},
        SplitCase{"LeadingSeparator", "##当月有效##不可转赠", {}}, SplitCase{"BlankFirstPart", "  ##当月有效", {}},
        SplitCase{"Empty", "", {}}, SplitCase{"NoSeparator", "仅限4G用户", {"仅限4G用户"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(BulletedTipsLayout, RowsStackInWholeSixteenPointLinesFiveApart) {
  kit::View content(kit::Rect(0, 0, 375, 400));
  const QString longTip = QStringLiteral(
      "流量包订购成功后立即生效，当月有效，月底自动清零，不可转赠，不可叠加订购，详情请咨询客服热线，感谢您的支持与理解"
      "。");
  // Going by the frames checked below, the geometry holds the bullet's x (16), the label's x (33)
  // and the label width (375 - 60 = 315), and 30 is the top of the first row.
  const double bottom = BulletedTips::addTips(content, {QStringLiteral("当月有效"), longTip}, 30,
                                              BulletedTips::Geometry{16, 33, 375 - 60});
  ASSERT_EQ(content.subviews().size(), 4u);
  auto bullet1 = std::dynamic_pointer_cast<kit::ImageView>(content.subviews()[0]);
  auto label1 = std::dynamic_pointer_cast<kit::Label>(content.subviews()[1]);
  auto bullet2 = std::dynamic_pointer_cast<kit::ImageView>(content.subviews()[2]);
  auto label2 = std::dynamic_pointer_cast<kit::Label>(content.subviews()[3]);
  ASSERT_TRUE(bullet1 && label1 && bullet2 && label2);

  EXPECT_EQ(label1->frame(), kit::Rect(33, 30, 315, 16));
  // A one-line row is 16 high, so its middle is 30 + 8 = 38; a 5-point bullet centred there starts
  // at 38 - 2.5 = 35.5.
  EXPECT_EQ(bullet1->frame(), kit::Rect(16, 35.5, 5, 5)) << "centred 8 below the row's top";
  EXPECT_FALSE(bullet1->image().isNull()) << "the bullet picture is there";
  // The second row starts 5 below the first label's bottom, 30 + 16 + 5 = 51, and its bullet is
  // centred at 51 + 8 = 59.
  EXPECT_EQ(label2->frame().y(), 51);
  EXPECT_EQ(bullet2->center().y, 59);
  EXPECT_GE(label2->frame().height(), 32) << "a long tip takes several lines";
  EXPECT_EQ(std::fmod(label2->frame().height(), 16.0), 0);
  // The returned value is the last label's bottom plus the same 5-point gap, which is where a
  // following row would start.
  EXPECT_EQ(bottom, label2->frame().maxY() + 5);
  for (const auto& v : content.subviews()) EXPECT_EQ(v->tag(), BulletedTips::kTag);
  EXPECT_EQ(label2->textColor(), kit::Color::fromRGBA(0x93 / 255.0, 0x93 / 255.0, 0x93 / 255.0));
  EXPECT_EQ(label2->numberOfLines(), 0);

  kit::View none(kit::Rect(0, 0, 375, 100));
  // With no tips, the start y comes back unchanged and the view gets no subviews.
  EXPECT_EQ(BulletedTips::addTips(none, {}, 42, BulletedTips::Geometry{20, 35, 315}), 42);
  EXPECT_TRUE(none.subviews().empty());
}
