/*
 * Carries the vehicles' working parameters across a restart by way of a JSON file. At start, the
 * restore reads the file, copies sufficiently recent rows into evcs_working_parameters and then
 * replaces the file with an empty object. While the program runs, the periodic update renews the
 * timestamps in the file, so that their age at the next start tells how long the station was down.
 * Both functions hold the file-write critical section from the read to the write, so no other
 * holder can change the file in between.
 */
#include "working_parameter_restore.h"

#include <json/json.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "critical_section.h"
#include "logging.h"
#include "working_parameters.h"

namespace {

// The comparison is strict: an age of 179 seconds is fresh, 180 is not.
constexpr int64_t kFreshSeconds = 180;
constexpr int kMaxRows = 32;
const char *const kCurrentNames[4] = {"instant_charge_current", "instant_available_current", "instant_min_current",
                                      "instant_max_current"};

enum class FileRead { kNotOpen, kEmpty, kDocument };

// The file's document; an unparsable file counts as empty.
FileRead read_document(const std::string &path, Json::Value &root) {
  if (!ensure_working_file(path)) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "config_file_not_open output\n");
    return FileRead::kNotOpen;
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream source(text.str());
  // A document that parses but is not an object, such as an array, is refused too, since the
  // callers look up members by name.
  if (text.str().empty() || !Json::parseFromStream(builder, source, &root, &errors) || !root.isObject()) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "config_file_is_empty\n");
    return FileRead::kEmpty;
  }
  return FileRead::kDocument;
}

// A missing member, a wrong type or a non-object gives 0, so a damaged entry yields zeros instead
// of an exception.
int64_t integer_of(const Json::Value &object, const char *name) {
  if (!object.isObject()) return 0;
  const Json::Value &value = object[name];
  return value.isInt64() ? value.asInt64() : (value.isUInt64() ? static_cast<int64_t>(value.asUInt64()) : 0);
}

void restore_row(EvcsWorkingParameterRow &row, const Json::Value &entry) {
  // Read as unsigned 64-bit rather than through integer_of, which returns a signed value and would
  // turn the upper half of the range negative.
  row.serial_no = entry["serial_no"].isUInt64() ? entry["serial_no"].asUInt64() : 0;
  row.vehicle_row = static_cast<int8_t>(integer_of(entry, "vehicle_row"));
  row.timestamp = static_cast<int32_t>(integer_of(entry, "timestamp"));
  row.vip = static_cast<uint8_t>(integer_of(entry, "vip"));
  row.phase_no = static_cast<uint8_t>(integer_of(entry, "phase_no"));
  row.ev_type = static_cast<uint8_t>(integer_of(entry, "ev_type"));
  row.connection_time = static_cast<uint16_t>(integer_of(entry, "connection_time"));
  row.charging_time = static_cast<uint16_t>(integer_of(entry, "charging_time"));
  row.phase_type = static_cast<uint8_t>(integer_of(entry, "phase_type"));
  const Json::Value &currents = entry["current_file"];
  for (Json::ArrayIndex p = 0; p < 3; ++p) {
    // A missing phase becomes a null value, whose four currents then read as 0. A file with one
    // phase entry thus fills index 0 and clears 1 and 2.
    const Json::Value phase = currents.isArray() && p < currents.size() ? currents[p] : Json::Value();
    row.instant_charge_current[p] = static_cast<uint16_t>(integer_of(phase, kCurrentNames[0]));
    row.instant_available_current[p] = static_cast<uint16_t>(integer_of(phase, kCurrentNames[1]));
    row.instant_min_current[p] = static_cast<uint16_t>(integer_of(phase, kCurrentNames[2]));
    row.instant_max_current[p] = static_cast<uint16_t>(integer_of(phase, kCurrentNames[3]));
  }
}

} // namespace

