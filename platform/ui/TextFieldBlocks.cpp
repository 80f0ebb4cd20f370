/*
 * Lets a closure answer a text field's shouldChangeCharacters. Each field gets a BlockDelegate
 * stored in a static table keyed by the field's address. The table owns the delegate and holds the
 * field weakly, so the delegate lasts as long as the field; the field itself keeps only a weak
 * pointer to its delegate.
 */
#include "platform/ui/TextFieldBlocks.h"

#include <unordered_map>

#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace kit::textfieldblocks {

namespace {

class BlockDelegate : public TextFieldDelegate {
public:
  bool shouldChangeCharacters(TextField& field, TextRange range, const QString& replacement) override {
    return shouldChange ? shouldChange(field, range, replacement) : true;
  }
  ShouldChange shouldChange;
};

struct Entry {
  std::weak_ptr<TextField> field;
  std::shared_ptr<BlockDelegate> delegate;
};

// Main thread, as text fields are; entries of fields that have gone are dropped on each use.
std::unordered_map<const TextField*, Entry>& entries() {
  static std::unordered_map<const TextField*, Entry> table;
  // Pruning expired fields on each access keeps a reused address from picking up a dead field's
  // entry.
  for (auto it = table.begin(); it != table.end();) it = it->second.field.expired() ? table.erase(it) : std::next(it);
  return table;
}

}  // namespace

void setShouldChangeCharactersInRangeBlock(const std::shared_ptr<TextField>& field, ShouldChange block) {
  if (!field) return;
  auto& entry = entries()[field.get()];
  // A fresh delegate is made for a new key, or when a new field has taken a dead field's address.
  if (!entry.delegate || entry.field.lock() != field) entry = Entry{field, std::make_shared<BlockDelegate>()};
  entry.delegate->shouldChange = std::move(block);
  field->setDelegate(entry.delegate);
}

}  // namespace kit::textfieldblocks
