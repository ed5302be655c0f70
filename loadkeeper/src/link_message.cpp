/*
 * Turns the link's records into flat byte messages and back, with each field written at a fixed
 * offset, so that neither the padding of a struct nor the byte order of the machine reaches the
 * wire. A builder starts from a zeroed message with its header filled in and then writes the body.
 * A reader first passes the bytes through check_link_message and then reads at fixed offsets
 * without further bounds checks. The offsets in a builder and in its reader must change together:
 * a field moved on one side only would still pass, because just the lengths, the task code and the
 * entry count are checked.
 */
#include "link_message.h"

#include <cctype>
#include <cstring>

namespace {

// Writes the low byte first by shifting, so the result is the same on every host and the target
// need not be aligned. A length of 94 becomes the bytes 5E 00.
void put_u16(uint8_t *at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void put_u32(uint8_t *at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void put_u64(uint8_t *at, uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Both bytes are widened to int before the shift, so the high byte is not lost: 5E 00 gives 94
// again.
uint16_t get_u16(const uint8_t *at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

uint32_t get_u32(const uint8_t *at) {
  uint32_t value = 0;
  // Runs from the highest byte down, each step pushing the bytes already read up by eight bits, so
  // at[0] ends as the lowest byte.
  for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

uint64_t get_u64(const uint8_t *at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

// The zero fill matters: header bytes 2 to 7 and 25 to 31 are not written here, and the builders
// leave the gaps in their bodies as they find them. The length must be at least a whole header,
// and it must fit the 16-bit length field.
std::vector<uint8_t> start_message(size_t length, uint8_t task_code, uint64_t destination_id, uint64_t source_id) {
  std::vector<uint8_t> message(length, 0);
  put_u16(&message[0], static_cast<uint16_t>(length));
  put_u64(&message[8], destination_id);
  put_u64(&message[16], source_id);
  message[24] = task_code;
  return message;
}

// Fills one 48-byte entry. Bytes 9, 17 and 42 to 47 are not written and keep the zeros of
// start_message.
void put_ev_entry(uint8_t *at, const EvcsEvEntry &entry) {
  put_u64(at, entry.ev_id);
  at[8] = entry.ev_type;
  put_u16(at + 10, entry.queue_position);
  put_u16(at + 12, entry.charging_time);
  at[14] = entry.phase_type;
  at[15] = entry.phase_no;
  at[16] = entry.vip;
  // The four currents of one phase lie together in 8 bytes: phase index 0 takes bytes 18 to 25,
  // index 1 takes 26 to 33 and index 2 takes 34 to 41.
  for (int p = 0; p < 3; ++p) {
    put_u16(at + 18 + 8 * p, entry.charge_current[p]);
    put_u16(at + 20 + 8 * p, entry.available_current[p]);
    put_u16(at + 22 + 8 * p, entry.min_current[p]);
    put_u16(at + 24 + 8 * p, entry.max_current[p]);
  }
}

// The mirror of put_ev_entry, offset for offset. The caller must have checked that 48 bytes are
// there.
EvcsEvEntry get_ev_entry(const uint8_t *at) {
  EvcsEvEntry entry;
  entry.ev_id = get_u64(at);
  entry.ev_type = at[8];
  entry.queue_position = get_u16(at + 10);
  entry.charging_time = get_u16(at + 12);
  entry.phase_type = at[14];
  entry.phase_no = at[15];
  entry.vip = at[16];
  for (int p = 0; p < 3; ++p) {
    entry.charge_current[p] = get_u16(at + 18 + 8 * p);
    entry.available_current[p] = get_u16(at + 20 + 8 * p);
    entry.min_current[p] = get_u16(at + 22 + 8 * p);
    entry.max_current[p] = get_u16(at + 24 + 8 * p);
  }
  return entry;
}

// True when the text matches the pattern: 'h' a hexadecimal digit, 'd' a
// decimal digit, any other character itself.
bool text_matches(const char *text, const char *pattern) {
  // A text shorter than the pattern fails at its own terminator, which is neither a digit nor a
  // separator, so the loop does not read past it.
  for (; *pattern != '\0'; ++text, ++pattern) {
    // The character tests are defined only for values of unsigned char, and a byte above 127 from
    // the wire could be negative as a plain char.
    const unsigned char c = static_cast<unsigned char>(*text);
    if (*pattern == 'h') {
      if (!std::isxdigit(c)) return false;
    } else if (*pattern == 'd') {
      if (!std::isdigit(c)) return false;
    } else if (c != static_cast<unsigned char>(*pattern)) {
      return false;
    }
  }
  // The pattern is used up here, so a text that still goes on is too long and is refused.
  return *text == '\0';
}

template <size_t N>
void copy_checked_text(char (&target)[N], const uint8_t *source, size_t source_size, const char *pattern) {
  // Leaves room for the terminator: a MAC target of 18 characters takes at most 17 from the
  // source, even when 18 are offered.
  const size_t count = source_size < N - 1 ? source_size : N - 1;
  std::memcpy(target, source, count);
  target[count] = '\0';
  // Only the shape is tested, not the values, so a time stamp with month 99 passes. A mismatch
  // clears the whole array, leaving no rest of the refused text behind the terminator.
  if (!text_matches(target, pattern)) std::memset(target, 0, N);
}

} // namespace

void copy_mac_text(char (&target)[EVCS_LINK_MAC_TEXT_SIZE], const uint8_t *source, size_t source_size) {
  copy_checked_text(target, source, source_size, "hh:hh:hh:hh:hh:hh");
}

void copy_timestamp_text(char (&target)[20], const uint8_t *source, size_t source_size) {
  copy_checked_text(target, source, source_size, "dddd-dd-dd dd:dd:dd");
}

std::vector<uint8_t> build_link_header_message(uint8_t task_code, uint64_t destination_id, uint64_t source_id) {
  return start_message(EVCS_LINK_HEADER_SIZE, task_code, destination_id, source_id);
}

std::vector<uint8_t> build_link_update_message(uint64_t destination_id, uint64_t source_id,
                                               const evcs_station_update_s &update) {
  const size_t count = update.ev_entries.size();
  // Without a vehicle the message has 46 bytes, with one it has 94. The count is not limited here,
  // but the readers refuse a message with more than EVCS_LINK_MAX_EV_ENTRIES entries.
  std::vector<uint8_t> message =
      start_message(EVCS_LINK_UPDATE_BASE_SIZE + EVCS_LINK_EV_ENTRY_SIZE * count,
                    EVCS_MASTER_SLAVE_UPDATE_MESSAGE_TASK_CODE, destination_id, source_id);
  put_u16(&message[32], static_cast<uint16_t>(count));
  for (int p = 0; p < 3; ++p) put_u16(&message[34 + 2 * p], update.max_current[p]);
  put_u16(&message[40], update.min_current);
  message[42] = update.three_phase;
  message[43] = update.phase_no;
  message[44] = update.vip;
  for (size_t i = 0; i < count; ++i)
    put_ev_entry(&message[EVCS_LINK_UPDATE_BASE_SIZE + EVCS_LINK_EV_ENTRY_SIZE * i], update.ev_entries[i]);
  return message;
}

std::vector<uint8_t> build_link_station_parameters_message(uint64_t destination_id, uint64_t source_id,
                                                           const slave_config_parameter_response_s &record) {
  std::vector<uint8_t> message = start_message(EVCS_LINK_STATION_PARAMETERS_SIZE,
                                               EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE,
                                               destination_id, source_id);
  // Offsets from here on count from the start of the body. body[8] and the last three bytes, 45 to
  // 47, stay zero.
  uint8_t *body = &message[32];
  put_u64(body, record.serial_number);
  body[9] = record.number_of_phases;
  put_u16(body + 10, record.one_phase_min);
  put_u16(body + 12, record.three_phase_min);
  put_u16(body + 14, record.max_current);
  put_u16(body + 16, record.current_step);
  body[18] = record.cp_mode;
  body[19] = record.offline_charging_current;
  std::memcpy(body + 20, record.phase_connection_sequence, 3);
  body[23] = record.vip;
  std::memcpy(body + 24, &record.scpr_ip_addr, 4); // already in network byte order
  // Always terminated on the wire, whatever the record holds.
  std::memcpy(body + 28, record.mac_addr, EVCS_LINK_MAC_TEXT_SIZE - 1);
  return message;
}

std::vector<uint8_t> build_link_cp_information_message(uint64_t destination_id, uint64_t source_id,
                                                       const master_cp_information_s &record) {
  std::vector<uint8_t> message = start_message(EVCS_LINK_CP_INFORMATION_SIZE,
                                               EVCS_MASTER_GROUP_CP_INFORMATION_TASK_CODE, destination_id,
                                               source_id);
  // The record fills 12 of the 16 body bytes, with the allowance as one byte per phase, so a phase
  // cannot carry more than 255.
  put_u64(&message[32], record.serial_number);
  message[40] = record.charge_point_status;
  std::memcpy(&message[41], record.allowance, 3);
  return message;
}

std::vector<uint8_t> build_link_alarm_message(uint64_t destination_id, uint64_t source_id,
                                              const DlmAlarmInfo &alarm) {
  std::vector<uint8_t> message = start_message(EVCS_LINK_ALARM_SIZE, EVCS_MASTER_ALARM_INFORMATION_TASK_CODE,
                                               destination_id, source_id);
  // Bytes 12 to 15 of the body stay zero, which puts the 64-bit serial number at offset 16.
  uint8_t *body = &message[32];
  put_u32(body, alarm.role);
  put_u32(body + 4, alarm.alarm_id);
  put_u32(body + 8, alarm.detail);
  put_u64(body + 16, alarm.serial_number);
  // The array's last byte is not copied, so the zero already in the message ends the text on the
  // wire.
  std::memcpy(body + 24, alarm.timestamp, sizeof(alarm.timestamp) - 1);
  return message;
}

bool parse_link_header(const uint8_t *data, size_t size, evcs_dlbm_message_header_s &header) {
  // Asks only for a whole header and does not compare the length field with the size. The
  // reassembly depends on this, as it reads the header before the rest of the message has come. On
  // false the header is left as it was.
  if (size < EVCS_LINK_HEADER_SIZE) return false;
  header.length = get_u16(data);
  header.destination_id = get_u64(data + 8);
  header.source_id = get_u64(data + 16);
  header.task_code = data[24];
  return true;
}

size_t expected_link_message_length(uint8_t task_code, uint16_t ev_count) {
  switch (task_code) {
  case EVCS_MASTER_POLLING_ACK_TASK_CODE:
    return EVCS_LINK_HEADER_SIZE;
  case EVCS_MASTER_SLAVE_UPDATE_MESSAGE_TASK_CODE:
    // An update with no entry gives 46, with one entry 94, and with two it gives 0, which
    // check_link_message treats as a refusal.
    if (ev_count > EVCS_LINK_MAX_EV_ENTRIES) return 0;
    return EVCS_LINK_UPDATE_BASE_SIZE + EVCS_LINK_EV_ENTRY_SIZE * ev_count;
  case EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE:
    return EVCS_LINK_STATION_PARAMETERS_SIZE;
  case EVCS_MASTER_GROUP_CP_INFORMATION_TASK_CODE:
    return EVCS_LINK_CP_INFORMATION_SIZE;
  case EVCS_MASTER_ALARM_INFORMATION_TASK_CODE:
    return EVCS_LINK_ALARM_SIZE;
  default:
    return 0;
  }
}

uint16_t link_update_ev_count(const uint8_t *data, size_t size) {
  // The count takes the two bytes at offsets 32 and 33, so 34 bytes are the least that hold it.
  return size >= 34 ? get_u16(data + 32) : 0;
}

bool check_link_message(const uint8_t *data, size_t size, evcs_dlbm_message_header_s &header) {
  // The message must have been cut at its own header length, so both extra and lacking bytes are
  // refused. For example, 94 bytes with a count of 1 pass, while 94 bytes with a count of 0 fail
  // because 46 are expected.
  if (!parse_link_header(data, size, header) || header.length != size) return false;
  if (header.task_code == EVCS_MASTER_SLAVE_UPDATE_MESSAGE_TASK_CODE && size < EVCS_LINK_UPDATE_BASE_SIZE)
    return false;
  const uint16_t count = header.task_code == EVCS_MASTER_SLAVE_UPDATE_MESSAGE_TASK_CODE
                             ? link_update_ev_count(data, size)
                             : 0;
  const size_t expected = expected_link_message_length(header.task_code, count);
  return expected != 0 && expected == size;
}

bool parse_link_update_message(const uint8_t *data, size_t size, evcs_station_update_s &update) {
  evcs_dlbm_message_header_s header;
  // The check accepts each known task, so the task code is compared as well before the body is
  // read as an update. On false the caller's record is unchanged, as in the other body readers.
  if (!check_link_message(data, size, header) || header.task_code != EVCS_MASTER_SLAVE_UPDATE_MESSAGE_TASK_CODE)
    return false;
  const uint16_t count = link_update_ev_count(data, size);
  for (int p = 0; p < 3; ++p) update.max_current[p] = get_u16(data + 34 + 2 * p);
  update.min_current = get_u16(data + 40);
  update.three_phase = data[42];
  update.phase_no = data[43];
  update.vip = data[44];
  // The caller may pass a record it has used before, and its old entries must not mix with the new
  // ones.
  update.ev_entries.clear();
  for (uint16_t i = 0; i < count; ++i)
    update.ev_entries.push_back(get_ev_entry(data + EVCS_LINK_UPDATE_BASE_SIZE + EVCS_LINK_EV_ENTRY_SIZE * i));
  return true;
}

bool parse_link_station_parameters_message(const uint8_t *data, size_t size,
                                           slave_config_parameter_response_s &record) {
  evcs_dlbm_message_header_s header;
  if (!check_link_message(data, size, header) ||
      header.task_code != EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE)
    return false;
  const uint8_t *body = data + 32;
  record.serial_number = get_u64(body);
  record.number_of_phases = body[9];
  record.one_phase_min = get_u16(body + 10);
  record.three_phase_min = get_u16(body + 12);
  record.max_current = get_u16(body + 14);
  record.current_step = get_u16(body + 16);
  record.cp_mode = body[18];
  record.offline_charging_current = body[19];
  std::memcpy(record.phase_connection_sequence, body + 20, 3);
  record.vip = body[23];
  std::memcpy(&record.scpr_ip_addr, body + 24, 4);
  // A malformed MAC gives an empty text but does not refuse the message: the other fields are
  // still delivered.
  copy_mac_text(record.mac_addr, body + 28, EVCS_LINK_MAC_TEXT_SIZE);
  return true;
}

bool parse_link_cp_information_message(const uint8_t *data, size_t size, master_cp_information_s &record) {
  evcs_dlbm_message_header_s header;
  if (!check_link_message(data, size, header) || header.task_code != EVCS_MASTER_GROUP_CP_INFORMATION_TASK_CODE)
    return false;
  record.serial_number = get_u64(data + 32);
  record.charge_point_status = data[40];
  std::memcpy(record.allowance, data + 41, 3);
  return true;
}

bool parse_link_alarm_message(const uint8_t *data, size_t size, DlmAlarmInfo &alarm) {
  evcs_dlbm_message_header_s header;
  if (!check_link_message(data, size, header) || header.task_code != EVCS_MASTER_ALARM_INFORMATION_TASK_CODE)
    return false;
  const uint8_t *body = data + 32;
  // Clears the whole record, padding included, so nothing the caller had in it remains beside the
  // fields read below.
  std::memset(&alarm, 0, sizeof(alarm));
  alarm.role = get_u32(body);
  alarm.alarm_id = get_u32(body + 4);
  alarm.detail = get_u32(body + 8);
  alarm.serial_number = get_u64(body + 16);
  // A malformed time stamp empties only this text, and the alarm itself is still delivered.
  copy_timestamp_text(alarm.timestamp, body + 24, sizeof(alarm.timestamp));
  return true;
}
