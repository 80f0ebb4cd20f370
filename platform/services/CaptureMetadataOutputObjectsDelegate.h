#pragma once

#include <vector>

#include "platform/services/MetadataObject.h"

namespace kit {

class CaptureMetadataOutput;

// Told by a metadata output what it found in a frame, on the output's own queue (never
// assumed to be the main thread). The call may block that queue, for instance while it waits
// for the main thread; the session never waits for the queue, so stopping it meanwhile is safe.
class CaptureMetadataOutputObjectsDelegate {
public:
  virtual ~CaptureMetadataOutputObjectsDelegate() = default;
  virtual void captureOutput(CaptureMetadataOutput& output, const std::vector<MetadataObject>& metadataObjects) = 0;
};

}  // namespace kit
