#pragma once
#include <cstddef>
#include <cstdint>

// The System V work queues of the five processes: key 2235 + process number.
const int kProcQueueKeyBase = 2235;
const size_t kProcMessageSize = 432;    // everything after the type
const size_t kProcPayloadOffset = 22;   // within those 432 bytes
const size_t kProcIdOffset = 20;
const size_t kProcPayloadSize = kProcMessageSize - kProcPayloadOffset; // 410

struct DlmQueueMessage {
  long mtype; // always 1
  unsigned char mtext[kProcMessageSize];
};

// Posting goes through a seam so that tests can catch what would be queued.
class ProcQueuePoster {
public:
  virtual ~ProcQueuePoster() = default;
  // false when the message could not be queued (queue full with dont_wait, or no queue).
  virtual bool post(int key, uint8_t id, const void *payload, size_t length, bool dont_wait) = 0;
};

// The kernel queues. Queues are private to this user: created 0600, and a
// queue under our key that belongs to someone else is refused.
class SysVProcQueuePoster : public ProcQueuePoster {
public:
  bool post(int key, uint8_t id, const void *payload, size_t length, bool dont_wait) override;
};

extern ProcQueuePoster *proc_queue_poster;

// The queue under key, created when missing; -1 when it cannot be used.
int open_proc_queue(int key);
// Throws away whatever an earlier run left in the queue.
void drain_proc_queue(int queue_id);
// Waits for the next message; the payload length, or -1 on a failed or dropped receive.
long receive_proc_message(int queue_id, DlmQueueMessage &message);
