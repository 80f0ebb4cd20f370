#pragma once

#include <memory>

namespace kit {

class View;

// The edges, measures and centres a constraint relates (the platform's attributes). A size
// constraint with no second item uses NotAnAttribute for it.
enum class LayoutAttribute { NotAnAttribute, Left, Right, Top, Bottom, Width, Height, CenterX, CenterY };
enum class LayoutRelation { LessThanOrEqual, Equal, GreaterThanOrEqual };
enum class LayoutAxis { Horizontal, Vertical };

// How much a constraint matters: required ones must hold; lower ones give way to higher ones.
namespace LayoutPriority {
constexpr double Required = 1000;
constexpr double DefaultHigh = 750;
constexpr double DefaultLow = 250;
// What fitting sizes pull the view's own size towards the target with.
constexpr double FittingSizeLevel = 50;
}  // namespace LayoutPriority

// One linear relation between two views' attributes, for the constraint engine that lays views
// out: first.attribute (relation) second.attribute x multiplier + constant. It takes effect once
// a view holds it (View::addConstraint), which must be the items' common ancestor or one of the
// items; the views it names are held weakly (the holder holds the constraint).
class LayoutConstraint {
public:
  // Use make().
  LayoutConstraint(const std::shared_ptr<View>& item, LayoutAttribute attribute, LayoutRelation relation,
                   const std::shared_ptr<View>& toItem, LayoutAttribute toAttribute, double multiplier,
                   double constant);
  // A relation to a second item, or a size (toItem none, toAttribute NotAnAttribute). A relation
  // whose second item is missing or gone takes no part in layout.
  [[nodiscard]] static std::shared_ptr<LayoutConstraint> make(const std::shared_ptr<View>& item,
                                                              LayoutAttribute attribute, LayoutRelation relation,
                                                              const std::shared_ptr<View>& toItem,
                                                              LayoutAttribute toAttribute, double multiplier,
                                                              double constant);

  [[nodiscard]] std::shared_ptr<View> firstItem() const { return first_.lock(); }
  [[nodiscard]] LayoutAttribute firstAttribute() const { return firstAttribute_; }
  [[nodiscard]] LayoutRelation relation() const { return relation_; }
  [[nodiscard]] std::shared_ptr<View> secondItem() const { return second_.lock(); }
  [[nodiscard]] LayoutAttribute secondAttribute() const { return secondAttribute_; }
  [[nodiscard]] double multiplier() const { return multiplier_; }

  // The constant may change while the constraint is held: the next layout re-solves from the
  // last solution.
  [[nodiscard]] double constant() const { return constant_; }
  void setConstant(double constant);
  // 1 to 1000 (LayoutPriority::Required, the default).
  [[nodiscard]] double priority() const { return priority_; }
  void setPriority(double priority);

  // The view that holds it, or none.
  [[nodiscard]] std::shared_ptr<View> holder() const;
  [[nodiscard]] View* holderPointer() const { return holder_; }

private:
  friend class View;
  std::weak_ptr<View> first_;
  std::weak_ptr<View> second_;
  LayoutAttribute firstAttribute_;
  LayoutRelation relation_;
  LayoutAttribute secondAttribute_;
  double multiplier_;
  double constant_;
  double priority_ = LayoutPriority::Required;
  View* holder_ = nullptr;  // back-pointer; the holder clears it when it lets go
};

}  // namespace kit
