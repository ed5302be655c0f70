#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// The master's two tables of the stations in its group, 32 rows each; a
// serial number of 0 marks an empty row. Every whole operation on them holds
// master_table_lock.
const int kMasterTableRows = 32;

struct SlaveConfigParametersRow {
  uint64_t serial_number;
  uint8_t number_of_phases;
  uint16_t one_phase_min;
  uint16_t three_phase_min;
  uint16_t max;
  uint16_t step;
  uint8_t cp_mode; // 0 locallist, 1 acceptAll, 2 autoStart, 3 ocppList, 4 other
  uint8_t offline_charging_current;
  uint8_t phase_connection_sequence[3]; // per P1-P3 the line: 0 L1, 1 L2, 2 L3
  uint8_t vip;
  uint32_t ip_addr; // network byte order; kept when the row is cleared
  char mac_addr[18];
};

struct MasterCpInformationRow {
  uint64_t serial_number;
  uint8_t status;
  uint8_t allowance[3];
};

extern SlaveConfigParametersRow slave_config_parameters_response_file[kMasterTableRows];
extern MasterCpInformationRow master_cp_information_file[kMasterTableRows];
extern std::mutex master_table_lock;

// The row for serial number s: its own row, else the last empty row, else row 0.
int place_slave_config_row(uint64_t serial);
int place_master_cp_row(uint64_t serial);
// The row that holds serial number s, or -1.
int find_slave_config_row(uint64_t serial);
void clear_slave_config_row(int row);
void clear_master_cp_row(int row);
// Clears every row whose station is no longer a neighbour.
void purge_master_tables(const std::vector<uint64_t> &neighbor_serials);

// Serial numbers of the stations in the neighbour table; empty until discovery fills it.
extern std::function<std::vector<uint64_t>()> neighbor_serial_numbers;
