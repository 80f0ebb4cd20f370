#pragma once

namespace kit {
class View;
}

// What the tour waits for before it takes a picture: conditions on what the screen shows, never a
// time on either clock. What comes from outside the main thread (a reply, a picture from the
// network, the disk cache or a worker, a web page) may take long on a loaded machine; a step whose
// condition does not hold within the bound fails, named.
namespace TourWait {

// The bound of one such wait, in seconds of real time.
inline constexpr double kSeconds = 60;

// True once no image view in the view's tree waits for the picture of its load.
bool picturesArrived(const kit::View& view);

}  // namespace TourWait
