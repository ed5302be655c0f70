/*
 * Gives each test a fresh queue manager wired to a settable clock and to files in its own folder.
 * SetUp resets the globals that outlive a test, makeQueue() configures and connects the manager,
 * and add() turns a table row into a linked vehicle with an owner. makeQueue() has to come before
 * add(), which uses the queue pointer; build() does both in that order. The manager works with
 * pointers into the fixture, so TearDown releases it while they are still valid.
 */
#pragma once
// Builds a master queue from a table of vehicles, with its files in a
// private temporary folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "critical_section.h"
#include "service_queue.h"
#include "temp_folder.h"

struct Vehicle {
  // A value other than 3 is treated as single-phase.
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
    file = std::make_unique<WorkingParameterFile>(folder.file("device_working_parameters.json"));
    evcs_working_parameters_init();
    start_time = 0;
    // Global state: the first VIP of a test gets order -32 only because of this reset.
    vip_previous_index = -32;
  }
  void TearDown() override { queue.reset(); }

  EvcsServiceQueueManager &makeQueue(uint16_t limit, uint8_t mode = 0, uint8_t fifo_percentage = 0) {
    config.setTotalCurrentLimitPerPhase(limit);
    config.setLoadManagementMode(mode);
    config.setFifoPercentage(fifo_percentage);
    queue = std::make_unique<EvcsServiceQueueManager>(config);
    queue->setWorkingParameterFile(file.get());
    queue->setQueueLogPath(folder.file("EvcsServiceQueueManagerLog.txt"));
    // The lambda reads the member at each call, so a test moves time by assigning to now.
    queue->setClock([this] { return now; });
    return *queue;
  }

  // Tests that take the vehicle out with Remove() delete it themselves. An id of 0 asks for a
  // generated one: the owner is pushed first, so the first vehicle gets 1001.
  EvcsEvNode *add(const Vehicle &vehicle, uint64_t id = 0) {
    owners.push_back(std::make_unique<EvcsSlaveNbrNode>());
    owners.back()->setMinimumCurrent(vehicle.minimum);
    auto *ev = new EvcsEvNode();
    ev->setEvId(id != 0 ? id : 1000 + owners.size());
    ev->setPhaseType(vehicle.phases == 3 ? 1 : 0);
    // Phase number 3 stands for all three phases, and phase_no is then ignored.
    ev->setPhaseNo(vehicle.phases == 3 ? 3 : vehicle.phase_no);
    ev->setVip(vehicle.vip);
    for (int p = 0; p < 3; ++p) {
      // Unused phases draw 0, while the allowance and limits below are set on all three.
      ev->setInstantChargeCurrent(p, ev->usesPhase(p) ? vehicle.charge : 0);
      ev->setInstantAvailableCurrent(p, vehicle.allowance);
      ev->setInstantMinCurrent(p, vehicle.minimum);
      ev->setInstantMaxCurrent(p, vehicle.maximum);
    }
    ev->setOwner(owners.back().get());
    queue->AddToEnd(ev, vehicle.vip, 1);
    // The per-phase counts are raised by a separate call; 0 as the second argument adds, 1
    // subtracts.
    queue->UpdateNumOfEvPerPhase(ev->getPhaseNo(), 0);
    return ev;
  }

  std::vector<EvcsEvNode *> build(uint16_t limit, uint8_t mode, uint8_t fifo_percentage,
                                  const std::vector<Vehicle> &vehicles) {
    makeQueue(limit, mode, fifo_percentage);
    std::vector<EvcsEvNode *> evs;
    for (const Vehicle &vehicle : vehicles)
      evs.push_back(add(vehicle));
    return evs;
  }

  static uint16_t allowance(const EvcsEvNode *ev) { return ev->getInstantAvailableCurrent(ev->mainPhase()); }

  std::vector<uint64_t> queueIds() const {
    std::vector<uint64_t> ids;
    for (const EvcsEvNode *ev = queue->getHead(); ev != nullptr; ev = ev->getNext())
      ids.push_back(ev->getEvId());
    return ids;
  }

  TempFolder folder;
  int64_t now = 1700000000;
  MasterConfigFile config;
  std::unique_ptr<WorkingParameterFile> file;
  std::vector<std::unique_ptr<EvcsSlaveNbrNode>> owners;
  std::unique_ptr<EvcsServiceQueueManager> queue;
};
