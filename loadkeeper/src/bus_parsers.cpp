/*
 * Takes a raw frame from the bus, finds its message name and runs the parser registered for it.
 * The parsers read the payload through small typed readers, which give a default for a missing
 * member and throw PayloadError for one of the wrong kind. The dispatcher catches that error, logs
 * it and drops the frame. Parsers therefore read and check what they need before they change
 * shared records or tables, so a dropped frame leaves those as they were. Accepted values then go
 * to the process queues, the master's tables or a reply on the bus.
 */
#include "bus_parsers.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bus_messages.h"
#include "critical_section.h"
#include "dlm_records.h"
#include "logging.h"
#include "master_tables.h"
#include "station_config.h"

namespace {
// The name's opening quote must lie within this many bytes from the start of the frame.
const size_t kNameScanBytes = 1000;
const size_t kMaxNameLength = 99;

// A payload member of the wrong kind; the whole frame is dropped.
struct PayloadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Gives a shared null value when the key is absent or the parent is no object, so lookups can be
// chained without tests. A JSON null in the message reads the same as an absent member. The result
// refers into the message and must not outlive it.
const Json::Value &member(const Json::Value &object, const char *key) {
  static const Json::Value missing;
  return object.isObject() && object.isMember(key) ? object[key] : missing;
}

// An absent member reads as empty text, so callers that need a value must check for that. The
// limit counts bytes, not characters, and a longer text is refused rather than cut.
std::string text(const Json::Value &object, const char *key, size_t max_length = 64) {
  const Json::Value &value = member(object, key);
  if (value.isNull())
    return "";
  if (!value.isString())
    throw PayloadError(std::string("\"") + key + "\" is not a text");
  if (value.asString().size() > max_length)
    throw PayloadError(std::string("\"") + key + "\" is too long");
  return value.asString();
}

int64_t integer(const Json::Value &object, const char *key) {
  const Json::Value &value = member(object, key);
  if (value.isNull())
    return 0;
  if (!value.isIntegral() || (!value.isInt64() && !value.isUInt64()))
    throw PayloadError(std::string("\"") + key + "\" is not an integer");
  return value.isInt64() ? value.asInt64() : INT64_MAX;
}

uint32_t unsigned_integer(const Json::Value &object, const char *key) {
  const int64_t value = integer(object, key);
  if (value < 0 || value > UINT32_MAX)
    throw PayloadError(std::string("\"") + key + "\" is out of range");
  return static_cast<uint32_t>(value);
}

// Null passes through, so fields read from an absent object take their defaults; any other kind
// throws.
const Json::Value &object_member(const Json::Value &object, const char *key) {
  const Json::Value &value = member(object, key);
  if (!value.isNull() && !value.isObject())
    throw PayloadError(std::string("\"") + key + "\" is not an object");
  return value;
}

const Json::Value &array_member(const Json::Value &object, const char *key) {
  const Json::Value &value = member(object, key);
  if (!value.isNull() && !value.isArray())
    throw PayloadError(std::string("\"") + key + "\" is not an array");
  return value;
}

// Element i of an array member; a missing element reads as empty.
const Json::Value &element(const Json::Value &array, Json::ArrayIndex i) {
  // Reading from this empty object gives 0 or empty text, so a short array fills the remaining
  // entries with defaults.
  static const Json::Value missing(Json::objectValue);
  if (!array.isArray() || i >= array.size())
    return missing;
  if (!array[i].isObject())
    throw PayloadError("array element is not an object");
  return array[i];
}

// Also refuses a null payload, which the readers alone would accept as a set of defaults.
void require_object(const Json::Value &payload) {
  if (!payload.isObject())
    throw PayloadError("payload is not an object");
}

// Accepts digits only, without sign or spaces. The largest 64-bit value, 18446744073709551615, has
// 20 digits, but so does 99999999999999999999, which is why errno is checked for overflow as well.
// Zero is refused because it marks an unused table row.
bool parse_serial(const std::string &digits, uint64_t &serial) {
  if (digits.empty() || digits.size() > 20 || digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  errno = 0;
  serial = std::strtoull(digits.c_str(), nullptr, 10);
  return errno == 0 && serial != 0;
}

// Every text other than "L1" and "L2" gives 2, including "L3" and the empty text of an absent
// member.
uint8_t line_of(const std::string &line) { return line == "L1" ? 0 : line == "L2" ? 1 : 2; }

// The spelling must match exactly, including case. Any other text gives 4, one past the known
// modes, which cp_mode_text turns into an empty text.
uint8_t cp_mode_of(const std::string &mode) {
  static const std::map<std::string, uint8_t> modes = {
      {"locallist", 0}, {"acceptAll", 1}, {"autoStart", 2}, {"ocppList", 3}};
  const auto found = modes.find(mode);
  return found != modes.end() ? found->second : 4;
}

using Parser = void (*)(const Json::Value &);
// A new message needs an entry here under its exact name; names not listed are ignored by the
// dispatcher.
const std::map<std::string, Parser> kParsers = {
    {"dlmSettingsResponse", dlb_setting_response_json_parser_function},
    {"dlmSlaveConfigParametersResponse", dlb_slave_config_response_json_parser_function},
    {"dlmSlaveCpInformation", dlb_slave_cp_information_json_parser_function},
    {"dlmInstantCurrent", dlb_instant_current_json_parser_function},
    {"dlmSlaveGroupConfigParameters", dlb_slave_group_config_response_json_parser_function},
    {"dlmDynamicSupplyCurrent", dlb_dynamic_supply_current_response_json_parser_function},
    {"dlmUpdateSlaveGroupRequest", dlb_update_slave_group_json_parser_function},
};
} // namespace

// Takes the first quoted text of the frame without parsing any JSON, so a broken frame can still
// be logged by name. The frame {"dlmInstantCurrent":{}} gives dlmInstantCurrent. Escapes are not
// decoded, and a frame with no quote in the scanned part gives false and leaves name untouched.
bool dlm_message_name(const std::string &frame, std::string &name) {
  const size_t scanned = std::min(frame.size(), kNameScanBytes);
  const size_t open = frame.find('"');
  if (open == std::string::npos || open >= scanned)
    return false;
  const size_t close = frame.find('"', open + 1);
  // Without a closing quote the name runs to the end of the frame, subject to the same cut at 99
  // characters.
  const size_t end = close == std::string::npos ? frame.size() : close;
  name = frame.substr(open + 1, std::min(end - open - 1, kMaxNameLength));
  return true;
}

void handle_bus_frame(const std::string &frame) {
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "Received Word %s \n", frame.c_str());
  std::string name;
  if (!dlm_message_name(frame, name)) {
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "bus frame without a message name dropped\n");
    return;
  }
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value message;
  std::string errors;
  // The top level must be an object, since the payload is looked up in it by the message name.
  if (!reader->parse(frame.data(), frame.data() + frame.size(), &message, &errors) || !message.isObject()) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "bus frame %s is no JSON object, dropped: %s\n", name.c_str(),
                errors.c_str());
    return;
  }
  dlm_config_manager_function(message, name);
}

