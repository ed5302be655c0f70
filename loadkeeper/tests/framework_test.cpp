// Critical sections, the timer service, the settings marker, the station
// tables and the pieces of the fatal-signal path.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "crash_report.h"
#include "critical_section.h"
#include "fakes.h"
#include "master_tables.h"
#include "command_line.h"
#include "simulation.h"
#include "stop_signals.h"
#include "station_files.h"
#include "temp_folder.h"
#include "timer_service.h"

using namespace std::chrono_literals;

// Valid ids run from 0 to 8; 9 and -1 give a null pointer instead of an element.
TEST(CriticalSectionTest, ElementsByIdAndTheThreeInUse) {
  init_critical_section_variables();
  EXPECT_EQ(get_critical_section_elem(&critical_section_manager, 8), &critical_section_manager.elems[8]);
  EXPECT_EQ(get_critical_section_elem(&critical_section_manager, 9), nullptr);
  EXPECT_EQ(get_critical_section_elem(&critical_section_manager, -1), nullptr);
  EXPECT_EQ(dhcp_config_cs_elem_ptr->id, 6u);
  EXPECT_EQ(auto_int_config_cs_elem_ptr->id, 7u);
  EXPECT_EQ(file_write_cs_elem_ptr->id, 8u);
  critical_section_lock(file_write_cs_elem_ptr);
  EXPECT_EQ(file_write_cs_elem_ptr->cse_lock_state, 1);
  critical_section_unlock(file_write_cs_elem_ptr);
  EXPECT_EQ(file_write_cs_elem_ptr->cse_lock_state, 0);
  // An absent element is only logged.
  critical_section_lock(nullptr);
  critical_section_unlock(nullptr);
}

// Run under ThreadSanitizer, this shows a state read outside its mutex.
TEST(CriticalSectionTest, HoldersTakeTurnsWithoutMisuse) {
  init_critical_section_variables();
  // A plain int on purpose: without the section, increments from two threads could be lost and the
  // sum fall short of 2 * 2000 = 4000.
  int shared = 0;
  auto worker = [&shared] {
    for (int i = 0; i < 2000; ++i) {
      // Scoped to one pass of the loop, so the section is released and taken again for each
      // increment and the threads can alternate.
      CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
      ++shared;
    }
  };
  std::thread first(worker), second(worker);
  first.join();
  second.join();
  EXPECT_EQ(shared, 4000);
  EXPECT_EQ(auto_int_config_cs_elem_ptr->cse_lock_state, 0);
}

// The log lines go to stdout, which death tests do not see: the exit status tells.
TEST(CriticalSectionDeathTest, MisuseEndsTheProgram) {
  // The threadsafe style starts the test program afresh for each child instead of only forking, so
  // the set-up below runs again there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  init_critical_section_variables();
  // Unlocking a section that nobody holds is misuse and ends with status 1.
  EXPECT_EXIT(critical_section_unlock(file_write_cs_elem_ptr), ::testing::ExitedWithCode(1), "");
  // A second lock by the same thread must end the program; waiting would hang, as the holder
  // itself could never release it.
  EXPECT_EXIT(
      {
        critical_section_lock(auto_int_config_cs_elem_ptr);
        critical_section_lock(auto_int_config_cs_elem_ptr);
      },
      ::testing::ExitedWithCode(1), "");
  // Released by a thread that does not hold it.
  EXPECT_EXIT(
      {
        critical_section_lock(dhcp_config_cs_elem_ptr);
        std::thread([] { critical_section_unlock(dhcp_config_cs_elem_ptr); }).join();
      },
      ::testing::ExitedWithCode(1), "");
}

namespace {
// At namespace scope because the callback receives only a uint32_t and has no way to carry a
// counter of its own.
std::atomic<int> fired{0};
void count_firing(uint32_t) { ++fired; }
} // namespace

TEST(TimerServiceTest, SingleShotFiresOnceAndLateReadsRunOnce) {
  RecordingPoster poster;
  fired = 0;
  EXPECT_EQ(start_timer(20, count_firing, SINGLE_SHOT) != 0, true);
  // There is no sleep here, so the five passes have to outlast the timer by themselves; the count
  // of 1 also shows that it does not fire again.
  for (int pass = 0; pass < 5; ++pass)
    timer_service_poll_once();
  EXPECT_EQ(fired, 1);

  // Held up for several periods: the next pass runs the callback once.
  fired = 0;
  // An id of 0 would mean no timer, and the checks after it would say nothing.
  ASSERT_NE(start_timer(10, count_firing, PERIODIC), 0u);
  // Long enough for several periods of 10 to expire before anyone polls; the single pass must fold
  // them into one call.
  std::this_thread::sleep_for(60ms);
  timer_service_poll_once();
  EXPECT_EQ(fired, 1);
}

