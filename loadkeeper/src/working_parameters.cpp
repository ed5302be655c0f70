/*
 * Keeps a JSON file with one row per queued vehicle, so that a run's state can be read back after
 * a restart. writeRow and deleteRow take the file lock, get the document from takeRoot, change it
 * and hand it to storeRoot, which replaces the whole file. After a good write the document stays
 * in memory under a stamp of the file, and the next call reuses it if the stamp still fits;
 * otherwise the file is parsed again. While num_of_entry is 0, the next write discards the file's
 * old content.
 */
#include "working_parameters.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <json/json.h>
#include <sys/stat.h>

#include "critical_section.h"
#include "ev_node.h"
#include "logging.h"

EvcsWorkingParameters evcs_working_parameters = {};
int32_t start_time = 0;
WorkingParameterFile working_parameter_file("/var/lib/holmak/device_working_parameters.json");

namespace {
// Counts every write of a working-parameter file by this program.
std::atomic<unsigned> working_file_writes{0};
} // namespace

void evcs_working_parameters_init() { std::memset(&evcs_working_parameters, 0, sizeof(evcs_working_parameters)); }

// A file created here is empty and so not valid JSON; read_root turns it into an empty object.
bool ensure_working_file(const std::string &path) {
  std::ifstream probe(path);
  if (probe.is_open())
    return true;
  std::ofstream create(path);
  return create.is_open();
}

// The counter goes up even when the write then fails, because opening with trunc has already
// emptied the file; a failed open leaves the counter alone.
bool write_working_file(const std::string &path, const Json::Value &root) {
  std::ofstream out(path, std::ios::trunc);
  if (!out.is_open())
    return false;
  out << root.toStyledString();
  // Closing first flushes the buffer, so that the fail() check below also sees a full disk.
  out.close();
  ++working_file_writes;
  return !out.fail();
}

namespace {
const char *const kCurrentNames[4] = {"instant_charge_current", "instant_available_current", "instant_min_current",
                                      "instant_max_current"};

// The file's document; an empty object when it holds no valid JSON.
Json::Value read_root(const std::string &path) {
  std::ifstream in(path);
  Json::Value root(Json::objectValue);
  Json::CharReaderBuilder builder;
  std::string errors;
  if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject()) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "working-parameter file %s holds no JSON object, rewritten\n", path.c_str());
    return Json::Value(Json::objectValue);
  }
  return root;
}

Json::Value row_of(const EvcsEvNode &ev, uint8_t vip, int32_t vehicle_row, int64_t now) {
  Json::Value row(Json::objectValue);
  row["serial_no"] = Json::UInt64(ev.getEvId());
  row["vehicle_row"] = vehicle_row;
  row["timestamp"] = Json::Int64(now);
  row["vip"] = vip;
  row["phase_no"] = ev.getPhaseNo();
  row["ev_type"] = ev.getEvType();
  row["connection_time"] = ev.getQueuePosition();
  row["charging_time"] = ev.getChargingTime();
  row["phase_type"] = ev.getPhaseType();
  Json::Value currents(Json::arrayValue);
  for (int p = 0; p < 3; ++p) {
    Json::Value phase(Json::objectValue);
    phase[kCurrentNames[0]] = ev.getInstantChargeCurrent(p);
    phase[kCurrentNames[1]] = ev.getInstantAvailableCurrent(p);
    phase[kCurrentNames[2]] = ev.getInstantMinCurrent(p);
    phase[kCurrentNames[3]] = ev.getInstantMaxCurrent(p);
    currents.append(phase);
  }
  row["current_file"] = currents;
  return row;
}

// Gives 0 for a row that is no object or holds no unsigned number, so a damaged row is read over
// instead of raising a JsonCpp error.
uint64_t serial_of(const Json::Value &row) {
  if (!row.isObject())
    return 0;
  const Json::Value &serial = row["serial_no"];
  return serial.isUInt64() ? serial.asUInt64() : 0;
}

int32_t vehicle_row_of(const Json::Value &row) {
  if (!row.isObject())
    return 0;
  const Json::Value &value = row["vehicle_row"];
  return value.isInt() ? value.asInt() : 0;
}
} // namespace

// The caller holds the file lock. The document is moved out, not copied, and written_root is null
// afterwards; until storeRoot succeeds again, further calls parse the file.
Json::Value WorkingParameterFile::takeRoot() {
  struct stat now = {};
  // Size and time alone could miss a rewrite of equal length within one clock step of the file
  // system, so the program's own write counter is compared as well.
  const bool unchanged = written_root && stat(path.c_str(), &now) == 0 &&
                         written_stamp.writes == working_file_writes && now.st_dev == written_stamp.device &&
                         now.st_ino == written_stamp.inode && now.st_size == written_stamp.size &&
                         now.st_mtim.tv_sec == written_stamp.modified.tv_sec &&
                         now.st_mtim.tv_nsec == written_stamp.modified.tv_nsec;
  std::shared_ptr<Json::Value> cached = std::move(written_root);
  if (unchanged)
    return std::move(*cached);
  return read_root(path);
}

