#pragma once
// Builds a master queue from a table of vehicles, with its files in a
// private temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "critical_section.h"
#include "service_queue.h"

struct EvSpec {
  int phases;      // 1 or 3
  int phase_no;    // 0-2 for a single-phase EV
  uint16_t charge; // what it draws
  uint16_t allowance;
  uint16_t minimum;
  uint16_t maximum;
  bool vip = false;
};

class QueueTest : public ::testing::Test {
protected:
  void SetUp() override {
    init_critical_section_variables();
    char pattern[] = "/tmp/loadkeeper-test-XXXXXX";
    folder = mkdtemp(pattern);
    file = std::make_unique<WorkingParameterFile>(folder + "/device_working_parameters.json");
    evcs_working_parameters_init();
    start_time = 0;
    vip_previous_index = -32;
  }
  void TearDown() override {
    queue.reset();
    std::string command = "rm -rf " + folder;
    (void)system(command.c_str());
  }

  EvcsServiceQueueManager &makeQueue(uint16_t limit, uint8_t mode = 0, uint8_t fifo_percentage = 0) {
    config.setTotalCurrentLimitPerPhase(limit);
    config.setLoadManagementMode(mode);
    config.setFifoPercentage(fifo_percentage);
    queue = std::make_unique<EvcsServiceQueueManager>(config);
    queue->setWorkingParameterFile(file.get());
    queue->setQueueLogPath(folder + "/EvcsServiceQueueManagerLog.txt");
    queue->setClock([this] { return now; });
    return *queue;
  }

  EvcsEvNode *add(const EvSpec &spec, uint64_t id = 0) {
    owners.push_back(std::make_unique<EvcsSlaveNbrNode>());
    owners.back()->setMinimumCurrent(spec.minimum);
    auto *ev = new EvcsEvNode();
    ev->setEvId(id != 0 ? id : 1000 + owners.size());
    ev->setPhaseType(spec.phases == 3 ? 1 : 0);
    ev->setPhaseNo(spec.phases == 3 ? 3 : spec.phase_no);
    ev->setVip(spec.vip);
    for (int p = 0; p < 3; ++p) {
      ev->setInstantChargeCurrent(p, ev->usesPhase(p) ? spec.charge : 0);
      ev->setInstantAvailableCurrent(p, spec.allowance);
      ev->setInstantMinCurrent(p, spec.minimum);
      ev->setInstantMaxCurrent(p, spec.maximum);
    }
    ev->setOwner(owners.back().get());
    queue->AddToEnd(ev, spec.vip, 1);
    queue->UpdateNumOfEvPerPhase(ev->getPhaseNo(), 0);
    return ev;
  }

  std::vector<EvcsEvNode *> build(uint16_t limit, uint8_t mode, uint8_t fifo_percentage,
                                  const std::vector<EvSpec> &specs) {
    makeQueue(limit, mode, fifo_percentage);
    std::vector<EvcsEvNode *> evs;
    for (const EvSpec &spec : specs)
      evs.push_back(add(spec));
    return evs;
  }

  static uint16_t allowance(const EvcsEvNode *ev) { return ev->getInstantAvailableCurrent(ev->mainPhase()); }

  std::vector<uint64_t> queueIds() const {
    std::vector<uint64_t> ids;
    for (const EvcsEvNode *ev = queue->getHead(); ev != nullptr; ev = ev->getNext())
      ids.push_back(ev->getEvId());
    return ids;
  }

  std::string folder;
  int64_t now = 1700000000;
  MasterConfigFile config;
  std::unique_ptr<WorkingParameterFile> file;
  std::vector<std::unique_ptr<EvcsSlaveNbrNode>> owners;
  std::unique_ptr<EvcsServiceQueueManager> queue;
};