void get_previous_working_parameters_function() {
  CriticalSectionGuard guard(file_write_cs_elem_ptr);
  const int64_t now = std::time(nullptr);
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "get_previous_working_parameters_function start\n");
  const std::string &path = working_parameter_file.getPath();
  Json::Value root;
  // Leaves here without writing, so a file that is empty or cannot be parsed stays as it is.
  if (read_document(path, root) != FileRead::kDocument) return;
  const int64_t file_time = integer_of(root, "timestamp");
  // The file's own age is checked first. When it is too old no row is looked at, but the file is
  // still emptied below.
  if (now - file_time < kFreshSeconds) {
    const int64_t count = integer_of(root, "num_of_entry");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "ewp_num_of_entry: %d\n", static_cast<int>(count));
    // The row table bounds the count: 32 is accepted, 33 or a negative number is not. This path
    // returns before the file is emptied.
    if (count > kMaxRows || count < 0) {
      logStandard(LOG_COLOUR_INFO, LOG_INFO, "max num of neighbor exceeded\n");
      evcs_working_parameters_init();
      return;
    }
    start_time = static_cast<int32_t>(now);
    evcs_working_parameters.timestamp = static_cast<int32_t>(file_time);
    evcs_working_parameters.num_of_entry = static_cast<uint8_t>(count);
    // Points just behind the restored range: with 5 entries, rows 0 to 4 are covered and next_row
    // is 5.
    evcs_working_parameters.next_row = static_cast<uint8_t>(count);
    const Json::Value &rows = root["vehicle_info"];
    for (int i = 0; i < count; ++i) {
      // An entry beyond the end of the array becomes null, reads timestamp 0 and so fails the age
      // check. A skipped entry still counts in num_of_entry, and later entries keep their own
      // index.
      const Json::Value entry = rows.isArray() && static_cast<Json::ArrayIndex>(i) < rows.size() ? rows[i] : Json::Value();
      if (now - integer_of(entry, "timestamp") < kFreshSeconds) restore_row(evcs_working_parameters.rows[i], entry);
    }
  }
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "get_previous_working_parameters_function ram update\n");
  // The empty object has no timestamp, which reads as 0, so restoring again from it would find the
  // file too old and bring back nothing.
  if (!write_working_file(path, Json::Value(Json::objectValue))) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "config_file_not_open\n");
    return;
  }
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "get_previous_working_parameters_function stop\n");
}

void periodic_file_timestamp_update_function() {
  CriticalSectionGuard guard(file_write_cs_elem_ptr);
  const int64_t now = std::time(nullptr);
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "periodic_file_timestamp_update_function start\n");
  const std::string &path = working_parameter_file.getPath();
  Json::Value root;
  if (read_document(path, root) != FileRead::kDocument) return;
  const int64_t count = integer_of(root, "num_of_entry");
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "!!!!!!!!!!!!!!!!!!!!!!num of old device %d\n", static_cast<int>(count));
  // After a restore has emptied the file the count reads 0, so there is nothing to renew until
  // entries are written again.
  if (count <= 0) {
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "!!!!!!!!!!!!!config_file not old device\n");
    return;
  }
  root["timestamp"] = Json::Int64(now);
  Json::Value &rows = root["vehicle_info"];
  // Bounded by both the stored count and the real array length: a count of 5 with 3 elements
  // renews 3.
  for (int64_t i = 0; i < count && rows.isArray() && static_cast<Json::ArrayIndex>(i) < rows.size(); ++i) {
    Json::Value &entry = rows[static_cast<Json::ArrayIndex>(i)];
    if (!entry.isObject()) continue;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "periodic_file_write ev id = %llx\n",
                static_cast<unsigned long long>(entry["serial_no"].isUInt64() ? entry["serial_no"].asUInt64() : 0));
    // The restore tests each entry's age as well as the file's, so renewing only the file's
    // timestamp would still lose the vehicles.
    entry["timestamp"] = Json::Int64(now);
  }
  if (!write_working_file(path, root)) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "config_file_not_open\n");
    return;
  }
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "periodic_file_timestamp_update_function stop\n");
}
