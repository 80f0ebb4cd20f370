#pragma once

#include "platform/graphics/Path.h"
#include "platform/services/MetadataObject.h"

// The outline of one code the scanner saw: the code, a closed path through its corners in their
// order, and a rectangle path of its bounds (in the metadata output's normalized space).
class Barcode {
public:
  [[nodiscard]] const kit::MetadataObject& metadataObject() const { return metadataObject_; }
  void setMetadataObject(const kit::MetadataObject& object) { metadataObject_ = object; }
  [[nodiscard]] const kit::Path& cornersPath() const { return cornersPath_; }
  void setCornersPath(const kit::Path& path) { cornersPath_ = path; }
  [[nodiscard]] const kit::Path& boundingBoxPath() const { return boundingBoxPath_; }
  void setBoundingBoxPath(const kit::Path& path) { boundingBoxPath_ = path; }

private:
  kit::MetadataObject metadataObject_;
  kit::Path cornersPath_;
  kit::Path boundingBoxPath_;
};
