/*
 * Brings the process up in a fixed order and then parks the main thread. The process queues are
 * drained and bus_link is set before procs_task_creators_init runs, so no worker started there
 * meets old messages or a null link. A refused command line returns 2, while a queue or bus
 * failure returns EXIT_FAILURE.
 */
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "bus_link.h"
#include "command_line.h"
#include "critical_section.h"
#include "logging.h"
#include "proc_queue.h"
#include "procs.h"
#include "station_files.h"
#include "stop_signals.h"

namespace {
const int kUsageError = 2;
const int kProcCount = 5;
} // namespace

int main(int argc, char *argv[]) {
  logInit("/var/log/dlm", 2);
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "initialized logging\n");
  if (!parse_command_line(argc, argv))
    return kUsageError;

  install_stop_handlers();
  create_procs();
  write_config_marker("NOTOK");
  deleteIpsecParametersAll();
  init_critical_section_variables();

  // Messages an earlier run left behind must not reach this run's workers.
  for (int n = 0; n < kProcCount; ++n) {
    const int queue_id = open_proc_queue(kProcQueueKeyBase + n);
    if (queue_id < 0)
      return EXIT_FAILURE;
    drain_proc_queue(queue_id);
  }

  TaskManager task_manager;
  task_manager.process_init_table_alloc_function();
  try {
    router_link = std::make_unique<ZmqBusLink>("ipc:///var/lib/routing.ipc", "DLM");
  } catch (const zmq::error_t &error) {
    logStandard(LOG_COLOUR_EMERG, LOG_EMERG, "bus connection failed: %s\n", error.what());
    return EXIT_FAILURE;
  }
  bus_link = router_link.get();
  task_manager.procs_task_creators_init();
  // Returning from main would end the process and every thread in it, so this thread just sleeps.
  for (;;)
    std::this_thread::sleep_for(std::chrono::seconds(1));
}
