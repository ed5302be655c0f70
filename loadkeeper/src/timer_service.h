#pragma once
#include <cstdint>

// Kernel interval timers whose callbacks run one at a time on one timer thread.
enum t_timer { SINGLE_SHOT = 0, PERIODIC = 1 };
using timer_callback = void (*)(uint32_t timer_id);

struct TimerNode {
  int fd;
  timer_callback callback;
  uint32_t interval; // ms
  t_timer kind;
  uint32_t id;
  TimerNode *next;
};

// Starts the timer thread; true when it started.
bool initialize();
// The new timer's id, or 0 when none could be made.
uint32_t start_timer(uint32_t interval, timer_callback callback, t_timer kind);
// One pass of the timer thread: waits up to 100 ms and runs what expired.
void timer_service_poll_once();

// The one-second tick to the five processes.
void time_handler1(uint32_t timer_id);
void oam_timer_service();
void maintenance_timer_service();
void autoint_timer_service();
void lbserver_timer_service();
void lbclient_timer_service();
