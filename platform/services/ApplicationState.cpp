#include "platform/services/ApplicationState.h"

namespace kit {

ApplicationState& ApplicationState::shared() {
  static ApplicationState* state = new ApplicationState;  // for the whole process
  return *state;
}

}  // namespace kit
