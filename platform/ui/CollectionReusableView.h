#pragma once

#include <QString>

#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "platform/ui/View.h"

namespace kit {

// A view a collection view places and reuses by identifier: its supplementary views (section
// headers and footers) and, through CollectionViewCell, its cells.
class CollectionReusableView : public View {
public:
  explicit CollectionReusableView(const Rect& frame = Rect()) : View(frame) {}

  [[nodiscard]] const QString& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(const QString& identifier) { reuseIdentifier_ = identifier; }

  // Called before the view is handed out again from the pool.
  virtual void prepareForReuse() {}
  // Takes the frame, alpha, visibility and transform the layout chose.
  virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes);

private:
  QString reuseIdentifier_;
};

}  // namespace kit
