#pragma once

#include <QString>

#include <functional>

#include "platform/graphics/Image.h"

// Fetches a picture by HTTP(S) GET on a worker of the global queue and decodes it (one point per
// pixel). Other schemes, HTTP errors, bodies past 16 MiB and data that is not a picture give the
// null image. The answer comes on the worker.
namespace PictureFetch {

void load(const QString& address, std::function<void(const kit::Image& picture)> done);

}  // namespace PictureFetch