void dlm_config_manager_function(const Json::Value &message, const std::string &name) {
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "Received %s \n", name.c_str());
  const auto parser = kParsers.find(name);
  if (parser == kParsers.end())
    return;
  try {
    // The parser receives the member's value, not the whole message. An absent member arrives as
    // null, and each parser decides whether to refuse that.
    parser->second(member(message, name.c_str()));
  } catch (const PayloadError &error) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s dropped: %s\n", name.c_str(), error.what());
  }
}

void dlb_setting_response_json_parser_function(const Json::Value &payload) {
  require_object(payload);
  const std::string load_management = text(payload, "loadManagement");
  const std::string role = text(payload, "cpRole");
  const uint32_t limit = unsigned_integer(payload, "totalCurrentLimitPerPhase");
  const std::string supply = text(payload, "supplyType");
  const std::string mode = text(payload, "loadManagementMode");
  const uint32_t fifo_percentage = unsigned_integer(payload, "fifoPercentage");
  // FIFO gives 0, EquallyShared 1, and every other text 2, including an absent one. The percentage
  // matters for 2 alone, so it is checked and stored just in that case.
  const uint32_t mode_number = mode == "FIFO" ? 0 : mode == "EquallyShared" ? 1 : 2;
  if (mode_number == 2 && fifo_percentage > 100)
    throw PayloadError("\"fifoPercentage\" is above 100");

  DlmConfigInfo &record = dlm_dlmConfigInfo;
  record.setLoadManagment(load_management == "Enabled" ? 0 : 1);
  {
    // The role and device_status change inside one critical section, so code that takes the same
    // section sees the two agree.
    CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
    const uint32_t cp_role = role == "Master" ? 0 : 1;
    record.setCpRole(cp_role);
    device_status = static_cast<uint8_t>(cp_role);
  }
  // The limit is taken for a master only; on a slave the record keeps the value it had.
  if (record.getCpRole() == 0)
    record.setTotalCurrentLimitPerPhase(limit);
  record.setSupplyType(supply == "Static" ? 0 : supply == "MID" ? 1 : 2);
  record.setLoadManagementMode(mode_number);
  if (mode_number == 2)
    record.setFifoPercentage(fifo_percentage);
  // The record is posted only when the comparison returns 1, so not every settings frame reaches
  // the queue.
  if (dlm_config_setting_master_compare(record) == 1)
    dlm_config_setting_function(&record);
}

