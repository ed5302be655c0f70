/*
 * Carries fixed-size records over System V message queues. Posting opens the queue by its key,
 * builds a 432-byte body with the id at byte 20 and the payload from byte 22, and sends it whole.
 * Receiving checks the size before it copies anything into the caller's message.
 */
#include "proc_queue.h"

#include <cerrno>
#include <cstring>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <unistd.h>

#include "logging.h"

static SysVProcQueuePoster sysv_poster;
ProcQueuePoster *proc_queue_poster = &sysv_poster;

int open_proc_queue(int key) {
  const int queue_id = msgget(key, IPC_CREAT | 0600);
  if (queue_id < 0) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "message queue %d: %s\n", key, strerror(errno));
    return -1;
  }
  struct msqid_ds info;
  // msgget also succeeds on a queue that already exists, and mode 0600 counts only on creation, so
  // owner and creator are both checked.
  if (msgctl(queue_id, IPC_STAT, &info) != 0 || info.msg_perm.uid != geteuid() ||
      info.msg_perm.cuid != geteuid()) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "message queue %d belongs to another user, refused\n", key);
    return -1;
  }
  return queue_id;
}

// A payload over 410 bytes is cut, and a shorter one is followed by zeros.
bool SysVProcQueuePoster::post(int key, uint8_t id, const void *payload, size_t length, bool dont_wait) {
  const int queue_id = open_proc_queue(key);
  if (queue_id < 0)
    return false;
  DlmQueueMessage message;
  std::memset(&message, 0, sizeof(message));
  message.mtype = 1;
  message.mtext[kProcIdOffset] = id;
  if (payload != nullptr)
    std::memcpy(message.mtext + kProcPayloadOffset, payload, length < kProcPayloadSize ? length : kProcPayloadSize);
  // Only an interrupted send is repeated; a full queue with dont_wait ends in false.
  while (msgsnd(queue_id, &message, kProcMessageSize, dont_wait ? IPC_NOWAIT : 0) != 0) {
    if (errno != EINTR)
      return false;
  }
  return true;
}

void drain_proc_queue(int queue_id) {
  // Large enough for anything; the content is thrown away.
  static DlmQueueMessage leftover;
  while (msgrcv(queue_id, &leftover, sizeof(leftover.mtext), 0, IPC_NOWAIT | MSG_NOERROR) >= 0) {
  }
}

long receive_proc_message(int queue_id, DlmQueueMessage &message) {
  // One byte more than a proper message: a longer one shows up as too long
  // and is dropped instead of blocking the queue.
  struct {
    long mtype;
    unsigned char mtext[kProcMessageSize + 1];
  } buffer;
  const ssize_t received = msgrcv(queue_id, &buffer, sizeof(buffer.mtext), 1, MSG_NOERROR);
  if (received < 0)
    return -1;
  if (static_cast<size_t>(received) > kProcMessageSize) {
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "queue message of more than %zu bytes dropped\n", kProcMessageSize);
    // The caller recognises a lost queue by errno, so a dropped message must not leave an old
    // value there.
    errno = 0;
    return -1;
  }
  if (static_cast<size_t>(received) <= kProcIdOffset) {
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "queue message of %ld bytes dropped\n", static_cast<long>(received));
    errno = 0;
    return -1;
  }
  message.mtype = buffer.mtype;
  // The caller reuses its message, so bytes of the previous one are wiped before a shorter one is
  // copied in.
  std::memset(message.mtext, 0, sizeof(message.mtext));
  std::memcpy(message.mtext, buffer.mtext, static_cast<size_t>(received));
  return static_cast<long>(received) - static_cast<long>(kProcPayloadOffset);
}