TEST(TimerServiceTest, TickGoesToTheFiveQueuesWithoutWaiting) {
  RecordingPoster poster;
  time_handler1(1);
  // Asserted before the loop indexes the five entries.
  ASSERT_EQ(poster.posted.size(), 5u);
  for (int n = 0; n < 5; ++n) {
    // The keys are consecutive, 2235 to 2239, and posted in that order.
    EXPECT_EQ(poster.posted[n].key, 2235 + n);
    EXPECT_EQ(poster.posted[n].id, 0);
    EXPECT_TRUE(poster.posted[n].dont_wait);
  }
}

class StationFilesTest : public ::testing::Test {
protected:
  // Points the global marker path into a folder of this test, so the marker functions never touch
  // a real station's file.
  void SetUp() override { config_marker_path = folder.file("config.txt"); }
  TempFolder folder;
};

TEST_F(StationFilesTest, MarkerSaysOkOnlyWithOkAndANewline) {
  const struct {
    const char *content;
    int result;
  } cases[] = {{"OK\n", 1}, {"NOTOK\n", 0}, {"", 0}, {"OK", 0}, {"OK\n\n", 0}};
  for (const auto &c : cases) {
    // The temporary stream closes at the end of the statement, so the content is on file before it
    // is read; opening it also empties the previous case.
    std::ofstream(config_marker_path) << c.content;
    EXPECT_EQ(config_maintenance_function(), c.result) << c.content;
  }
  // The reader refuses "OK" without a newline, so this passes only if the writer adds one.
  write_config_marker("OK");
  EXPECT_EQ(config_maintenance_function(), 1);
}

TEST(StationFilesDeathTest, MissingMarkerEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  config_marker_path = "/nonexistent-station-folder/config.txt";
  EXPECT_EXIT(config_maintenance_function(), ::testing::ExitedWithCode(1), "");
}

TEST_F(StationFilesTest, CommandsRunWithoutAShell) {
  // A shell would split this name at the semicolon and run echo as a second command; started
  // directly, touch creates one file with the whole name.
  const std::string target = folder.file("touched;echo");
  const char *const touch[] = {"touch", target.c_str(), nullptr};
  EXPECT_EQ(run_command(touch), 0);
  EXPECT_TRUE(std::ifstream(target).is_open());
  const char *const missing[] = {"/nonexistent/program", nullptr};
  // 127 is also the status a shell gives for a command it cannot find.
  EXPECT_EQ(run_command(missing), 127);
}

// A row with the same serial wins, then the last empty row, then row 0. The function only picks
// the index; the caller fills the row in.
TEST(MasterTablesTest, SlotRuleAndPurge) {
  std::memset(slave_config_parameters_response_file, 0, sizeof(slave_config_parameters_response_file));
  for (int row = 0; row < kMasterTableRows; ++row)
    slave_config_parameters_response_file[row].serial_number = 100 + row;
  slave_config_parameters_response_file[3].serial_number = 0;
  slave_config_parameters_response_file[9].serial_number = 0;
  EXPECT_EQ(place_slave_config_row(12), 9); // the last empty row
  // Rows 3 and 9 are still empty here, so the answer 20 shows that a matching serial goes before a
  // free row.
  slave_config_parameters_response_file[20].serial_number = 12;
  EXPECT_EQ(place_slave_config_row(12), 20);
  slave_config_parameters_response_file[3].serial_number = 1;
  slave_config_parameters_response_file[9].serial_number = 2;
  EXPECT_EQ(place_slave_config_row(999), 0); // full: row 0 is overwritten
  EXPECT_EQ(find_slave_config_row(12), 20);
  EXPECT_EQ(find_slave_config_row(999), -1);

  std::memset(master_cp_information_file, 0, sizeof(master_cp_information_file));
  master_cp_information_file[2] = {12, 2, {6, 6, 6}};
  master_cp_information_file[7] = {13, 2, {6, 6, 6}};
  slave_config_parameters_response_file[20].phase_connection_sequence[0] = 2;
  slave_config_parameters_response_file[20].ip_addr = 0x0100007f;
  // The argument lists the serials to keep: 13 stays, while 12 leaves both tables.
  purge_master_tables({13});
  EXPECT_EQ(master_cp_information_file[2].serial_number, 0u);
  EXPECT_EQ(master_cp_information_file[7].serial_number, 13u);
  EXPECT_EQ(slave_config_parameters_response_file[20].serial_number, 0u);
  EXPECT_EQ(slave_config_parameters_response_file[20].phase_connection_sequence[0], 0);
  // A purged row gets its phase order back, with 0 at index 0 and 2 at index 2, but keeps its IP
  // address.
  EXPECT_EQ(slave_config_parameters_response_file[20].phase_connection_sequence[2], 2);
  EXPECT_EQ(slave_config_parameters_response_file[20].ip_addr, 0x0100007fu);
  // An empty keep list clears every row.
  purge_master_tables({});
  for (int row = 0; row < kMasterTableRows; ++row) {
    EXPECT_EQ(master_cp_information_file[row].serial_number, 0u);
    EXPECT_EQ(slave_config_parameters_response_file[row].serial_number, 0u);
  }
}