void dlb_slave_config_response_json_parser_function(const Json::Value &payload) {
  require_object(payload);
  // The 20 bytes fit the longest 64-bit serial. An empty serial passes the digit test below,
  // because there is no character in it to refuse.
  const std::string serial = text(payload, "serialNumber", 20);
  if (serial.find_first_not_of("0123456789") != std::string::npos)
    throw PayloadError("\"serialNumber\" is not a decimal number");
  const uint32_t phases = unsigned_integer(payload, "numberOfPhases");
  const Json::Value &currents = object_member(payload, "SupportedCurrentMinMaxStepInfo");
  const uint32_t one_phase_min = unsigned_integer(currents, "1pmin");
  const uint32_t three_phase_min = unsigned_integer(currents, "3pmin");
  const uint32_t max = unsigned_integer(currents, "max");
  const uint32_t step = unsigned_integer(currents, "step");
  const std::string cp_mode = text(payload, "cpMode", 31);

  // From here on nothing can throw PayloadError, so the record is updated as a whole. It is posted
  // each time, without a comparison with the earlier values.
  DlmSlaveConfigInfo &record = dlm_dlmSlaveConfigInfo;
  record.setSerialNumber(serial);
  record.setNumberOfPhases(phases);
  record.set1pmin(one_phase_min);
  record.set3pmin(three_phase_min);
  record.setMax(max);
  record.setStep(step);
  record.setCpMode(cp_mode);
  dlm_slave_config_setting_function(&record);
}

void dlb_slave_cp_information_json_parser_function(const Json::Value &payload) {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "dlb_slave_cp_information_json_parser_function\n");
  require_object(payload);
  static const std::map<std::string, int8_t> statuses = {
      {"ChargePointStatus.Available", 0},     {"ChargePointStatus.Preparing", 1},
      {"ChargePointStatus.Charging", 2},      {"ChargePointStatus.SuspendedEV", 3},
      {"ChargePointStatus.SuspendedEVSE", 4}, {"ChargePointStatus.Finishing", 5},
      {"ChargePointStatus.Reserved", 7},      {"ChargePointStatus.Unavailable", 8}};
  const auto found = statuses.find(text(payload, "chargePointStatus"));
  // An absent or unknown status becomes 6, the code missing from the table above.
  const int8_t status = found != statuses.end() ? found->second : 6;
  dlm_dlmSlaveCpInfo.setChargePointStatus(status);
  // Codes 6 to 8 are kept in the record but not posted. Reserved, for instance, is stored as 7 and
  // goes no further.
  if (status <= 5)
    dlm_slave_charge_point_status_update_function(&dlm_dlmSlaveCpInfo);
}

void dlb_instant_current_json_parser_function(const Json::Value &payload) {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "dlb_instant_current_json_parser_function\n");
  require_object(payload);
  const std::string timestamp = text(payload, "timestamp", 31);
  const Json::Value &values = array_member(payload, "currentValues");
  // Collected here first, so that a bad third entry cannot leave the record half updated. An array
  // with one entry of 16 gives 16, 0 and 0.
  uint32_t currents[3];
  std::string phases[3];
  for (Json::ArrayIndex p = 0; p < 3; ++p) {
    currents[p] = unsigned_integer(element(values, p), "current");
    phases[p] = text(element(values, p), "phase", 7);
  }
  DlmCurrentValueConfigInfo &record = dlm_dlmCurrentValueInfo;
  record.setCurrentTimestamp(timestamp);
  for (int p = 0; p < 3; ++p) {
    record.setCurrentValue(p, currents[p]);
    record.setCurrentPhase(p, phases[p]);
  }
  dlm_instant_current_function(&record);
}

