#include "platform/services/ApplicationState.h"

#include "platform/foundation/NoDestructor.h"

namespace kit {

ApplicationState& ApplicationState::shared() {
  static NoDestructor<ApplicationState> state(Key{});  // for the whole process
  return *state;
}

}  // namespace kit
