/*
 * Makes an input only for a present device whose openInput agrees; otherwise returns null, with
 * the reason in *error if given.
 */
#include "platform/services/CaptureDeviceInput.h"

namespace kit {

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::make(const std::shared_ptr<CaptureDevice>& device,
                                                             Error* error) {
  if (!device) {
    if (error)
      *error = Error(CaptureDevice::ErrorDomain, CaptureDevice::Unavailable, QStringLiteral("no capture device"));
    return nullptr;
  }
  Error failure;
  // openInput always gets a local error to fill, even when the caller passed no pointer.
  if (!device->openInput(&failure)) {
    if (error) *error = failure;
    return nullptr;
  }
  return std::make_shared<CaptureDeviceInput>(device);
}

}  // namespace kit
