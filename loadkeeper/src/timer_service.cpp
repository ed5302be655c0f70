/*
 * Runs callbacks from kernel timers that are kept in a linked list. start_timer arms a descriptor
 * and adds its node; the timer thread repeatedly copies the descriptors, polls them and calls back
 * for those that expired. The list lock is held for list access but not while polling or in a
 * callback, so a slow callback delays other timers without blocking start_timer. The one-second
 * handler posts a tick to five consecutive queue keys.
 */
#include "timer_service.h"

#include <mutex>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "logging.h"
#include "proc_queue.h"

namespace {
const size_t kMaxTimers = 1000;
const int kPollTimeoutMs = 100;

std::mutex timer_list_lock; // guards the list
TimerNode *timer_list_head = nullptr;
size_t timer_count = 0;
uint32_t next_timer_id = 1;
std::thread timer_thread;

void post_tick(int key) { proc_queue_poster->post(key, 0, nullptr, 0, true); }
} // namespace

uint32_t start_timer(uint32_t interval, timer_callback callback, t_timer kind) {
  std::lock_guard<std::mutex> guard(timer_list_lock);
  if (timer_count >= kMaxTimers) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "no more than %zu timers\n", kMaxTimers);
    return 0;
  }
  const int fd = timerfd_create(CLOCK_REALTIME, 0);
  if (fd < 0)
    return 0;
  itimerspec timing = {};
  // Splits milliseconds into seconds and nanoseconds: 1500 gives 1 s and 500,000,000 ns. An
  // interval of 0 leaves the timer disarmed.
  timing.it_value.tv_sec = interval / 1000;
  timing.it_value.tv_nsec = (interval % 1000) * 1000000L;
  // A single-shot timer keeps a zero repeat interval, which makes the kernel fire it once.
  if (kind == PERIODIC)
    timing.it_interval = timing.it_value;
  if (timerfd_settime(fd, 0, &timing, nullptr) != 0) {
    close(fd);
    return 0;
  }
  TimerNode *node = new TimerNode{fd, callback, interval, kind, next_timer_id++, timer_list_head};
  timer_list_head = node;
  ++timer_count;
  return node->id;
}

void timer_service_poll_once() {
  std::vector<pollfd> waiters;
  {
    std::lock_guard<std::mutex> guard(timer_list_lock);
    for (const TimerNode *node = timer_list_head; node != nullptr; node = node->next)
      waiters.push_back({node->fd, POLLIN, 0});
  }
  if (waiters.empty()) {
    // Without timers this wait keeps the thread from spinning.
    poll(nullptr, 0, kPollTimeoutMs);
    return;
  }
  if (poll(waiters.data(), waiters.size(), kPollTimeoutMs) <= 0)
    return;
  for (const pollfd &waiter : waiters) {
    if ((waiter.revents & POLLIN) == 0)
      continue;
    uint64_t expirations = 0;
    // Reading resets the expiry count; otherwise the descriptor would stay readable and poll would
    // return at once.
    if (read(waiter.fd, &expirations, sizeof(expirations)) != sizeof(expirations))
      continue;
    timer_callback callback = nullptr;
    uint32_t id = 0;
    {
      // The lock is released before the callback runs, because a callback that calls start_timer
      // takes this same non-recursive mutex.
      std::lock_guard<std::mutex> guard(timer_list_lock);
      for (const TimerNode *node = timer_list_head; node != nullptr; node = node->next) {
        if (node->fd == waiter.fd) {
          callback = node->callback;
          id = node->id;
          break;
        }
      }
    }
    // Once, however many expiries came together.
    if (callback != nullptr)
      callback(id);
  }
}

// Call this once: assigning to timer_thread while it holds a running thread terminates the
// program.
bool initialize() {
  try {
    timer_thread = std::thread([] {
      logStandard(LOG_COLOUR_INFO, LOG_INFO, "_timer_thread: %d\n", static_cast<int>(syscall(SYS_gettid)));
      for (;;)
        timer_service_poll_once();
    });
  } catch (const std::system_error &) {
    return false;
  }
  return true;
}

void oam_timer_service() { post_tick(kProcQueueKeyBase + 0); }
void maintenance_timer_service() { post_tick(kProcQueueKeyBase + 1); }
void autoint_timer_service() { post_tick(kProcQueueKeyBase + 2); }
void lbserver_timer_service() { post_tick(kProcQueueKeyBase + 3); }
void lbclient_timer_service() { post_tick(kProcQueueKeyBase + 4); }

void time_handler1(uint32_t) {
  oam_timer_service();
  maintenance_timer_service();
  autoint_timer_service();
  lbserver_timer_service();
  lbclient_timer_service();
}
