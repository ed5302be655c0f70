#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <thread>

// The five worker processes. Each has its own work queue (key 2235 + its
// number), a message thread that runs the handler of every queued message
// through its task table, and a start-up routine run once on a thread of its own.
class Proc {
public:
  Proc(int number, const char *name) : number(number), name(name) {}
  virtual ~Proc();
  Proc(const Proc &) = delete;
  Proc &operator=(const Proc &) = delete;

  virtual void exec() = 0;
  virtual void messageExec() = 0;
  virtual void init() = 0;

  int getNumber() const { return number; }
  int getQueueKey() const;
  void setTickCounter(const uint32_t &value) { tick_counter = value; }
  uint32_t getTickCounter() const { return tick_counter; }
  // Runs the handler of the id; false when the table has none (the message is dropped).
  bool dispatch(uint8_t id, const unsigned char *payload);

protected:
  using Task = std::function<void(const unsigned char *)>;
  template <typename P> void addTask(uint8_t id, void (P::*handler)(const unsigned char *)) {
    task_table[id] = [this, handler](const unsigned char *payload) { (static_cast<P *>(this)->*handler)(payload); };
  }
  // The first steps of init and of exec that every process takes.
  void beginInit();
  void announceExec() const;
  void beginExec();
  void startMessageThread();
  // The message thread's line with its kernel thread id.
  void announceMessageThread() const;
  // Opens the queue and serves it for ever.
  [[noreturn]] void serveQueue();
  static int kernelThreadId();

  uint32_t tick_counter = 0;

private:
  int number;
  const char *name;
  std::map<uint8_t, Task> task_table;
  std::thread message_thread;
};

class OAMProc : public Proc {
public:
  OAMProc() : Proc(0, "OAMProc") {}
  void exec() override;
  void messageExec() override;
  void init() override;
  void oam_timer_service_function(const unsigned char *payload);
};

class MaiProc : public Proc {
public:
  MaiProc() : Proc(1, "MaiProc") {}
  void exec() override;
  void messageExec() override;
  void init() override;
  void maintenance_timer_service_function(const unsigned char *payload);
};

class AutoIntProc : public Proc {
public:
  AutoIntProc() : Proc(2, "AutoIntProc") {}
  void exec() override;
  void messageExec() override;
  void init() override;
  void autoint_timer_service_function(const unsigned char *payload);
  void addNeighbor(const unsigned char *payload);
  void deleteNeighbor(const unsigned char *payload);
};

class LBServerProc : public Proc {
public:
  LBServerProc();
  void exec() override;
  void messageExec() override;
  void init() override;
  void lbserver_timer_service_function(const unsigned char *payload);
  void EvcsConfigUpdate(const unsigned char *payload);

private:
  std::thread listener_thread;
};

class LBClientProc : public Proc {
public:
  LBClientProc();
  void exec() override;
  void messageExec() override;
  void init() override;
  void lbclient_timer_service_function(const unsigned char *payload);
  void EvcsSlaveConfigUpdate(const unsigned char *payload);
  void SlaveCurrentValueConfigUpdate(const unsigned char *payload);
  void EvcsSlaveChargePointStatusUpdate(const unsigned char *payload);
  void EvcsSlaveAlarmDetermination(const unsigned char *payload);

private:
  std::thread connector_thread;
};

extern OAMProc *OamProcPtr;
extern MaiProc *MaiProcPtr;
extern AutoIntProc *AutoIntProcPtr;
extern LBServerProc *LBServerProcPtr;
extern LBClientProc *LBClientProcPtr;

void create_procs();

class TaskManager {
public:
  // init of processes 0 to 4, and their exec entries.
  void process_init_table_alloc_function();
  // One thread per process running its exec.
  void procs_task_creators_init();

private:
  std::map<int, std::function<void()>> exec_entries;
  std::map<int, std::thread> exec_threads;
};