TEST(CrashReportTest, LocalTimeWithoutTheLibrary) {
  // 19 characters and the terminator.
  char out[20];
  format_local_time(0, 0, ' ', ':', out);
  EXPECT_STREQ(out, "1970-01-01 00:00:00");
  format_local_time(1798280569, 3600, '_', '-', out);
  EXPECT_STREQ(out, "2026-12-26_11-22-49");
  // The offset of -60 s crosses midnight, back from the leap day to 28 February.
  format_local_time(951782400, -60, ' ', ':', out); // 2000-02-29 00:00 UTC
  EXPECT_STREQ(out, "2000-02-28 23:59:00");
}

TEST(CrashReportTest, AnswerBytesArePrintable) {
  char answer[] = "ok\x1b[2J\n\x7f!";
  // The length leaves out the terminator, which must survive for the comparison. Escape, newline
  // and DEL each become one dot, so the text keeps its length.
  make_printable(answer, sizeof(answer) - 1);
  EXPECT_STREQ(answer, "ok.[2J..!");
}

TEST(CrashReportTest, FatalLineAsTheLoggerWritesIt) {
  char stamp[20];
  format_log_time(1797321909, 3600, stamp); // 2026-12-15 08:05:09 UTC
  EXPECT_STREQ(stamp, "15.12.2026-09:05:09");
  // Without a colour the level stands plain in its brackets; with one, the reset code follows the
  // level so that the message is not coloured. The final newline belongs to the message.
  const SignalText file = log_line_text(stamp, nullptr, "EMERG", "sw error stop\n");
  EXPECT_EQ(std::string(file.text, file.length), "15.12.2026-09:05:09 [EMERG] sw error stop\n");
  const SignalText console = log_line_text(stamp, "\033[41m", "EMERG", "abort stop\n");
  EXPECT_EQ(std::string(console.text, console.length), "15.12.2026-09:05:09 [\033[41mEMERG\033[0m] abort stop\n");
}

TEST(CommandLineTest, CrashReportAddressAndNoneOrSlaveAndAnAddress) {
  const struct {
    std::vector<const char *> args;
    bool accepted;
    uint8_t simulation;
    const char *crash_report;
  } cases[] = {{{"loadkeeper"}, true, 0, "127.0.0.1"},
               {{"loadkeeper", "slave"}, false, 0, "127.0.0.1"},
               {{"loadkeeper", "master", "192.0.2.7"}, false, 0, "127.0.0.1"},
               {{"loadkeeper", "slave", "192.0.2"}, false, 0, "127.0.0.1"},
               {{"loadkeeper", "slave", "192.0.2.7.1"}, false, 0, "127.0.0.1"},
               {{"loadkeeper", "slave", "1.2.3.4", "x"}, false, 0, "127.0.0.1"},
               {{"loadkeeper", "slave", "192.0.2.7"}, true, 1, "127.0.0.1"},
               {{"loadkeeper", "--crash-report-address", "192.0.2.9"}, true, 0, "192.0.2.9"},
               {{"loadkeeper", "slave", "192.0.2.7", "--crash-report-address", "192.0.2.9"}, true, 1, "192.0.2.9"},
               {{"loadkeeper", "--crash-report-address"}, false, 0, "127.0.0.1"},
               {{"loadkeeper", "--crash-report-address", "crash.example"}, false, 0, "127.0.0.1"}};
  for (const auto &c : cases) {
    // The parser writes to these globals, so each case starts from the defaults; a refused command
    // line must leave them there.
    simulation_mode = 0;
    crash_report_address = "127.0.0.1";
    std::vector<char *> argv;
    for (const char *arg : c.args)
      argv.push_back(const_cast<char *>(arg));
    EXPECT_EQ(parse_command_line(static_cast<int>(argv.size()), argv.data()), c.accepted) << c.args.size();
    EXPECT_EQ(simulation_mode, c.simulation);
    EXPECT_EQ(crash_report_address, c.crash_report) << c.args.size();
  }
  crash_report_address = "127.0.0.1";
  EXPECT_STREQ(master_ip_addr_str, "192.0.2.7");
  EXPECT_EQ(master_ip_addr, 0x070200c0u);
}
