/*
 * Turns the station's state into JSON frames for the bus and passes parsed records on to the
 * process queues. For the bus, zeromqSenderFunction picks a builder by kind, and the builder reads
 * the shared tables or records and returns the text that goes to bus_link. For the queues, the
 * posters send a record's bytes with a message id through post. Builders that walk the master's
 * tables take master_table_lock themselves, so a caller must not already hold it.
 */
#include "bus_messages.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <ctime>
#include <json/json.h>

#include "bus_link.h"
#include "logging.h"
#include "master_tables.h"
#include "proc_queue.h"
#include "station_config.h"

namespace {
const int kLbServerQueueKey = 2238;
const int kLbClientQueueKey = 2239;

// Wraps the payload in an object with the message name as its one member. The empty indentation
// keeps it on one line, so a settings request becomes {"dlmSettingsRequest":""} and a newline.
std::string build_frame(const char *name, const Json::Value &payload) {
  Json::Value root(Json::objectValue);
  root[name] = payload;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, root) + "\n";
}

// Codes from 4 up give an empty text. That includes the 4 which cp_mode_of in the parsers stores
// for a mode it does not know.
const char *cp_mode_text(uint8_t cp_mode) {
  static const char *const texts[] = {"localList", "acceptAll", "autoStart", "ocppList"};
  return cp_mode < 4 ? texts[cp_mode] : "";
}

// The array order is the status code, so 2 reads as Charging; 6 and above all read as Faulted.
const char *charge_point_status_text(uint8_t status) {
  static const char *const texts[] = {"ChargePointStatus.Available", "ChargePointStatus.Preparing",
                                      "ChargePointStatus.Charging",  "ChargePointStatus.SuspendedEv",
                                      "ChargePointStatus.SuspendedEvse", "ChargePointStatus.Finishing"};
  return status < 6 ? texts[status] : "ChargePointStatus.Faulted";
}

std::string timestamp_now() {
  char buffer[20];
  time_calculate_function(buffer);
  return buffer;
}

// A failed post is logged and the message dropped; callers are not told, so none of them can
// retry.
void post(int key, uint8_t id, const void *payload, size_t length, bool dont_wait = false) {
  if (!proc_queue_poster->post(key, id, payload, length, dont_wait))
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "message %d to queue %d lost\n", id, key);
}

// The station's effective minimum until its own parameters are taken, then the
// master's allowance as it stands: 0 A is a pause that lets the others fit.
uint32_t own_available_current() {
  if (slave_config_status == 0) {
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "first instant current\n");
    return slave_config_file.getEffectiveMin();
  }
  return slave_ev_available_current;
}
} // namespace

std::string build_settings_request() { return build_frame("dlmSettingsRequest", ""); }

std::string build_slave_parameters_request() { return "{\"dlmSlaveParametersRequest\":\"\"}"; }

std::string build_available_current(uint32_t amperes, const std::string &timestamp) {
  Json::Value payload(Json::objectValue);
  // The bus value is a thousand times the argument: 16 is sent as 16000. The product is 32-bit
  // unsigned and would wrap above 4294967.
  payload["current"] = amperes * 1000;
  payload["timestamp"] = timestamp;
  return build_frame("dlmAvailableCurrent", payload);
}

std::string build_slave_group_cp_information() {
  Json::Value stations(Json::arrayValue);
  // Held until the frame is built, so all rows come from one state of the table.
  std::lock_guard<std::mutex> guard(master_table_lock);
  for (const SlaveConfigParametersRow &row : slave_config_parameters_response_file) {
    // Serial number 0 marks a row that is not in use.
    if (row.serial_number == 0)
      continue;
    char address[INET_ADDRSTRLEN] = "";
    // inet_ntop expects the address in network byte order, so the row must hold it that way.
    inet_ntop(AF_INET, &row.ip_addr, address, sizeof(address));
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "!!!!!slave_response_ip_addr!!!!! %s\n", address);
    Json::Value station(Json::objectValue);
    // Text keeps all 64 bits of the serial exact; a JSON reader that stores numbers as doubles is
    // exact only up to 2^53.
    station["serialNumber"] = std::to_string(row.serial_number);
    station["ipAddress"] = address;
    // The length is bounded by the array, so an address that fills it without a terminator is
    // still read within its bounds.
    station["macAddress"] = std::string(row.mac_addr, strnlen(row.mac_addr, sizeof(row.mac_addr)));
    station["numberOfPhases"] = row.number_of_phases;
    Json::Value currents(Json::objectValue);
    currents["1pmin"] = row.one_phase_min;
    currents["3pmin"] = row.three_phase_min;
    currents["max"] = row.max;
    currents["step"] = row.step;
    station["SupportedCurrentMinMaxStepInfo"] = currents;
    station["offlineChargingCurrent"] = row.offline_charging_current;
    station["cpMode"] = cp_mode_text(row.cp_mode);
    station["vip"] = row.vip != 0;
    stations.append(station);
  }
  return build_frame("dlmSlaveGroupCpInformation", stations);
}

