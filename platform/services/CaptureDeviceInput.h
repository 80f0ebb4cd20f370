#pragma once

#include <memory>

#include "platform/foundation/Error.h"
#include "platform/services/CaptureDevice.h"

namespace kit {

// A capture session's input on one device. Making it asks whether the device may be used now
// (a camera the user did not allow, or one that is gone, makes none).
class CaptureDeviceInput {
public:
  // None, with the error, when the device cannot be used.
  [[nodiscard]] static std::shared_ptr<CaptureDeviceInput> make(const std::shared_ptr<CaptureDevice>& device,
                                                                Error* error = nullptr);
  explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}

  [[nodiscard]] const std::shared_ptr<CaptureDevice>& device() const { return device_; }

private:
  std::shared_ptr<CaptureDevice> device_;
};

}  // namespace kit
