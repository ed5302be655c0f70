/*
 * Pins the byte layout of the station-link messages and the way they are cut back out of a TCP
 * stream. Expected images are built here by at() and expected_header(), independently of the
 * message builders, and then compared byte for byte; the same bytes usually go back through the
 * parser to check the return path. A table of malformed messages and two tables of wire texts
 * cover what must be refused. The LinkReassembly tests feed built messages to a
 * LinkReassemblyBuffer and drain it through tasks_of(), which reports both the task codes and the
 * outcome of the calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link_message.h"
#include "link_reassembly.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes value little-endian into width bytes at offset of the expected image.
void at(Bytes &bytes, size_t offset, uint64_t value, size_t width) {
  // Lowest byte first, so 0x0134 in two bytes is stored as 34 01 whatever the host's byte order.
  // Nothing checks the bounds: offset + width must lie inside bytes.
  for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The image starts as zeros, so the bytes a test does not set also assert that the builder left
// its gaps at zero. The buffer size doubles as the length field at offset 0, and it must be at
// least 25 for the task code at offset 24 to fit.
Bytes expected_header(size_t length, uint8_t task, uint64_t destination, uint64_t source) {
  Bytes bytes(length, 0);
  at(bytes, 0, length, 2);
  at(bytes, 8, destination, 8);
  at(bytes, 16, source, 8);
  bytes[24] = task;
  return bytes;
}

// Values are picked so that a mix-up shows in the image: 0x0203 and 0x0120 need both bytes, and
// the four currents run 10-12, 20-22, 6-8 and 288-290, so no phase or kind of current can stand in
// for another.
EvcsEvEntry sample_entry() {
  EvcsEvEntry entry;
  entry.ev_id = 0x1122334455667788ull;
  entry.ev_type = 1;
  entry.queue_position = 0x0203;
  entry.charging_time = 0;
  entry.phase_type = 1;
  entry.phase_no = 3;
  entry.vip = 1;
  for (int p = 0; p < 3; ++p) {
    entry.charge_current[p] = static_cast<uint16_t>(10 + p);
    entry.available_current[p] = static_cast<uint16_t>(20 + p);
    entry.min_current[p] = static_cast<uint16_t>(6 + p);
    entry.max_current[p] = static_cast<uint16_t>(0x0120 + p);
  }
  return entry;
}

// A poll is 32 bytes with nothing behind the header. The two ids differ in every byte, which
// exposes swapped ids as well as a wrong byte order.
TEST(LinkMessage, PollIsTheHeaderAlone) {
  const Bytes built = build_link_header_message(0, 0xA1A2A3A4A5A6A7A8ull, 0xB1B2B3B4B5B6B7B8ull);
  EXPECT_EQ(built, expected_header(32, 0, 0xA1A2A3A4A5A6A7A8ull, 0xB1B2B3B4B5B6B7B8ull));
  evcs_dlbm_message_header_s header;
  ASSERT_TRUE(check_link_message(built.data(), built.size(), header));
  EXPECT_EQ(header.destination_id, 0xA1A2A3A4A5A6A7A8ull);
  EXPECT_EQ(header.source_id, 0xB1B2B3B4B5B6B7B8ull);
}

// One entry makes 46 + 48 = 94 bytes: the 32-byte header, 14 bytes of station data and a 48-byte
// vehicle entry. Changing a field's width or place breaks peers that speak the same format, and
// this image is what catches it.
TEST(LinkMessage, UpdateWithOneEntryByteForByte) {
  evcs_station_update_s update;
  update.max_current[0] = 32;
  update.max_current[1] = 33;
  update.max_current[2] = 0x0134;
  update.min_current = 8;
  update.three_phase = 1;
  update.phase_no = 3;
  update.vip = 1;
  update.ev_entries.push_back(sample_entry());
  const Bytes built = build_link_update_message(7, 9, update);

  Bytes expected = expected_header(94, 1, 7, 9);
  // The count of vehicle entries comes first in the body, at offset 32, and the entries themselves
  // start at 46. Byte 45 stays zero as a gap.
  at(expected, 32, 1, 2);
  at(expected, 34, 32, 2);
  at(expected, 36, 33, 2);
  at(expected, 38, 0x0134, 2);
  at(expected, 40, 8, 2);
  expected[42] = 1;
  expected[43] = 3;
  expected[44] = 1;
  // Offsets inside the entry are written as 46 + n, so n can be read as the position within the 48
  // bytes. Bytes 9 and 17 of the entry are gaps and stay zero.
  at(expected, 46, 0x1122334455667788ull, 8);
  expected[46 + 8] = 1;
  at(expected, 46 + 10, 0x0203, 2);
  expected[46 + 14] = 1;
  expected[46 + 15] = 3;
  expected[46 + 16] = 1;
  // The four currents are interleaved per phase, eight bytes a phase, not stored as four separate
  // arrays. For p = 2 the maximum lands at 46 + 24 + 16 = 86 and holds 0x0122; the last six bytes
  // of the entry stay zero.
  for (int p = 0; p < 3; ++p) {
    at(expected, 46 + 18 + 8 * p, 10 + p, 2);
    at(expected, 46 + 20 + 8 * p, 20 + p, 2);
    at(expected, 46 + 22 + 8 * p, 6 + p, 2);
    at(expected, 46 + 24 + 8 * p, 0x0120 + p, 2);
  }
  EXPECT_EQ(built, expected);

  // Reading the same bytes back checks the parser against an image already proven right, so an
  // error shared by builder and parser cannot hide.
  evcs_station_update_s parsed;
  ASSERT_TRUE(parse_link_update_message(built.data(), built.size(), parsed));
  EXPECT_EQ(parsed.max_current[2], 0x0134);
  EXPECT_EQ(parsed.min_current, 8);
  EXPECT_EQ(parsed.three_phase, 1);
  ASSERT_EQ(parsed.ev_entries.size(), 1u);
  const EvcsEvEntry &entry = parsed.ev_entries[0];
  EXPECT_EQ(entry.ev_id, 0x1122334455667788ull);
  EXPECT_EQ(entry.queue_position, 0x0203);
  EXPECT_EQ(entry.available_current[1], 21);
  EXPECT_EQ(entry.max_current[2], 0x0122);
}

// With a count of 0 the message ends right after the station data: 32 + 14 = 46 bytes.
TEST(LinkMessage, UpdateWithoutEntriesIs46Bytes) {
  const Bytes built = build_link_update_message(1, 2, evcs_station_update_s{});
  ASSERT_EQ(built.size(), 46u);
  evcs_station_update_s parsed;
  // The target already holds an entry, so the parser has to clear old entries and not just append
  // the new ones. Without that, a vehicle that has left would stay in a reused structure.
  parsed.ev_entries.push_back(sample_entry());
  ASSERT_TRUE(parse_link_update_message(built.data(), built.size(), parsed));
  EXPECT_TRUE(parsed.ev_entries.empty());
}

// A fixed 80-byte message. The serial number appears twice, as the source id in the header and
// again at offset 32 in the body.
TEST(LinkMessage, StationParametersByteForByte) {
  slave_config_parameter_response_s record;
  record.serial_number = 123456789012ull;
  record.number_of_phases = 3;
  record.one_phase_min = 6;
  record.three_phase_min = 8;
  record.max_current = 32;
  record.current_step = 1;
  record.cp_mode = 2;
  record.offline_charging_current = 10;
  record.phase_connection_sequence[0] = 2;
  record.phase_connection_sequence[1] = 0;
  record.phase_connection_sequence[2] = 1;
  record.vip = 1;
  // Four different bytes, so that a reversed address would not compare equal.
  record.scpr_ip_addr = 0x0A0B0C0D;
  std::strcpy(record.mac_addr, "02:00:0a:0b:0c:0d");
  // Group settings: master id at offset 8, slave serial at offset 16.
  const Bytes built = build_link_station_parameters_message(55, 123456789012ull, record);

  Bytes expected = expected_header(80, 2, 55, 123456789012ull);
  at(expected, 32, 123456789012ull, 8);
  // Byte 40 is a gap: the serial number fills 32 to 39 and the number of phases sits at 41.
  expected[41] = 3;
  at(expected, 42, 6, 2);
  at(expected, 44, 8, 2);
  at(expected, 46, 32, 2);
  at(expected, 48, 1, 2);
  expected[50] = 2;
  expected[51] = 10;
  expected[52] = 2;
  expected[53] = 0;
  expected[54] = 1;
  expected[55] = 1;
  // The address is copied as it lies in memory, without going through at(), so no byte order is
  // imposed on it. The 17 characters of the MAC text follow at 60, and bytes 77 to 79 stay zero.
  std::memcpy(&expected[56], &record.scpr_ip_addr, 4);
  std::memcpy(&expected[60], "02:00:0a:0b:0c:0d", 17);
  EXPECT_EQ(built, expected);

  slave_config_parameter_response_s parsed;
  ASSERT_TRUE(parse_link_station_parameters_message(built.data(), built.size(), parsed));
  EXPECT_EQ(parsed.serial_number, 123456789012ull);
  EXPECT_EQ(parsed.three_phase_min, 8);
  EXPECT_EQ(parsed.phase_connection_sequence[0], 2);
  EXPECT_EQ(parsed.scpr_ip_addr, 0x0A0B0C0Du);
  EXPECT_STREQ(parsed.mac_addr, "02:00:0a:0b:0c:0d");
}

// Two messages in one test: 48 bytes for the charge point and 80 for the alarm.
TEST(LinkMessage, ChargePointInformationAndAlarmByteForByte) {
  master_cp_information_s info;
  info.serial_number = 42;
  info.charge_point_status = 2;
  info.allowance[0] = 16;
  info.allowance[1] = 17;
  info.allowance[2] = 18;
  const Bytes cp = build_link_cp_information_message(1, 42, info);
  Bytes expected_cp = expected_header(48, 3, 1, 42);
  at(expected_cp, 32, 42, 8);
  expected_cp[40] = 2;
  // The allowances are single bytes in this message, unlike the two-byte currents of an update, so
  // a value above 255 would not fit here.
  expected_cp[41] = 16;
  expected_cp[42] = 17;
  expected_cp[43] = 18;
  EXPECT_EQ(cp, expected_cp);
  master_cp_information_s parsed_cp;
  ASSERT_TRUE(parse_link_cp_information_message(cp.data(), cp.size(), parsed_cp));
  EXPECT_EQ(parsed_cp.allowance[2], 18);

  DlmAlarmInfo alarm{};
  alarm.role = 1;
  alarm.alarm_id = 5;
  alarm.detail = 1;
  alarm.serial_number = 123;
  // The text has 19 characters and needs a twentieth byte in the structure for its terminator.
  std::strcpy(alarm.timestamp, "2026-12-26 10:30:00");
  const Bytes built = build_link_alarm_message(1, 123, alarm);
  Bytes expected = expected_header(80, 4, 1, 123);
  // Role, alarm id and detail take four bytes each. Bytes 44 to 47 are a gap that puts the
  // eight-byte serial number at offset 48.
  at(expected, 32, 1, 4);
  at(expected, 36, 5, 4);
  at(expected, 40, 1, 4);
  at(expected, 48, 123, 8);
  // The 19 characters end at byte 74; the zeros behind them up to 80 are part of the comparison.
  std::memcpy(&expected[56], "2026-12-26 10:30:00", 19);
  EXPECT_EQ(built, expected);
  DlmAlarmInfo parsed;
  ASSERT_TRUE(parse_link_alarm_message(built.data(), built.size(), parsed));
  EXPECT_EQ(parsed.alarm_id, 5u);
  EXPECT_STREQ(parsed.timestamp, "2026-12-26 10:30:00");
}

// Messages whose length, task code or count do not fit are refused.
TEST(LinkMessage, MalformedMessagesAreRefused) {
  // The number of bytes handed over and the header's own length field are separate, so that a row
  // can make them disagree.
  struct Case {
    const char *name;
    size_t size;        // bytes handed over
    uint16_t length;    // header length field
    uint8_t task;
    uint16_t count;     // task-1 count at offset 32
  };
  // In most rows the two sizes agree, so the refusal must come from the rule for the task. Two
  // entries are refused even though 46 + 96 = 142 bytes would hold them: an update carries one
  // entry at most. A count of 60000 would need 2,880,000 bytes of entries and must be refused
  // before any are read.
  const Case cases[] = {
      {"short header", 31, 31, 0, 0},
      {"poll with a body", 40, 40, 0, 0},
      {"length field disagrees", 32, 33, 0, 0},
      {"update shorter than its base", 40, 40, 1, 0},
      {"update with a count beyond its bytes", 46, 46, 1, 60000},
      {"update with two entries", 46 + 96, 46 + 96, 1, 2},
      {"update with one entry but none sent", 46, 46, 1, 1},
      {"update with a stray byte", 47, 47, 1, 0},
      {"station parameters cut short", 79, 79, 2, 0},
      {"charge-point information too long", 49, 49, 3, 0},
      {"alarm cut short", 76, 76, 4, 0},
      {"unknown task code", 32, 32, 5, 0},
  };
  for (const Case &c : cases) {
    Bytes bytes(c.size, 0);
    at(bytes, 0, c.length, 2);
    if (c.size > 24) bytes[24] = c.task;
    // The count needs bytes 32 and 33, so it is left out for the rows of 31 and 32 bytes. In the
    // rows for tasks 2 to 4 it writes zeros over zeros.
    if (c.size >= 34) at(bytes, 32, c.count, 2);
    evcs_dlbm_message_header_s header;
    // Both entry points get the same bytes, because the parser must refuse them by itself and not
    // rely on the caller having checked first.
    EXPECT_FALSE(check_link_message(bytes.data(), bytes.size(), header)) << c.name;
    evcs_station_update_s update;
    EXPECT_FALSE(parse_link_update_message(bytes.data(), bytes.size(), update)) << c.name;
  }
  // A well-formed message of another task is not taken as an update.
  const Bytes poll = build_link_header_message(0, 1, 2);
  // The poll passes the general check, so here the task code alone has to make the parser say no.
  evcs_station_update_s update;
  EXPECT_FALSE(parse_link_update_message(poll.data(), poll.size(), update));
}

// Text from the wire is accepted only in its exact form, otherwise the result is an empty string.
TEST(LinkMessage, WireTextsAreBoundedAndChecked) {
  struct Case {
    const char *wire; // up to 20 bytes, zero-padded
    size_t size;
    const char *mac;
  };
  // A MAC text is 17 characters, two hex digits of either case between colons. Wrong separators,
  // non-hex digits and a text that ends early give an empty result.
  const Case mac_cases[] = {
      {"02:00:0a:0b:0c:0d", 18, "02:00:0a:0b:0c:0d"},
      {"02:00:0A:0B:0C:0D", 18, "02:00:0A:0B:0C:0D"},
      {"02:00:0a:0b:0c:0dXX", 18, "02:00:0a:0b:0c:0d"}, // 18th byte not zero: cut at 17
      {"02:00:0a:0b:0c", 18, ""},
      {"02-00-0a-0b-0c-0d", 18, ""},
      {"zz:00:0a:0b:0c:0d", 18, ""},
      {"", 18, ""},
  };
  for (const Case &c : mac_cases) {
    uint8_t wire[20] = {};
    std::memcpy(wire, c.wire, std::strlen(c.wire));
    char text[EVCS_LINK_MAC_TEXT_SIZE];
    // Filling the target first makes a missing terminator visible: the x characters would run on
    // behind the text and fail the comparison.
    std::memset(text, 'x', sizeof(text));
    copy_mac_text(text, wire, c.size);
    EXPECT_STREQ(text, c.mac) << c.wire;
  }
  // A time is 19 characters with a blank between date and time. A T in that place, missing seconds
  // or letters for the year give an empty string.
  const std::pair<const char *, const char *> time_cases[] = {
      {"2026-12-26 10:30:00", "2026-12-26 10:30:00"},
      {"2026-12-26T10:30:00", ""},
      {"2026-12-26 10:30", ""},
      {"abcd-12-26 10:30:00", ""},
  };
  for (const auto &c : time_cases) {
    uint8_t wire[20] = {};
    std::memset(wire, 'y', sizeof(wire)); // no terminator on the wire at all
    std::memcpy(wire, c.first, std::strlen(c.first));
    // Shorter texts do get a terminator, so "2026-12-26 10:30" ends at byte 16. The 19-character
    // ones are followed by a y, which must not end up in the result.
    if (std::strlen(c.first) < 19) wire[std::strlen(c.first)] = 0;
    char text[20];
    copy_timestamp_text(text, wire, sizeof(wire));
    EXPECT_STREQ(text, c.second) << c.first;
  }
}

// Builds the byte stream a TCP read may deliver, where message borders are lost.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Drains the buffer until it asks for more bytes. Outcomes are appended to results, not replaced,
// so a caller can collect them over several reads; kNeedMore itself is not recorded.
std::vector<uint8_t> tasks_of(LinkReassemblyBuffer &buffer, std::vector<LinkReassemblyBuffer::Result> &results) {
  std::vector<uint8_t> tasks;
  Bytes message;
  evcs_dlbm_message_header_s header;
  for (;;) {
    const LinkReassemblyBuffer::Result result = buffer.next(message, header);
    if (result == LinkReassemblyBuffer::kNeedMore) break;
    results.push_back(result);
    // The header is used only for a complete message; the other outcomes leave just their mark in
    // results.
    if (result == LinkReassemblyBuffer::kMessage) tasks.push_back(header.task_code);
    if (result == LinkReassemblyBuffer::kFramingLost) break;
  }
  return tasks;
}

// A 32-byte poll and an 80-byte message arrive in a single read, and nothing may be left over
// afterwards.
TEST(LinkReassembly, JoinedMessagesComeOutInOrder) {
  const Bytes stream =
      concat({build_link_header_message(0, 1, 2),
              build_link_station_parameters_message(1, 2, slave_config_parameter_response_s{})});
  LinkReassemblyBuffer buffer;
  buffer.append(stream.data(), stream.size());
  std::vector<LinkReassemblyBuffer::Result> results;
  EXPECT_EQ(tasks_of(buffer, results), (std::vector<uint8_t>{0, 2}));
  EXPECT_EQ(buffer.getBufferedSize(), 0u);
}

// 94 + 32 = 126 bytes are appended one at a time, so both the length field and the bodies arrive
// in pieces.
TEST(LinkReassembly, SegmentedMessagesAreCompleted) {
  evcs_station_update_s update;
  update.ev_entries.push_back(sample_entry());
  const Bytes stream = concat({build_link_update_message(1, 2, update), build_link_header_message(0, 1, 2)});
  LinkReassemblyBuffer buffer;
  std::vector<uint8_t> tasks;
  std::vector<LinkReassemblyBuffer::Result> results;
  for (uint8_t byte : stream) { // the worst case: one byte per read
    buffer.append(&byte, 1);
    for (uint8_t task : tasks_of(buffer, results)) tasks.push_back(task);
  }
  EXPECT_EQ(tasks, (std::vector<uint8_t>{1, 0}));
  // 126 reads give two outcomes: an incomplete message must be reported as neither bad nor lost.
  EXPECT_EQ(results.size(), 2u);
}

// Separates errors that can be stepped over from those that cannot. If the length field is usable,
// the next message can still be found.
TEST(LinkReassembly, BadMessagesAreSkippedOrTheStreamDropped) {
  // A task code of 7 and an over-long poll are skipped; the poll behind them still comes.
  Bytes unknown = build_link_header_message(7, 1, 2);
  Bytes long_poll(40, 0);
  at(long_poll, 0, 40, 2);
  const Bytes stream = concat({unknown, long_poll, build_link_header_message(0, 1, 2)});
  LinkReassemblyBuffer buffer;
  buffer.append(stream.data(), stream.size());
  std::vector<LinkReassemblyBuffer::Result> results;
  EXPECT_EQ(tasks_of(buffer, results), (std::vector<uint8_t>{0}));
  EXPECT_EQ(results, (std::vector<LinkReassemblyBuffer::Result>{LinkReassemblyBuffer::kUnknownTask,
                                                                LinkReassemblyBuffer::kBadLength,
                                                                LinkReassemblyBuffer::kMessage}));

  // A length field of 0 or 16 cannot be right: everything buffered goes.
  for (uint16_t length : {0, 16}) {
    Bytes broken = build_link_header_message(0, 1, 2);
    // Both values are below the 32-byte header. With no believable length there is no way to tell
    // where the next message starts, so the good poll behind this one is lost too.
    at(broken, 0, length, 2);
    const Bytes more = concat({broken, build_link_header_message(0, 1, 2)});
    LinkReassemblyBuffer lost;
    lost.append(more.data(), more.size());
    std::vector<LinkReassemblyBuffer::Result> lost_results;
    EXPECT_TRUE(tasks_of(lost, lost_results).empty());
    EXPECT_EQ(lost_results, (std::vector<LinkReassemblyBuffer::Result>{LinkReassemblyBuffer::kFramingLost}));
    EXPECT_EQ(lost.getBufferedSize(), 0u);
  }

  // A header announcing 200 bytes with 120 read waits for the rest.
  Bytes big(120, 0);
  at(big, 0, 200, 2);
  // The task byte is 0, for which 200 would be a wrong length, yet no outcome is reported while
  // bytes are still outstanding. All 120 bytes stay buffered.
  LinkReassemblyBuffer waiting;
  waiting.append(big.data(), big.size());
  std::vector<LinkReassemblyBuffer::Result> wait_results;
  EXPECT_TRUE(tasks_of(waiting, wait_results).empty());
  EXPECT_TRUE(wait_results.empty());
  EXPECT_EQ(waiting.getBufferedSize(), 120u);
}

} // namespace
