#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/ui/TextInputTraits.h"

namespace kit {

class TextField;

// Closure callbacks for a text field: answers the field's delegate questions with closures
// instead of a delegate object. The closures live as long as the field; setting one makes the
// facility the field's delegate.
namespace textfieldblocks {

using ShouldChange = std::function<bool(TextField& field, TextRange range, const QString& replacement)>;

void setShouldChangeCharactersInRangeBlock(const std::shared_ptr<TextField>& field, ShouldChange block);

}  // namespace textfieldblocks
}  // namespace kit