// Drops the kept document first, so that a failed write leaves nothing in memory that the file may
// not hold.
bool WorkingParameterFile::storeRoot(Json::Value &&root) {
  written_root.reset();
  if (!write_working_file(path, root))
    return false;
  struct stat written = {};
  if (stat(path.c_str(), &written) == 0) {
    written_stamp = {written.st_dev, written.st_ino, written.st_size, written.st_mtim, working_file_writes};
    written_root = std::make_shared<Json::Value>(std::move(root));
  }
  return true;
}

void WorkingParameterFile::writeRow(const EvcsEvNode &ev, uint8_t vip, int32_t vehicle_row, int64_t now,
                                    EvcsWorkingParameters &restored) {
  CriticalSectionGuard guard(file_write_cs_elem_ptr);
  const bool opened = ensure_working_file(path);
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "slave_parameters_config_write_file start ev id = %llx\n",
              static_cast<unsigned long long>(ev.getEvId()));
  if (!opened) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "config_file_not_open output\n");
    return;
  }
  // The first row of a run replaces whatever an earlier run left.
  Json::Value root = num_of_entry != 0 ? takeRoot() : Json::Value(Json::objectValue);
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!serial no %lld\n",
              static_cast<long long>(ev.getEvId()));
  // Without a restore, a vehicle written when three rows exist gets row 3; after a restore the
  // numbers go on from next_row, which moves up with each use.
  if (vehicle_row == kChooseRow) {
    if (restored.num_of_entry == 0)
      vehicle_row = num_of_entry;
    else
      vehicle_row = restored.next_row++;
  }
  Json::Value &rows = root["vehicle_info"];
  if (!rows.isArray())
    rows = Json::Value(Json::arrayValue);
  // A file shorter than this run's count (damaged) gets the row at its end, never a gap of nulls.
  const Json::ArrayIndex index = std::min<Json::ArrayIndex>(num_of_entry, rows.size());
  rows[index] = row_of(ev, vip, vehicle_row, now);
  root["timestamp"] = Json::Int64(now);
  // The count stops at 255, since wrapping the uint8_t to 0 would make the next write discard the
  // earlier rows.
  if (num_of_entry < 255)
    ++num_of_entry;
  root["num_of_entry"] = num_of_entry;
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "num_of_entry arttırıldı num_of_entry = %d\n", num_of_entry);
  if (!storeRoot(std::move(root))) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "config_file_not_open output\n");
    return;
  }
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "slave_parameters_config_write_file stop\n");
}

// Builds a new document from the old rows without the vehicle's own. Taking the middle vehicle out
// of rows numbered 0, 1, 2 leaves 0 and 1: the last row keeps its data and its number drops by
// one.
void WorkingParameterFile::deleteRow(const EvcsEvNode &ev) {
  CriticalSectionGuard guard(file_write_cs_elem_ptr);
  const bool opened = ensure_working_file(path);
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "slave_parameters_config_delete_file start ev id = %llx\n",
              static_cast<unsigned long long>(ev.getEvId()));
  if (!opened) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "config_file_not_open\n");
    return;
  }
  const Json::Value old_root = takeRoot();
  const Json::Value &old_rows = old_root["vehicle_info"];
  const Json::ArrayIndex size = old_rows.isArray() ? old_rows.size() : 0;
  int32_t deleted_row = 0;
  // The number is looked up in a pass of its own, because rows that stand earlier in the file may
  // carry higher numbers and need the shift too.
  for (Json::ArrayIndex j = 0; j < size; ++j) {
    if (serial_of(old_rows[j]) == ev.getEvId()) {
      deleted_row = vehicle_row_of(old_rows[j]);
      break;
    }
  }
  Json::Value new_root(Json::objectValue);
  Json::Value rows(Json::arrayValue);
  for (Json::ArrayIndex j = 0; j < size; ++j) {
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "json array boyut = %u sıra %u file seri no = %s veya %llu\n", size, j,
                std::to_string(serial_of(old_rows[j])).c_str(), static_cast<unsigned long long>(serial_of(old_rows[j])));
    if (serial_of(old_rows[j]) == ev.getEvId()) {
      ++j;
      if (num_of_entry > 0)
        --num_of_entry;
      // A match on the last element has moved j to the array's size, where there is no row left to
      // copy.
      if (j == size) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "end_of_table");
        break;
      }
    }
    Json::Value row = old_rows[j];
    if (!row.isObject())
      continue;
    const int32_t vehicle_row = vehicle_row_of(row);
    if (vehicle_row >= deleted_row && deleted_row >= 0)
      row["vehicle_row"] = vehicle_row - 1;
    rows.append(row);
  }
  new_root["vehicle_info"] = rows;
  if (old_root.isMember("timestamp"))
    new_root["timestamp"] = old_root["timestamp"];
  new_root["num_of_entry"] = num_of_entry;
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "num_of_entry azaldi num_of_entry = %d\n", num_of_entry);
  if (!storeRoot(std::move(new_root))) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "config_file_not_open\n");
    return;
  }
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "slave_parameters_config_delete_file stop\n");
}
