#pragma once

namespace kit {

// Blocks of this size or more come from the system and go back to it when freed.
inline constexpr int kLargeBlockBytes = 1024 * 1024;

// Sets how the process keeps large blocks of memory; called once at start-up (the application
// object does). The C library lets each thread keep what it frees for its own reuse, and raises the
// size from which blocks come straight from the system to the largest block freed so far: once a
// large picture or download body was freed, later ones of that size come from the threads' own
// pools and stay resident once freed, a pool per worker, until the process holds many times what
// the picture budget counts. From here on blocks of kLargeBlockBytes or more go back when freed.
void returnLargeBlocksWhenFreed();

}  // namespace kit
