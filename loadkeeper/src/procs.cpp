/*
 * Runs five workers, each taking messages from its own queue and handing them to the handler
 * registered for their id. create_procs builds the objects, process_init_table_alloc_function
 * fills the task tables, and procs_task_creators_init starts the exec threads. That order matters,
 * because the message threads read the task tables without a lock. Each exec starts a message
 * thread, which does its own setup and then stays in serveQueue. Id 0 counts a tick in every
 * worker, and the higher ids pass their payload on to free functions.
 */
#include "procs.h"

#include <cerrno>
#include <cstring>
#include <chrono>
#include <sys/syscall.h>
#include <unistd.h>

#include "bus_link.h"
#include "bus_messages.h"
#include "critical_section.h"
#include "discovery.h"
#include "link_slave.h"
#include "logging.h"
#include "master_side.h"
#include "proc_queue.h"
#include "station_config.h"
#include "station_files.h"
#include "timer_service.h"
#include "working_parameters.h"

OAMProc *OamProcPtr = nullptr;
MaiProc *MaiProcPtr = nullptr;
AutoIntProc *AutoIntProcPtr = nullptr;
LBServerProc *LBServerProcPtr = nullptr;
LBClientProc *LBClientProcPtr = nullptr;

namespace {
void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A queued record, copied out of the payload bytes.
template <typename Record> Record payload_record(const unsigned char *payload) {
  // The payload starts 22 bytes into a byte array and may be misaligned for Record, hence the copy
  // instead of a cast. It reads sizeof(Record) bytes whatever length arrived, so a Record must fit
  // into the 410 payload bytes; after a short message the rest reads as zeros.
  Record record;
  std::memcpy(&record, payload, sizeof(record));
  return record;
}
} // namespace

Proc::~Proc() {
  // serveQueue does not return, so a join would wait for ever, and destroying a thread that is
  // still joinable would end the program.
  if (message_thread.joinable())
    message_thread.detach();
}

int Proc::getQueueKey() const { return kProcQueueKeyBase + number; }

int Proc::kernelThreadId() { return static_cast<int>(syscall(SYS_gettid)); }

bool Proc::dispatch(uint8_t id, const unsigned char *payload) {
  const auto task = task_table.find(id);
  if (task == task_table.end())
    return false;
  task->second(payload);
  return true;
}

// messageExec is virtual, so the thread runs the version of the derived class.
void Proc::startMessageThread() { message_thread = std::thread([this] { messageExec(); }); }

void Proc::beginInit() {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "%s init\n", name);
  tick_counter = 0;
}

void Proc::announceExec() const { logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "%s exec\n", name); }

void Proc::beginExec() {
  announceExec();
  startMessageThread();
}

void Proc::announceMessageThread() const {
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "%s::messageExec(): %d\n", name, kernelThreadId());
}

void Proc::serveQueue() {
  int queue_id = open_proc_queue(getQueueKey());
  DlmQueueMessage message;
  for (;;) {
    // Checked on every round, since the reopening below can fail too. An unusable queue ends the
    // whole program, not just this worker.
    if (queue_id < 0) {
      logStandard(LOG_COLOUR_EMERG, LOG_EMERG, "work queue %d unusable\n", getQueueKey());
      exit(1);
    }
    if (receive_proc_message(queue_id, message) < 0) {
      // A queue removed under us would fail at once and for ever.
      if (errno == EIDRM || errno == EINVAL)
        queue_id = open_proc_queue(getQueueKey());
      continue;
    }
    const uint8_t id = message.mtext[kProcIdOffset];
    // The handler gets no length; it sees the payload padded with zeros.
    if (!dispatch(id, message.mtext + kProcPayloadOffset))
      logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "message id %d has no handler in queue %d, dropped\n", id,
                  getQueueKey());
  }
}

// OAMProc: start-up requests on the bus and the bus receiver.
void OAMProc::init() {
  beginInit();
  addTask(0, &OAMProc::oam_timer_service_function);
}

void OAMProc::exec() {
  // The message thread also launches the bus receiver, so the receiver has five seconds to come up
  // before the two requests go out.
  beginExec();
  sleep_ms(5000);
  zeromqSenderFunction(kSettingsRequest);
  zeromqSenderFunction(kSlaveParametersRequest);
  // The same section as discovery's check: both write ip_status.
  CriticalSectionGuard guard(dhcp_config_cs_elem_ptr);
  config_maintenance_function();
}

void OAMProc::messageExec() {
  // Detached because nothing joins it: this thread goes on into serveQueue and stays there.
  std::thread(zeromqReceiverFunction).detach();
  announceMessageThread();
  serveQueue();
}

void OAMProc::oam_timer_service_function(const unsigned char *) { ++tick_counter; }

// MaiProc: owns the timer service.
void MaiProc::init() {
  beginInit();
  addTask(0, &MaiProc::maintenance_timer_service_function);
}

void MaiProc::exec() {
  announceExec();
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "MaiProc::exec(): %d\n", kernelThreadId());
  // The message thread starts half a second before the timer, so the queue can already be served
  // when the first tick falls due.
  startMessageThread();
  sleep_ms(500);
  if (!initialize())
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "timer thread not started\n");
  // A return of 0 means that no timer was started. Both failures are only logged, and the worker
  // goes on serving its queue.
  if (start_timer(1000, time_handler1, PERIODIC) == 0)
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "one-second timer not started\n");
  sleep_ms(500);
}