std::string build_master_group_cp_information(const std::string &timestamp) {
  // Fetched before master_table_lock is taken, so the neighbour lookup does not run under the
  // table lock.
  const std::vector<uint64_t> neighbors = neighbor_serial_numbers();
  Json::Value stations(Json::arrayValue);
  std::lock_guard<std::mutex> guard(master_table_lock);
  for (const MasterCpInformationRow &row : master_cp_information_file) {
    if (row.serial_number == 0)
      continue;
    Json::Value station(Json::objectValue);
    station["serialNumber"] = std::to_string(row.serial_number);
    station["chargePointStatus"] = charge_point_status_text(row.status);
    Json::Value currents(Json::arrayValue);
    for (int p = 0; p < 3; ++p) {
      Json::Value phase(Json::objectValue);
      phase["phase"] = "P" + std::to_string(p + 1);
      phase["current"] = row.allowance[p];
      currents.append(phase);
    }
    Json::Value instant(Json::objectValue);
    instant["timestamp"] = timestamp;
    instant["currentValues"] = currents;
    station["instantCurrent"] = instant;
    // A station counts as connected if its serial appears anywhere in the neighbour list; with an
    // empty list every station is reported as Disconnected.
    bool connected = false;
    for (const uint64_t neighbor : neighbors) {
      logStandard(LOG_COLOUR_INFO, LOG_INFO, "slave serial number = %llu, master cp slave serial number %llu\n",
                  static_cast<unsigned long long>(neighbor), static_cast<unsigned long long>(row.serial_number));
      connected = connected || neighbor == row.serial_number;
    }
    station["connectionStatus"] = connected ? "Connected" : "Disconnected";
    stations.append(station);
  }
  return build_frame("dlmMasterGroupCpInformation", stations);
}

// The names are indexed by alarm id, so their order must follow the alarm enumeration, with
// dlbmStop last. The check on larger ids comes first because it guards that index. A dlbmStop with
// detail 0 from station 123 gives "dlbmStop<123><swErr>"; other alarms stop after the serial
// number.
std::string alarm_content(const DlmAlarmInfo &alarm) {
  static const char *const names[] = {"tcpErr<", "udpErr<", "ipAddrErr<", "jsonMsgErr<", "dlbmStart<", "dlbmStop<"};
  if (alarm.alarm_id > dlbmStop)
    return "";
  std::string content = names[alarm.alarm_id] + std::to_string(alarm.serial_number) + ">";
  if (alarm.alarm_id == dlbmStop)
    content += alarm.detail == 0 ? "<swErr>" : "<manuelStop>";
  return content;
}

// An alarm with an unknown id is still sent, with its id and timestamp but without the
// alarmContent member.
std::string build_alarm_event(const DlmAlarmInfo &alarm) {
  Json::Value payload(Json::objectValue);
  const std::string content = alarm_content(alarm);
  if (content.empty())
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "alarm type error\n");
  else
    payload["alarmContent"] = content;
  payload["alarmId"] = alarm.alarm_id;
  payload["timestamp"] = std::string(alarm.timestamp, strnlen(alarm.timestamp, sizeof(alarm.timestamp)));
  return build_frame("dlmAlarmEvent", payload);
}

void time_calculate_function(char *buffer) {
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  // The text takes 19 characters and a terminator, exactly the 20 bytes allowed. When strftime
  // returns 0 the buffer's contents are unspecified, so it is made an empty string.
  if (strftime(buffer, 20, "%Y-%m-%d %H:%M:%S", &local) == 0)
    buffer[0] = '\0';
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "Number of sec since January 1,1970: %ld\n", static_cast<long>(now));
}

