#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace kit {

// A queue that runs blocks: the main queue (on the main run loop), the global worker pool, or a
// serial queue (one block at a time, in order, on the pool's workers).
class Queue {
public:
  virtual ~Queue() = default;
  // Runs the block later, never inline.
  virtual void async(std::function<void()> block) = 0;
  // Runs the block and waits for it to finish; an exception it throws reaches the caller. From a
  // thread the queue is already running a block on (the main thread for the main queue, a
  // serial queue's own block), it runs inline, since waiting for itself would dead-lock.
  virtual void sync(std::function<void()> block) = 0;
  // True when the calling thread is running a block of this queue (for the main queue: the main
  // thread).
  [[nodiscard]] virtual bool isCurrent() const = 0;
};

// Blocks run on the main thread in FIFO order, from whatever thread they were posted.
Queue& mainQueue();
// A pool of worker threads (never the main thread) whose blocks may block on I/O; several run
// at once, and the pool grows while its workers are busy.
Queue& globalQueue();
// Tests: whether the pool has no block waiting and none running (serial queues' blocks run on
// it too), as a barrier after work handed to it.
[[nodiscard]] bool globalQueueIsIdleForTesting();
// Tests: how many blocks the pool has waiting or running now (0 when idle).
[[nodiscard]] size_t globalQueueBusyForTesting();
// Before the toolkit goes at the end of a program: waits until the pool has no block waiting and
// none running (serial queues included), running the main queue meanwhile so that a block waiting
// on the main thread ends too, then until its worker threads have ended, or until the real-time
// bound has passed. Workers decode pictures and write files with the toolkit; one still busy while
// it is torn down crashes the process, and one ending on its own while the process ends meets
// whatever inspects the threads then. False when the bound passed first. Main thread only
// (elsewhere it only looks once). The pool takes blocks afterwards as before.
bool finishGlobalQueue(double realSeconds);
// A new serial queue: its blocks run one at a time in FIFO order on the pool's workers.
std::shared_ptr<Queue> makeSerialQueue();
// Runs the block on the main queue once the main loop's clock has moved on by seconds.
void after(double seconds, std::function<void()> block);
bool isMainThread();

}  // namespace kit