void MaiProc::messageExec() {
  announceMessageThread();
  serveQueue();
}

void MaiProc::maintenance_timer_service_function(const unsigned char *) {
  ++tick_counter;
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "maintenance timer: %ld\n", static_cast<long>(tick_counter));
}

// AutoIntProc: station discovery.
void AutoIntProc::init() {
  beginInit();
  addTask(0, &AutoIntProc::autoint_timer_service_function);
  addTask(1, &AutoIntProc::addNeighbor);
  addTask(2, &AutoIntProc::deleteNeighbor);
}

void AutoIntProc::exec() {
  beginExec();
  sleep_ms(500);
  auto_integration_manager_function();
}

void AutoIntProc::messageExec() {
  announceMessageThread();
  serveQueue();
}

void AutoIntProc::autoint_timer_service_function(const unsigned char *) { ++tick_counter; }

// The leading :: picks the free function; without it the method would call itself without end.
void AutoIntProc::addNeighbor(const unsigned char *payload) { ::addNeighbor(payload); }

void AutoIntProc::deleteNeighbor(const unsigned char *payload) { ::deleteNeighbor(payload); }

// LBServerProc: the master side.
LBServerProc::LBServerProc() : Proc(3, "LBServerProc") { config_file = MasterConfigFile(); }

void LBServerProc::init() {
  beginInit();
  addTask(0, &LBServerProc::lbserver_timer_service_function);
  addTask(1, &LBServerProc::EvcsConfigUpdate);
}

void LBServerProc::exec() {
  beginExec();
  sleep_ms(500);
}

void LBServerProc::messageExec() {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "LBServerProc messageExec\n");
  // The working parameters are set up before the listener thread starts, so the listener does not
  // run ahead of them.
  evcs_working_parameters_init();
  listener_thread = std::thread(tcp_server_exec);
  announceMessageThread();
  serveQueue();
}

void LBServerProc::lbserver_timer_service_function(const unsigned char *) {
  // The counter goes up first, so the first tick after init passes 1.
  ++tick_counter;
  lbserver_tick(tick_counter);
}

void LBServerProc::EvcsConfigUpdate(const unsigned char *payload) {
  ::EvcsConfigUpdate(payload_record<DlmConfigInfoPost>(payload));
}

// LBClientProc: this station's own charge point towards the master.
LBClientProc::LBClientProc() : Proc(4, "LBClientProc") { slave_config_file = SlaveConfigFile(); }

void LBClientProc::init() {
  beginInit();
  // The ids are an agreement with the senders to queue 2239 (2235 + 4). Each handler reads the
  // payload as its own record type, so a changed number would have the bytes read as the wrong
  // record.
  addTask(0, &LBClientProc::lbclient_timer_service_function);
  addTask(1, &LBClientProc::EvcsSlaveConfigUpdate);
  addTask(2, &LBClientProc::SlaveCurrentValueConfigUpdate);
  addTask(3, &LBClientProc::EvcsSlaveChargePointStatusUpdate);
  addTask(4, &LBClientProc::EvcsSlaveAlarmDetermination);
}

void LBClientProc::exec() {
  beginExec();
  sleep_ms(500);
}

void LBClientProc::messageExec() {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "LBClientProc messageExec\n");
  connector_thread = std::thread(tcp_client_exec);
  announceMessageThread();
  serveQueue();
}

void LBClientProc::lbclient_timer_service_function(const unsigned char *) {
  ++tick_counter;
  lbclient_node_tick();
}

void LBClientProc::EvcsSlaveConfigUpdate(const unsigned char *payload) {
  ::EvcsSlaveConfigUpdate(payload_record<DlmSlaveConfigInfoPost>(payload));
}

void LBClientProc::SlaveCurrentValueConfigUpdate(const unsigned char *payload) {
  ::SlaveCurrentValueConfigUpdate(payload_record<DlmCurrentValueConfigInfoPost>(payload));
}

// Only the first payload byte is used, so no record is copied.
void LBClientProc::EvcsSlaveChargePointStatusUpdate(const unsigned char *payload) {
  ::EvcsSlaveChargePointStatusUpdate(payload[0]);
}

void LBClientProc::EvcsSlaveAlarmDetermination(const unsigned char *payload) {
  ::EvcsSlaveAlarmDetermination(payload_record<DlmAlarmInfo>(payload));
}

// Must run before process_init_table_alloc_function, which calls through these pointers without
// checking them.
void create_procs() {
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "Processes creating..\n");
  OamProcPtr = new OAMProc();
  MaiProcPtr = new MaiProc();
  AutoIntProcPtr = new AutoIntProc();
  LBServerProcPtr = new LBServerProc();
  LBClientProcPtr = new LBClientProc();
}

// All inits run here one after another on the calling thread. The exec entries capture plain
// pointers, so the workers must outlive the threads started from them.
void TaskManager::process_init_table_alloc_function() {
  Proc *const procs[] = {OamProcPtr, MaiProcPtr, AutoIntProcPtr, LBServerProcPtr, LBClientProcPtr};
  for (Proc *proc : procs) {
    proc->init();
    exec_entries[proc->getNumber()] = [proc] { proc->exec(); };
  }
}

void TaskManager::procs_task_creators_init() {
  // The threads are kept but not joined here. The TaskManager has to stay alive while they are
  // joinable, because destroying or overwriting a joinable std::thread ends the program.
  for (auto &entry : exec_entries)
    exec_threads[entry.first] = std::thread(entry.second);
}
