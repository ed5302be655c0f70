/*
 * Checks what a restart takes back from the saved JSON file and how the periodic refresh keeps
 * that file recent. Each test writes a file with chosen ages, calls one of the two functions under
 * test, then looks at the global table, start_time and the file itself. The functions find the
 * file through the global working_parameter_file, which SetUp points into the test's folder. They
 * run on the real clock, so times they set are checked as not earlier than now.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "critical_section.h"
#include "working_parameter_restore.h"
#include "temp_folder.h"
#include "working_parameters.h"

namespace {

// The serial, place and age vary between tests; the rest describes a plain three-phase vehicle.
Json::Value vehicle_row(uint64_t serial, int vehicle_row, int64_t timestamp) {
  Json::Value row(Json::objectValue);
  row["serial_no"] = Json::UInt64(serial);
  row["vehicle_row"] = vehicle_row;
  row["timestamp"] = Json::Int64(timestamp);
  row["vip"] = 0;
  row["phase_no"] = 3;
  row["ev_type"] = 1;
  row["connection_time"] = 2;
  row["charging_time"] = 0;
  row["phase_type"] = 1;
  Json::Value currents(Json::arrayValue);
  for (int p = 0; p < 3; ++p) {
    Json::Value phase(Json::objectValue);
    // The current differs by phase, 10, 11 and 12, so a mix-up of phases would show.
    phase["instant_charge_current"] = 10 + p;
    phase["instant_available_current"] = 12;
    phase["instant_min_current"] = 6;
    phase["instant_max_current"] = 32;
    currents.append(phase);
  }
  row["current_file"] = currents;
  return row;
}

class RestoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    init_critical_section_variables();
    path = folder.file("device_working_parameters.json");
    working_parameter_file.setPath(path);
    evcs_working_parameters_init();
    start_time = 0;
    now = std::time(nullptr);
  }

  // The file's age is set apart from the ages of its rows, because the two are judged separately.
  void writeFile(int64_t file_age, const std::vector<Json::Value> &rows) {
    Json::Value root(Json::objectValue);
    root["timestamp"] = Json::Int64(now - file_age);
    root["num_of_entry"] = static_cast<int>(rows.size());
    root["vehicle_info"] = Json::Value(Json::arrayValue);
    for (const Json::Value &row : rows) root["vehicle_info"].append(row);
    ASSERT_TRUE(write_working_file(path, root));
  }
  Json::Value readFile() {
    std::ifstream in(path);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors));
    return root;
  }

  TempFolder folder;
  std::string path;
  int64_t now = 0;
};

TEST_F(RestoreTest, OnlyFreshRowsOfAFreshFileComeBackAndTheFileStartsClean) {
  writeFile(100, {vehicle_row(11, 0, now - 50), vehicle_row(22, 1, now - 500)});
  get_previous_working_parameters_function();
  // The stale row still counts: both numbers are 2 although only index 0 is filled. Index 1 stays
  // zeroed and keeps its slot.
  EXPECT_EQ(evcs_working_parameters.num_of_entry, 2);
  EXPECT_EQ(evcs_working_parameters.next_row, 2);
  EXPECT_EQ(evcs_working_parameters.timestamp, static_cast<int32_t>(now - 100));
  EXPECT_EQ(evcs_working_parameters.rows[0].serial_no, 11u);
  EXPECT_EQ(evcs_working_parameters.rows[0].connection_time, 2);
  EXPECT_EQ(evcs_working_parameters.rows[0].instant_charge_current[2], 12);
  EXPECT_EQ(evcs_working_parameters.rows[1].serial_no, 0u) << "500 s old";
  EXPECT_GE(start_time, static_cast<int32_t>(now));
  // A successful restore empties the file to a bare object, so the same rows are not restored
  // twice.
  EXPECT_EQ(readFile(), Json::Value(Json::objectValue));
}

TEST_F(RestoreTest, StaleOrOverfullFilesRestoreNothing) {
  // The row is brand new but the file is 180 seconds old, and that alone rejects everything. The
  // limit is exclusive: 180 is already too old. start_time stays 0, yet the file is still emptied.
  writeFile(180, {vehicle_row(11, 0, now)});
  get_previous_working_parameters_function();
  EXPECT_EQ(evcs_working_parameters.num_of_entry, 0);
  EXPECT_EQ(start_time, 0);
  EXPECT_EQ(readFile(), Json::Value(Json::objectValue));

  std::vector<Json::Value> rows;
  // 33 rows are refused as a whole and not cut to fit, so even the first slot stays zeroed. Unlike
  // a stale file, this one is not emptied.
  for (int i = 0; i < 33; ++i) rows.push_back(vehicle_row(100 + i, i, now));
  writeFile(10, rows);
  const Json::Value before = readFile();
  get_previous_working_parameters_function();
  EXPECT_EQ(evcs_working_parameters.num_of_entry, 0);
  EXPECT_EQ(evcs_working_parameters.rows[0].serial_no, 0u);
  EXPECT_EQ(readFile(), before) << "left as it is";

  std::ofstream(path, std::ios::trunc) << "not json";
  get_previous_working_parameters_function(); // logged, nothing else
  EXPECT_EQ(evcs_working_parameters.num_of_entry, 0);
}

TEST_F(RestoreTest, RefreshMovesEveryTimestampToNow) {
  writeFile(150, {vehicle_row(11, 0, now - 150), vehicle_row(22, 1, now - 120)});
  periodic_file_timestamp_update_function();
  const Json::Value root = readFile();
  // now was taken in SetUp, so the refreshed times may be equal or slightly later.
  EXPECT_GE(root["timestamp"].asInt64(), now);
  EXPECT_GE(root["vehicle_info"][0]["timestamp"].asInt64(), now);
  EXPECT_GE(root["vehicle_info"][1]["timestamp"].asInt64(), now);
  EXPECT_EQ(root["vehicle_info"][1]["serial_no"].asUInt64(), 22u);

  // An empty object stays empty: the refresh must not add a timestamp to a file without vehicles.
  ASSERT_TRUE(write_working_file(path, Json::Value(Json::objectValue)));
  periodic_file_timestamp_update_function();
  EXPECT_EQ(readFile(), Json::Value(Json::objectValue));
}

} // namespace
