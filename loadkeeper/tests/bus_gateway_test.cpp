/*
 * Feeds whole JSON frames to handle_bus_frame and checks the results in global records, the
 * configuration marker file and the messages caught by a recording poster. For the other direction
 * it calls the frame builders and zeromqSenderFunction and compares the text they produce. The
 * handlers keep state in globals that outlive a test, so the fixture sets the shared ones back
 * before each test, and two tests clear further globals at their end. Several tests send frames in
 * sequence, because the effect of a frame can depend on the one before it.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <sstream>

#include "bus_messages.h"
#include "bus_parsers.h"
#include "critical_section.h"
#include "dlm_records.h"
#include "fakes.h"
#include "master_tables.h"
#include "station_config.h"
#include "station_files.h"
#include "temp_folder.h"

namespace {
std::string read_text(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// GoogleTest builds a new fixture object for each test, so the recorders carry nothing over; the
// globals have to be reset by hand in SetUp.
class BusGatewayTest : public ::testing::Test {
protected:
  void SetUp() override {
    init_critical_section_variables();
    config_marker_path = folder.file("config.txt");
    write_config_marker("NOTOK");
    dlm_compare_reset();
    dlm_dlmConfigInfo = DlmConfigInfo();
    // Starts at 1, the value a slave frame gives, so that the 0 set by a master frame shows up as
    // a change.
    device_status = 1;
    slave_group_config_update_needed = 0;
    std::memset(slave_config_parameters_response_file, 0, sizeof(slave_config_parameters_response_file));
    std::memset(master_cp_information_file, 0, sizeof(master_cp_information_file));
    // No neighbours by default: stations in the master's group report come out as Disconnected
    // unless a test replaces this function.
    neighbor_serial_numbers = [] { return std::vector<uint64_t>(); };
  }
  TempFolder folder;
  RecordingPoster poster;
  RecordingBus bus;
};

const char kMasterSettings[] = R"({"dlmSettingsResponse":{"loadManagement":"Enabled","cpRole":"Master",)"
                               R"("totalCurrentLimitPerPhase":63,"supplyType":"Static","loadManagementMode":"FIFO"}})";
} // namespace

TEST_F(BusGatewayTest, FirstSettingsMarkTheStationConfigured) {
  // A value the frame doesn't hold: finding 17 in the post shows that FIFO mode left the stored
  // percentage alone.
  dlm_dlmConfigInfo.setFifoPercentage(17);
  handle_bus_frame(kMasterSettings);
  EXPECT_EQ(read_text(config_marker_path), "OK\n");
  ASSERT_EQ(poster.posted.size(), 1u);
  EXPECT_EQ(poster.posted[0].key, 2238);
  EXPECT_EQ(poster.posted[0].id, 1);
  const auto record = poster.payloadAs<DlmConfigInfoPost>(0);
  EXPECT_EQ(record.load_managment, 0u);
  EXPECT_EQ(record.cp_role, 0u);
  EXPECT_EQ(record.total_current_limit_per_phase, 63u);
  EXPECT_EQ(record.supply_type, 0u);
  EXPECT_EQ(record.load_management_mode, 0u);
  EXPECT_EQ(record.fifo_percentage, 17u); // only read in combined mode
  EXPECT_EQ(device_status, 0);

  // The same again is no change; a changed percentage in combined mode is.
  handle_bus_frame(kMasterSettings);
  EXPECT_EQ(poster.posted.size(), 1u);
  handle_bus_frame(R"({"dlmSettingsResponse":{"loadManagement":"Enabled","cpRole":"Master",)"
                   R"("totalCurrentLimitPerPhase":63,"supplyType":"Static","loadManagementMode":"Combined",)"
                   R"("fifoPercentage":40}})");
  ASSERT_EQ(poster.posted.size(), 2u);
  EXPECT_EQ(poster.payloadAs<DlmConfigInfoPost>(1).load_management_mode, 2u);
  EXPECT_EQ(poster.payloadAs<DlmConfigInfoPost>(1).fifo_percentage, 40u);
}

// The slave frame sends a limit of 80, yet the 63 from the master frame stays, while Disabled, MID
// and EquallyShared are each stored as 1. The master frame must come first, since it sets both the
// 63 and a device_status of 0, from which the return to 1 can be seen.
TEST_F(BusGatewayTest, SlaveKeepsItsLimit) {
  handle_bus_frame(kMasterSettings);
  handle_bus_frame(R"({"dlmSettingsResponse":{"loadManagement":"Disabled","cpRole":"Slave",)"
                   R"("totalCurrentLimitPerPhase":80,"supplyType":"MID","loadManagementMode":"EquallyShared"}})");
  EXPECT_EQ(device_status, 1);
  EXPECT_EQ(dlm_dlmConfigInfo.getTotalCurrentLimitPerPhase(), 63u);
  EXPECT_EQ(dlm_dlmConfigInfo.getSupplyType(), 1u);
  EXPECT_EQ(dlm_dlmConfigInfo.getLoadManagementMode(), 1u);
  EXPECT_EQ(dlm_dlmConfigInfo.getLoadManagment(), 1u);
}

TEST_F(BusGatewayTest, BadFramesAreDroppedWithoutEffect) {
  // The damage covered includes wrong types, a negative limit, a percentage of 250, cut-off JSON,
  // an unknown message name, text without quotes and a serial number with letters. Where a valid
  // Master stands beside a bad value, the unchanged device_status shows that the frame isn't
  // applied in part.
  const char *const frames[] = {
      R"({"dlmSettingsResponse":{"cpRole":"Master","totalCurrentLimitPerPhase":"sixty"}})",
      R"({"dlmSettingsResponse":{"cpRole":["Master"]}})",
      R"({"dlmSettingsResponse":{"cpRole":"Master","totalCurrentLimitPerPhase":-5}})",
      R"({"dlmSettingsResponse":{"cpRole":"Master","loadManagementMode":"Combined","fifoPercentage":250}})",
      R"({"dlmSettingsResponse":"Master"})",
      R"({"dlmSettingsResponse":{"cpRole":"Master")",
      R"({"dlmFoo":{"cpRole":"Master"}})",
      "no quote at all",
      R"({"dlmSlaveConfigParametersResponse":{"serialNumber":"12ab"}})",
      R"({"dlmSlaveConfigParametersResponse":{"SupportedCurrentMinMaxStepInfo":7}})",
      R"({"dlmInstantCurrent":{"currentValues":[{"current":"1"}]}})",
      R"({"dlmSlaveGroupConfigParameters":{"serialNumber":"5"}})",
  };
  for (const char *frame : frames)
    handle_bus_frame(frame);
  EXPECT_TRUE(poster.posted.empty());
  EXPECT_EQ(read_text(config_marker_path), "NOTOK\n");
  EXPECT_EQ(device_status, 1);
  EXPECT_EQ(slave_group_config_update_needed.load(), 0);
}

// A name that starts after 1000 spaces is not found, and one of 150 characters is cut to 99 yet
// still reported as found.
TEST_F(BusGatewayTest, MessageNameIsTheFirstQuotedText) {
  std::string name;
  EXPECT_TRUE(dlm_message_name(R"({"dlmInstantCurrent":{}})", name));
  EXPECT_EQ(name, "dlmInstantCurrent");
  EXPECT_FALSE(dlm_message_name(std::string(1000, ' ') + R"({"dlmInstantCurrent":{}})", name));
  EXPECT_TRUE(dlm_message_name("{\"" + std::string(150, 'a') + "\":1}", name));
  EXPECT_EQ(name.size(), 99u);
}

// Unlike settings, identical parameter frames are posted each time: the second post is the one
// checked, and the currents then arrive as the third. Current values are passed on as sent, so
// 15500 stays 15500.
TEST_F(BusGatewayTest, OwnParametersAndCurrentsArePostedEveryTime) {
  const std::string parameters = R"({"dlmSlaveConfigParametersResponse":{"serialNumber":"3621000123",)"
                                 R"("numberOfPhases":3,"SupportedCurrentMinMaxStepInfo":{"1pmin":6,"3pmin":8,)"
                                 R"("max":32,"step":1},"cpMode":"locallist"}})";
  handle_bus_frame(parameters);
  handle_bus_frame(parameters);
  ASSERT_EQ(poster.posted.size(), 2u);
  const auto own = poster.payloadAs<DlmSlaveConfigInfoPost>(1);
  EXPECT_EQ(poster.posted[1].key, 2239);
  EXPECT_EQ(poster.posted[1].id, 1);
  EXPECT_STREQ(own.serial_number, "3621000123");
  EXPECT_EQ(own.number_of_phases, 3u);
  EXPECT_EQ(own.one_phase_min, 6u);
  EXPECT_EQ(own.three_phase_min, 8u);
  EXPECT_EQ(own.max, 32u);
  EXPECT_STREQ(own.cp_mode, "locallist");

  handle_bus_frame(R"({"dlmInstantCurrent":{"timestamp":"2026-12-26 10:00:00","currentValues":[)"
                   R"({"current":15500,"phase":"P1"},{"current":200,"phase":"P2"},{"current":0,"phase":"P3"}]}})");
  ASSERT_EQ(poster.posted.size(), 3u);
  EXPECT_EQ(poster.posted[2].id, 2);
  const auto currents = poster.payloadAs<DlmCurrentValueConfigInfoPost>(2);
  EXPECT_STREQ(currents.timestamp, "2026-12-26 10:00:00");
  EXPECT_EQ(currents.current_value[0], 15500u);
  EXPECT_EQ(currents.current_value[1], 200u);
  EXPECT_STREQ(currents.current_phase[2], "P3");
}

// Storing and posting are separate: each of the nine texts updates the record, but only codes 0 to
// 5 are posted. Reserved, for example, is stored as 7 and leaves the list of posts empty.
TEST_F(BusGatewayTest, ChargePointStatusIsPostedOnlyForSessionStates) {
  const struct {
    const char *text;
    int8_t stored;
    bool posted;
  } cases[] = {{"ChargePointStatus.Available", 0, true},     {"ChargePointStatus.Preparing", 1, true},
               {"ChargePointStatus.Charging", 2, true},      {"ChargePointStatus.SuspendedEV", 3, true},
               {"ChargePointStatus.SuspendedEVSE", 4, true}, {"ChargePointStatus.Finishing", 5, true},
               {"ChargePointStatus.Reserved", 7, false},     {"ChargePointStatus.Unavailable", 8, false},
               {"ChargePointStatus.Faulted", 6, false}};
  for (const auto &c : cases) {
    // Emptied for each case, so the count below belongs to this status alone.
    poster.posted.clear();
    handle_bus_frame(std::string(R"({"dlmSlaveCpInformation":{"chargePointStatus":")") + c.text + "\"}}");
    EXPECT_EQ(dlm_dlmSlaveCpInfo.getChargePointStatus(), c.stored) << c.text;
    ASSERT_EQ(poster.posted.size(), c.posted ? 1u : 0u) << c.text;
    if (c.posted) {
      EXPECT_EQ(poster.posted[0].id, 3);
      EXPECT_EQ(poster.posted[0].payload, std::vector<unsigned char>{static_cast<unsigned char>(c.stored)});
    }
  }
}

// Entries are matched to rows by serial number, not by position: 44 comes first and lands in row
// 4, 11 comes last and lands in row 1. The unknown 99 and the unreadable x1 between them are
// passed over without stopping the rest.
TEST_F(BusGatewayTest, GroupSettingsGoIntoEachStationsRow) {
  slave_config_parameters_response_file[4].serial_number = 44;
  slave_config_parameters_response_file[1].serial_number = 11;
  handle_bus_frame(R"({"dlmSlaveGroupConfigParameters":[)"
                   R"({"serialNumber":"44","offlineChargingCurrent":272,"vip":1,)"
                   R"("phaseConnectionSequence":{"P1":"L3","P2":"L1","P3":"L2"},"cpMode":"ocppList"},)"
                   R"({"serialNumber":"99","vip":1},)"
                   R"({"serialNumber":"x1","vip":1},)"
                   R"({"serialNumber":"11","offlineChargingCurrent":10,"vip":0,)"
                   R"("phaseConnectionSequence":{"P1":"L1","P2":"L2","P3":"L3"},"cpMode":"locallist"}]})");
  const SlaveConfigParametersRow &four = slave_config_parameters_response_file[4];
  // 272 is 256 + 16, and the field keeps the 16.
  EXPECT_EQ(four.offline_charging_current, 16); // low 8 bits
  EXPECT_EQ(four.vip, 1);
  // Lines are stored counting from 0, so P1 on L3 gives 2, P2 on L1 gives 0 and P3 on L2 gives 1.
  EXPECT_EQ(four.phase_connection_sequence[0], 2);
  EXPECT_EQ(four.phase_connection_sequence[1], 0);
  EXPECT_EQ(four.phase_connection_sequence[2], 1);
  EXPECT_EQ(four.cp_mode, 3);
  const SlaveConfigParametersRow &one = slave_config_parameters_response_file[1];
  EXPECT_EQ(one.offline_charging_current, 10);
  EXPECT_EQ(one.vip, 0);
  EXPECT_EQ(one.phase_connection_sequence[2], 2);
  EXPECT_EQ(one.cp_mode, 0);
  // Unknown stations have no row: nothing else was written.
  for (int row = 0; row < kMasterTableRows; ++row) {
    // Both skipped entries carried vip 1, so a row written for them by mistake would show here.
    if (row != 1 && row != 4) {
      EXPECT_EQ(slave_config_parameters_response_file[row].vip, 0) << row;
    }
  }
  EXPECT_EQ(slave_group_config_update_needed.load(), 1);
}

TEST_F(BusGatewayTest, SupplyCurrentChangesOnlyWithItsValues) {
  const auto supply = [](const char *timestamp, int l1) {
    return std::string(R"({"dlmDynamicSupplyCurrent":{"timestamp":")") + timestamp +
           R"(","currentValues":[{"current":)" + std::to_string(l1) +
           R"(,"line":"L1"},{"current":5,"line":"L2"},{"current":5,"line":"L3"}]}})";
  };
  handle_bus_frame(supply("t1", 10));
  EXPECT_EQ(previous_dlm_dlmSupplyCurrentValueInfo.getSupplyCurrentTimestamp(), "t1");
  // Same values, later time stamp: the previous record keeps t1, so the stamp isn't part of the
  // comparison.
  handle_bus_frame(supply("t2", 10));
  EXPECT_EQ(previous_dlm_dlmSupplyCurrentValueInfo.getSupplyCurrentTimestamp(), "t1");
  EXPECT_EQ(dlm_config_setting_supply_current_value_compare(dlm_dlmSupplyCurrentValueInfo), 0);
  handle_bus_frame(supply("t3", -4));
  EXPECT_EQ(previous_dlm_dlmSupplyCurrentValueInfo.getSupplyCurrentTimestamp(), "t3");
  EXPECT_EQ(previous_dlm_dlmSupplyCurrentValueInfo.getSupplyCurrentValue(0), -4);
}

// Compares whole strings, so member order, quoting and the final newline are fixed too. In the
// expected objects the members stand in byte order of their names, capitals before small letters.
TEST_F(BusGatewayTest, OutgoingFramesHaveTheirExactForm) {
  EXPECT_EQ(build_settings_request(), "{\"dlmSettingsRequest\":\"\"}\n");
  EXPECT_EQ(build_slave_parameters_request(), "{\"dlmSlaveParametersRequest\":\"\"}");
  // The 32 bytes leave no room for a newline, which the other frames checked here have at their
  // end.
  EXPECT_EQ(build_slave_parameters_request().size(), 32u);
  EXPECT_EQ(build_available_current(16, "2026-12-26 10:00:00"),
            "{\"dlmAvailableCurrent\":{\"current\":16000,\"timestamp\":\"2026-12-26 10:00:00\"}}\n");
  // An empty group is an empty array, not null.
  EXPECT_EQ(build_slave_group_cp_information(), "{\"dlmSlaveGroupCpInformation\":[]}\n");
  EXPECT_EQ(build_master_group_cp_information("t"), "{\"dlmMasterGroupCpInformation\":[]}\n");

  // Only this row gets a serial number; the zeroed rows around it must not appear in the report.
  SlaveConfigParametersRow &row = slave_config_parameters_response_file[2];
  row.serial_number = 3621000123ULL;
  row.number_of_phases = 3;
  row.one_phase_min = 6;
  row.three_phase_min = 8;
  row.max = 32;
  row.step = 1;
  row.cp_mode = 0;
  row.offline_charging_current = 10;
  row.vip = 1;
  inet_pton(AF_INET, "192.168.1.20", &row.ip_addr);
  std::strcpy(row.mac_addr, "00:11:22:aa:bb:cc");
  // A cp_mode of 0 is written localList here, while the incoming frames above spell it locallist;
  // the serial number goes out as text and vip as true.
  EXPECT_EQ(build_slave_group_cp_information(),
            "{\"dlmSlaveGroupCpInformation\":[{\"SupportedCurrentMinMaxStepInfo\":{\"1pmin\":6,\"3pmin\":8,"
            "\"max\":32,\"step\":1},\"cpMode\":\"localList\",\"ipAddress\":\"192.168.1.20\","
            "\"macAddress\":\"00:11:22:aa:bb:cc\",\"numberOfPhases\":3,\"offlineChargingCurrent\":10,"
            "\"serialNumber\":\"3621000123\",\"vip\":true}]}\n");

  // Status 3 goes out as SuspendedEv and 9 as Faulted. The neighbour list set below holds only 78,
  // so 77 is reported as Disconnected.
  master_cp_information_file[5] = {77, 3, {10, 11, 12}};
  master_cp_information_file[6] = {78, 9, {0, 0, 0}};
  neighbor_serial_numbers = [] { return std::vector<uint64_t>{78}; };
  EXPECT_EQ(build_master_group_cp_information("ts"),
            "{\"dlmMasterGroupCpInformation\":[{\"chargePointStatus\":\"ChargePointStatus.SuspendedEv\","
            "\"connectionStatus\":\"Disconnected\",\"instantCurrent\":{\"currentValues\":[{\"current\":10,"
            "\"phase\":\"P1\"},{\"current\":11,\"phase\":\"P2\"},{\"current\":12,\"phase\":\"P3\"}],"
            "\"timestamp\":\"ts\"},\"serialNumber\":\"77\"},{\"chargePointStatus\":\"ChargePointStatus.Faulted\","
            "\"connectionStatus\":\"Connected\",\"instantCurrent\":{\"currentValues\":[{\"current\":0,"
            "\"phase\":\"P1\"},{\"current\":0,\"phase\":\"P2\"},{\"current\":0,\"phase\":\"P3\"}],"
            "\"timestamp\":\"ts\"},\"serialNumber\":\"78\"}]}\n");
}

// The station named in the text comes from slave_config_file, so its serial number is set before
// each alarm is made. For alarm 5 the detail picks the ending, manuelStop for 1 and swErr for 0,
// while alarm 4 shows nothing of its detail 2.
TEST_F(BusGatewayTest, AlarmEventsNameTheirStation) {
  const struct {
    uint32_t alarm, detail;
    uint64_t serial;
    const char *content;
  } cases[] = {{5, 1, 123, "dlbmStop<123><manuelStop>"}, {5, 0, 123, "dlbmStop<123><swErr>"},
               {0, 0, 7, "tcpErr<7>"},                   {4, 2, 9, "dlbmStart<9>"},
               {3, 0, 1, "jsonMsgErr<1>"},               {6, 0, 1, ""}};
  for (const auto &c : cases) {
    slave_config_file.setSerialNumber(c.serial);
    const DlmAlarmInfo alarm = make_alarm(1, c.alarm, c.detail, "2026-12-26 10:00:00");
    EXPECT_EQ(alarm_content(alarm), c.content);
    const std::string frame = build_alarm_event(alarm);
    // Alarm 6 has no text, and its frame then leaves alarmContent out instead of sending it empty.
    const std::string content_member = std::string("\"alarmContent\":\"") + c.content + "\",";
    EXPECT_EQ(frame, "{\"dlmAlarmEvent\":{" + (c.content[0] ? content_member : std::string()) + "\"alarmId\":" +
                         std::to_string(c.alarm) + ",\"timestamp\":\"2026-12-26 10:00:00\"}}\n");
  }
  // SetUp doesn't reset this global, so the test does.
  slave_config_file.setSerialNumber(0);
}

// With slave_config_status 0 the available current is the effective minimum, 8 sent as 8000; with
// 1 it is slave_ev_available_current, 20 sent as 20000. The master-lost kind sends the minimum
// again although the status is still 1.
TEST_F(BusGatewayTest, SenderKindsAndAlarmPost) {
  slave_config_file.setEffectiveMin(8);
  slave_config_status = 0;
  zeromqSenderFunction(kAvailableCurrent);
  slave_config_status = 1;
  slave_ev_available_current = 20;
  zeromqSenderFunction(kAvailableCurrent);
  zeromqSenderFunction(kAvailableCurrentMasterLost);
  zeromqSenderFunction(kSlaveParametersRequest);
  zeromqSenderFunction(4); // no such kind
  // Five calls, four frames: the unknown kind 4 sends nothing.
  ASSERT_EQ(bus.frames.size(), 4u);
  EXPECT_NE(bus.frames[0].find("\"current\":8000"), std::string::npos);
  EXPECT_NE(bus.frames[1].find("\"current\":20000"), std::string::npos);
  EXPECT_NE(bus.frames[2].find("\"current\":8000"), std::string::npos);
  EXPECT_EQ(bus.frames[3], build_slave_parameters_request());

  dlm_slave_alarm_info(1, dlbmStop, 1);
  ASSERT_EQ(poster.posted.size(), 1u);
  EXPECT_EQ(poster.posted[0].key, 2239);
  EXPECT_EQ(poster.posted[0].id, 4);
  ASSERT_EQ(poster.posted[0].payload.size(), 48u);
  const auto alarm = poster.payloadAs<DlmAlarmInfo>(0);
  EXPECT_EQ(alarm.role, 1u);
  EXPECT_EQ(alarm.alarm_id, 5u);
  EXPECT_EQ(alarm.detail, 1u);
  EXPECT_EQ(std::strlen(alarm.timestamp), 19u);
  // Cleared here because SetUp leaves these two alone.
  slave_config_status = 0;
  slave_ev_available_current = 0;
}
