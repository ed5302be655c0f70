// The work queues under their fixed keys: runs only inside a station sandbox,
// whose IPC namespace is private.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <unistd.h>

#include "proc_queue.h"

namespace {
const int kKey = 2238;

// Sends with msgsnd directly instead of through the poster, so a test can choose the message
// length. The size counts the bytes of mtext and not mtype, and must stay within 1200. A failed
// ASSERT leaves this helper only; the calling test carries on.
void send_raw(int queue_id, size_t size, unsigned char id) {
  struct {
    long mtype;
    unsigned char mtext[1200];
  } raw = {};
  // System V message types must be positive; with the zero from the initialiser msgsnd would fail
  // with EINVAL.
  raw.mtype = 1;
  raw.mtext[kProcIdOffset] = id;
  ASSERT_EQ(msgsnd(queue_id, &raw, size, IPC_NOWAIT), 0);
}
} // namespace

TEST(ProcQueueTest, PostAndReceiveOneMessage) {
  const int queue_id = open_proc_queue(kKey);
  ASSERT_GE(queue_id, 0);
  drain_proc_queue(queue_id);
  struct msqid_ds info;
  ASSERT_EQ(msgctl(queue_id, IPC_STAT, &info), 0);
  EXPECT_EQ(info.msg_perm.mode & 0777, 0600);

  const char payload[] = "payload";
  SysVProcQueuePoster poster;
  // sizeof counts the terminating null, so 8 bytes travel and the received bytes can be compared
  // as a C string below.
  ASSERT_TRUE(poster.post(kKey, 3, payload, sizeof(payload), false));
  DlmQueueMessage message;
  ASSERT_EQ(receive_proc_message(queue_id, message), static_cast<long>(kProcPayloadSize));
  EXPECT_EQ(message.mtype, 1);
  EXPECT_EQ(message.mtext[kProcIdOffset], 3);
  EXPECT_STREQ(reinterpret_cast<const char *>(message.mtext + kProcPayloadOffset), "payload");
}

TEST(ProcQueueTest, OversizedMessageIsDroppedAndTheNextServed) {
  const int queue_id = open_proc_queue(kKey);
  ASSERT_GE(queue_id, 0);
  drain_proc_queue(queue_id);
  // The 1000-byte message stands first in line. The first receive returns -1 but still takes it
  // off the queue; otherwise the second call would meet id 9 again instead of id 0.
  send_raw(queue_id, 1000, 9);
  send_raw(queue_id, kProcMessageSize, 0);
  DlmQueueMessage message;
  EXPECT_EQ(receive_proc_message(queue_id, message), -1);
  EXPECT_EQ(receive_proc_message(queue_id, message), static_cast<long>(kProcPayloadSize));
  EXPECT_EQ(message.mtext[kProcIdOffset], 0);
}

TEST(ProcQueueTest, DrainEmptiesTheQueue) {
  const int queue_id = open_proc_queue(kKey);
  ASSERT_GE(queue_id, 0);
  for (int i = 0; i < 5; ++i)
    send_raw(queue_id, kProcMessageSize, 1);
  // A message of another length follows the five regular ones, so draining must not stop at a size
  // it does not expect.
  send_raw(queue_id, 1000, 1);
  drain_proc_queue(queue_id);
  struct msqid_ds info;
  ASSERT_EQ(msgctl(queue_id, IPC_STAT, &info), 0);
  EXPECT_EQ(info.msg_qnum, 0u);
}

TEST(ProcQueueTest, TickIsLostWhenTheQueueIsFull) {
  const int key = 2239;
  const int queue_id = open_proc_queue(key);
  ASSERT_GE(queue_id, 0);
  drain_proc_queue(queue_id);
  SysVProcQueuePoster poster;
  int queued = 0;
  // The loop ends at the first refused post. The bound of 100000 keeps it finite, and the check
  // after it tells the two endings apart.
  while (poster.post(key, 0, nullptr, 0, true) && queued < 100000)
    ++queued;
  EXPECT_LT(queued, 100000);
  EXPECT_FALSE(poster.post(key, 0, nullptr, 0, true));
  // The same poster still reaches another key, so one full queue does not hold up the rest.
  EXPECT_TRUE(poster.post(2235, 0, nullptr, 0, true));
  // System V queues outlive the process, so both are emptied for whatever runs next.
  drain_proc_queue(queue_id);
  drain_proc_queue(open_proc_queue(2235));
}

TEST(ProcQueueTest, QueueOfAnotherUserIsRefused) {
  const int key = 4321;
  // Mode 0666 lets any user in, so a refusal below has to come from the owner and not from the
  // permission bits.
  const int queue_id = msgget(key, IPC_CREAT | 0666);
  ASSERT_GE(queue_id, 0);
  struct msqid_ds info;
  ASSERT_EQ(msgctl(queue_id, IPC_STAT, &info), 0);
  info.msg_perm.uid = 65534;
  if (msgctl(queue_id, IPC_SET, &info) != 0)
    GTEST_SKIP() << "no second user to hand the queue to";
  EXPECT_EQ(open_proc_queue(key), -1);
  SysVProcQueuePoster poster;
  EXPECT_FALSE(poster.post(key, 1, nullptr, 0, true));
  // Changing uid leaves the creator's cuid as it was, which is why this process may still remove
  // the queue.
  msgctl(queue_id, IPC_RMID, nullptr);
}