// Works in two passes: the first reads every station into a local list, the second writes the list
// to the table under the lock. A malformed station therefore drops the whole frame before any row
// changes, whereas an unknown serial skips just that station.
void dlb_slave_group_config_response_json_parser_function(const Json::Value &payload) {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "dlb_slave_group_config_response_json_parser_function\n");
  if (!payload.isArray())
    throw PayloadError("payload is not an array");
  struct GroupSetting {
    std::string serial;
    uint8_t offline_charging_current;
    uint8_t vip;
    uint8_t sequence[3];
    uint8_t cp_mode;
  };
  std::vector<GroupSetting> settings;
  for (Json::ArrayIndex i = 0; i < payload.size(); ++i) {
    const Json::Value &station = element(payload, i);
    const Json::Value &sequence = object_member(station, "phaseConnectionSequence");
    GroupSetting setting;
    setting.serial = text(station, "serialNumber");
    // Keeps the low eight bits to fit the table's byte, so 300 is stored as 44.
    setting.offline_charging_current = static_cast<uint8_t>(integer(station, "offlineChargingCurrent") & 0xFF);
    setting.vip = integer(station, "vip") != 0 ? 1 : 0;
    setting.sequence[0] = line_of(text(sequence, "P1"));
    setting.sequence[1] = line_of(text(sequence, "P2"));
    setting.sequence[2] = line_of(text(sequence, "P3"));
    setting.cp_mode = cp_mode_of(text(station, "cpMode"));
    settings.push_back(setting);
  }
  std::lock_guard<std::mutex> guard(master_table_lock);
  for (const GroupSetting &setting : settings) {
    uint64_t serial = 0;
    // The lock must already be held here, as the row index is used right after the search and has
    // to stay valid.
    const int row = parse_serial(setting.serial, serial) ? find_slave_config_row(serial) : -1;
    if (row < 0) {
      logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "group setting for unknown station \"%s\" skipped\n",
                  setting.serial.c_str());
      continue;
    }
    SlaveConfigParametersRow &entry = slave_config_parameters_response_file[row];
    entry.offline_charging_current = setting.offline_charging_current;
    entry.vip = setting.vip;
    std::copy(setting.sequence, setting.sequence + 3, entry.phase_connection_sequence);
    entry.cp_mode = setting.cp_mode;
  }
  // Set after the rows and still under the lock, so code that reads it under the lock finds the
  // new settings in place. It is set even when no station matched.
  slave_group_config_update_needed = 1;
}

void dlb_dynamic_supply_current_response_json_parser_function(const Json::Value &payload) {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "dlb_dynamic_supply_current_response_json_parser_function\n");
  require_object(payload);
  const std::string timestamp = text(payload, "timestamp");
  const Json::Value &values = array_member(payload, "currentValues");
  // The changes go into a copy, because the readers in the loop can still throw; the shared record
  // is replaced once all three lines are read.
  DlmSupplyCurrentValueConfigInfo record = dlm_dlmSupplyCurrentValueInfo;
  record.setSupplyCurrentTimestamp(timestamp);
  for (Json::ArrayIndex line = 0; line < 3; ++line) {
    // Read as a signed number, unlike the other currents, so a value such as -5 is accepted and
    // stays -5.
    record.setSupplyCurrentValue(static_cast<int>(line), static_cast<int32_t>(integer(element(values, line), "current")));
    record.setSupplyCurrentLine(static_cast<int>(line), text(element(values, line), "line"));
  }
  dlm_dlmSupplyCurrentValueInfo = record;
  if (dlm_config_setting_supply_current_value_compare(record) == 1)
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "dlb_current_value_response_json_parser_function different\n");
}

// The payload is not looked at, so the request works with whatever value comes under its name.
void dlb_update_slave_group_json_parser_function(const Json::Value &) {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "dlb_update_slave_group_json_parser_function\n");
  {
    const std::vector<uint64_t> neighbors = neighbor_serial_numbers();
    std::lock_guard<std::mutex> guard(master_table_lock);
    purge_master_tables(neighbors);
  }
  // Sent after the block above has released master_table_lock. The frame's builder takes that same
  // non-recursive mutex, so calling this inside the block would deadlock. The order also means the
  // report shows the tables after the purge.
  zeromqSenderFunction(kMasterGroupCpInformation);
}
