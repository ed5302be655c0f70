/*
 * Manages two fixed tables of 32 rows, keyed by station serial number. Callers first get a row
 * index by placing or finding a serial, then read, fill or clear that row. Purging compares both
 * tables with a list of neighbour serials and clears the rows not on it. Nothing here takes
 * master_table_lock, so the caller must hold it from the lookup to the last access.
 */
#include "master_tables.h"

#include <algorithm>
#include <cstring>

#include "logging.h"

SlaveConfigParametersRow slave_config_parameters_response_file[kMasterTableRows] = {};
MasterCpInformationRow master_cp_information_file[kMasterTableRows] = {};
std::mutex master_table_lock;
std::function<std::vector<uint64_t>()> neighbor_serial_numbers = [] { return std::vector<uint64_t>(); };

namespace {
// The scan goes on past empty rows because the serial may sit further down: with rows 3 and 5 free
// and the serial in row 9, the result is 9; without the serial it is 5. In a full table the result
// is row 0, which still holds another station's data.
template <typename Row> int place_row(const Row (&table)[kMasterTableRows], uint64_t serial) {
  int empty = -1;
  for (int row = 0; row < kMasterTableRows; ++row) {
    if (table[row].serial_number == serial)
      return row;
    if (table[row].serial_number == 0)
      empty = row;
  }
  return empty >= 0 ? empty : 0;
}

bool is_neighbor(const std::vector<uint64_t> &neighbors, uint64_t serial) {
  return std::find(neighbors.begin(), neighbors.end(), serial) != neighbors.end();
}
} // namespace

int place_slave_config_row(uint64_t serial) { return place_row(slave_config_parameters_response_file, serial); }

int place_master_cp_row(uint64_t serial) { return place_row(master_cp_information_file, serial); }

int find_slave_config_row(uint64_t serial) {
  for (int row = 0; row < kMasterTableRows; ++row) {
    // Serial 0 is ruled out because it would match an empty row.
    if (serial != 0 && slave_config_parameters_response_file[row].serial_number == serial)
      return row;
  }
  return -1;
}

void clear_slave_config_row(int row) {
  SlaveConfigParametersRow &entry = slave_config_parameters_response_file[row];
  // The address is carried across the memset. The phase order goes back to 0, 1, 2, its first
  // element coming from the memset.
  const uint32_t kept_address = entry.ip_addr;
  std::memset(&entry, 0, sizeof(entry));
  entry.phase_connection_sequence[1] = 1;
  entry.phase_connection_sequence[2] = 2;
  entry.ip_addr = kept_address;
}

void clear_master_cp_row(int row) { std::memset(&master_cp_information_file[row], 0, sizeof(MasterCpInformationRow)); }

void purge_master_tables(const std::vector<uint64_t> &neighbor_serials) {
  for (int row = 0; row < kMasterTableRows; ++row) {
    const uint64_t serial = master_cp_information_file[row].serial_number;
    if (serial != 0 && !is_neighbor(neighbor_serials, serial)) {
      logStandard(LOG_COLOUR_INFO, LOG_INFO, "master_cp_information table erease %llu\n",
                  static_cast<unsigned long long>(serial));
      clear_master_cp_row(row);
    }
  }
  for (int row = 0; row < kMasterTableRows; ++row) {
    const uint64_t serial = slave_config_parameters_response_file[row].serial_number;
    if (serial != 0 && !is_neighbor(neighbor_serials, serial)) {
      logStandard(LOG_COLOUR_INFO, LOG_INFO, "slave_cp_information table erease %llu\n",
                  static_cast<unsigned long long>(serial));
      clear_slave_config_row(row);
    }
  }
}