// Each frame is built from the shared state at the moment of the call, so callers must update that
// state first. An unknown kind returns before the send, and with no bus_link the finished frame is
// dropped.
void zeromqSenderFunction(int kind) {
  std::string frame;
  switch (kind) {
  case kAvailableCurrent:
    frame = build_available_current(own_available_current(), timestamp_now());
    break;
  case kAvailableCurrentMasterLost:
    // With the master gone its last allowance no longer counts, so the station's own effective
    // minimum is sent whatever slave_config_status says.
    frame = build_available_current(slave_config_file.getEffectiveMin(), timestamp_now());
    break;
  case kMasterGroupCpInformation:
    frame = build_master_group_cp_information(timestamp_now());
    break;
  case kSettingsRequest:
    frame = build_settings_request();
    break;
  case kSlaveParametersRequest:
    frame = build_slave_parameters_request();
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Req %s \n", frame.c_str());
    break;
  case kSlaveGroupCpInformation:
    frame = build_slave_group_cp_information();
    break;
  case kAlarmEvent:
    frame = build_alarm_event(dlm_alarm_info_file);
    break;
  default:
    return;
  }
  if (bus_link != nullptr)
    bus_link->send(frame);
  if (kind == kAvailableCurrentMasterLost)
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "SLAVE DISCONNECT INSTANT CURENT SEND\n");
}

// The queue carries the bytes of the struct that to_post returns, not the record itself. Message
// ids belong to their queue: 1 means a master-side configuration here and a slave configuration on
// the client queue.
void dlm_config_setting_function(const DlmConfigInfo *record) {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "dlm_config_setting_function start?\n");
  const DlmConfigInfoPost copy = to_post(*record);
  post(kLbServerQueueKey, 1, &copy, sizeof(copy));
}

void dlm_slave_config_setting_function(const DlmSlaveConfigInfo *record) {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "dlm_config_setting_function start?\n");
  const DlmSlaveConfigInfoPost copy = to_post(*record);
  post(kLbClientQueueKey, 1, &copy, sizeof(copy));
}

void dlm_instant_current_function(const DlmCurrentValueConfigInfo *record) {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "dlm_instant_current_function start?\n");
  const DlmCurrentValueConfigInfoPost copy = to_post(*record);
  post(kLbClientQueueKey, 2, &copy, sizeof(copy));
}

void dlm_slave_charge_point_status_update_function(const DlmSlaveCpInfo *record) {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "dlm_slave_charge_point_status_update_function start?\n");
  // The payload is this single signed byte. The status parser calls this for codes 0 to 5 only.
  const int8_t status = record->getChargePointStatus();
  post(kLbClientQueueKey, 3, &status, sizeof(status));
}

// Unlike the other posters this one queues the record's own bytes, so the whole struct should be
// initialised, as make_alarm does.
void dlm_slave_alarm_send_function(const DlmAlarmInfo *record, bool dont_wait) {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "dlm_slave_alarm_send_function start?\n");
  post(kLbClientQueueKey, 4, record, sizeof(*record), dont_wait);
}

DlmAlarmInfo make_alarm(uint32_t role, uint32_t alarmId, uint32_t detail, const char *timestamp) {
  DlmAlarmInfo alarm;
  // Zeroing the whole struct also clears the unused tail of the timestamp, so no stray memory goes
  // into the queue with it.
  std::memset(&alarm, 0, sizeof(alarm));
  alarm.role = role;
  alarm.alarm_id = alarmId;
  alarm.detail = detail;
  alarm.serial_number = slave_config_file.getSerialNumber();
  // Copying at most one byte less than the array leaves the zero from memset as the terminator,
  // even for a timestamp that is too long.
  std::strncpy(alarm.timestamp, timestamp, sizeof(alarm.timestamp) - 1);
  return alarm;
}

void dlm_slave_alarm_info(uint32_t role, uint32_t alarmId, uint32_t detail, bool dont_wait) {
  // The temporary timestamp string lives until the end of this statement, long enough because
  // make_alarm copies the text.
  const DlmAlarmInfo alarm = make_alarm(role, alarmId, detail, timestamp_now().c_str());
  dlm_slave_alarm_send_function(&alarm, dont_wait);
}
