#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kit {

class View;

// Interface files as code: a view that would come from an interface file registers a builder
// under the file's name, and instantiate() makes its top-level views in order. Any thread.
class Nib {
public:
  using Builder = std::function<std::vector<std::shared_ptr<View>>()>;

  // A later registration under the same name replaces the earlier one; an empty builder removes it.
  static void registerNib(const QString& name, Builder builder);
  [[nodiscard]] static bool exists(const QString& name);
  // The top-level views of a new copy; empty when no builder has the name.
  [[nodiscard]] static std::vector<std::shared_ptr<View>> instantiate(const QString& name);
};

}  // namespace kit
