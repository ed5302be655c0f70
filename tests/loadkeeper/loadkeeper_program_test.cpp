// The load manager as a whole, in its own sandbox, against the stand-in agent.
#include "child_process.h"
#include "frame.h"
#include "station_agent.h"
#include "station_files.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <sys/msg.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The tests compare the whole content, newline included: "NOTOK\n" after a start and "OK\n" once
// settings were accepted.
const char kMarker[] = "/var/lib/holmak/config.txt";
// Counts the bytes after mtype, as msgsnd does.
const size_t kQueueMessageSize = 432;

std::string dayLog() { return harness::todayLogFile("/var/log/dlm"); }

// A missing file reads as empty and so counts as not there yet. The deadline is tested before the
// read, so a timeout of zero returns false without looking.
bool waitForFile(const std::string &path, const std::string &content, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (harness::readFile(path) == content)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::vector<std::string> errLogFiles()
{
    std::vector<std::string> files;
    if (DIR *dir = opendir("/var/lib/holmak")) {
        while (dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The suffix has 11 characters. The length test demands something before it and keeps
            // size() - 11 from wrapping on short names.
            if (name.size() > 11 && name.compare(name.size() - 11, 11, "_ErrLog.txt") == 0)
                files.push_back("/var/lib/holmak/" + name);
        }
        closedir(dir);
    }
    return files;
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure here
// ends this helper, while the calling test goes on.
void postRaw(int key, unsigned char id, size_t size)
{
    // IPC_CREAT lets a test fill the queue before the program has started.
    const int queue = msgget(key, IPC_CREAT | 0600);
    ASSERT_GE(queue, 0);
    struct {
        long mtype;
        unsigned char mtext[1024];
    } message{};
    // msgsnd rejects a type that is not positive.
    message.mtype = 1;
    // The id sits at offset 20 of the text. The other bytes stay zero from the initializer.
    message.mtext[20] = id;
    // The size leaves out mtype and may go up to the 1024 bytes of mtext. With IPC_NOWAIT a full
    // queue fails the assertion instead of hanging the test.
    ASSERT_EQ(msgsnd(queue, &message, size, IPC_NOWAIT), 0);
}

// A crash-report endpoint on port 8080 of a loopback address: takes one
// connection, keeps what came and answers with a text that holds control bytes.
class CrashEndpoint {
public:
    // Binding and listening happen here rather than in the thread, so a program that crashes right
    // after construction can already connect, and listening() has its final value.
    explicit CrashEndpoint(const char *address)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        // Lets the bind succeed while a connection of an earlier run is still in TIME_WAIT.
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(8080);
        inet_pton(AF_INET, address, &where.sin_addr);
        listening_ = bind(listener_, reinterpret_cast<sockaddr *>(&where), sizeof(where)) == 0 &&
                     listen(listener_, 1) == 0;
        if (listening_)
            thread_ = std::thread([this] {
                // When the destructor shuts the listener down first, accept fails, recv on -1
                // fails as well, and hello_ stays empty.
                const int peer = accept(listener_, nullptr, nullptr);
                char buffer[64] = {};
                const ssize_t count = recv(peer, buffer, sizeof(buffer), 0);
                if (count > 0)
                    hello_.assign(buffer, static_cast<size_t>(count));
                // Byte 0x1b is ESC. The crash test expects "thanks.[2J" in the program's output,
                // with a dot in its place. The send below leaves out the closing NUL.
                const char answer[] = "thanks\x1b[2J";
                send(peer, answer, sizeof(answer) - 1, 0);
                close(peer);
            });
    }
    ~CrashEndpoint()
    {
        // On Linux this wakes a thread still blocked in accept, without which the join would wait
        // forever. The descriptor is closed after the join, so the thread cannot meet a reused
        // number.
        shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        close(listener_);
    }
    bool listening() const { return listening_; }
    // What came, once the connection is over.
    std::string hello()
    {
        // The join waits for the thread to finish and makes its write to hello_ visible here
        // without a lock. A second call finds nothing to join and returns the same text.
        if (thread_.joinable())
            thread_.join();
        return hello_;
    }

private:
    int listener_ = -1;
    bool listening_ = false;
    std::string hello_;
    std::thread thread_;
};

// Members are destroyed in reverse order, so a program still running after a failed assertion is
// stopped while the agent exists. logStart separates the lines of the current run from older ones
// in the same day log.
class LoadKeeperProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The result is ignored because the directory may remain from an earlier test.
        mkdir("/var/lib/holmak", 0755);
        agent.start();
        // The day log is appended to by several tests, so lines before this index belong to
        // earlier runs.
        logStart = harness::lineCount(dayLog());
    }

    void start(const std::vector<std::string> &args = {})
    {
        std::vector<std::string> argv = {harness::binaryPath("loadkeeper/loadkeeper")};
        argv.insert(argv.end(), args.begin(), args.end());
        program.start(argv);
    }

    std::optional<std::string> waitForLog(const std::string &pattern, std::chrono::milliseconds timeout = 10s)
    {
        // The pattern is a regular expression searched anywhere in the line, so literal brackets,
        // dots and question marks need escaping.
        return harness::waitForLine(dayLog(), std::regex(pattern), timeout, logStart);
    }

    standins::StationAgent agent;
    harness::ChildProcess program;
    size_t logStart = 0;
};

TEST_F(LoadKeeperProgram, SettingsFromTheAgentMarkTheStationConfigured)
{
    // Both files get old content so that the checks for empty files below prove that the program
    // cleared them.
    std::ofstream("/etc/ipsec.conf") << "conn old\n";
    std::ofstream("/etc/ipsec.secrets") << ": PSK secret\n";
    start();
    ASSERT_TRUE(waitForLog("LBClientProc messageExec")) << program.output();
    // The settings requests have not gone out this early, so the marker must still show the
    // unconfigured state.
    EXPECT_EQ(harness::readFile(kMarker), "NOTOK\n");
    EXPECT_EQ(harness::readFile("/etc/ipsec.conf"), "");
    EXPECT_EQ(harness::readFile("/etc/ipsec.secrets"), "");
    const std::vector<std::string> commands = harness::commandsLog();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "ipsec stop"), commands.end());
    // Without IPC_CREAT msgget finds existing queues only, so success shows that the program made
    // the five keys 2235 to 2239.
    for (int key = 2235; key <= 2239; ++key)
        EXPECT_GE(msgget(key, 0), 0) << key;

    // Five seconds after the start both requests go out, the settings come back.
    ASSERT_TRUE(agent.waitFor(standins::receivedFrom("DLM", "dlmSettingsRequest"), 10s));
    ASSERT_TRUE(agent.waitFor(standins::receivedFrom("DLM", "dlmSlaveParametersRequest"), 2s));
    EXPECT_TRUE(waitForFile(kMarker, "OK\n", 5s)) << harness::readFile(kMarker);
    EXPECT_TRUE(waitForLog("dlm_config_setting_function start\\?"));
    for (const standins::Frame &frame : agent.frames()) {
        // The agent's list holds both directions, and only frames it received carry the program's
        // requests.
        if (frame.direction != standins::Frame::Direction::In)
            continue;
        const std::string type = standins::messageType(frame.body);
        if (type == "dlmSettingsRequest") {
            // The comparison is byte for byte: this request ends in a newline, the one for the
            // slave parameters does not.
            EXPECT_EQ(frame.body, "{\"dlmSettingsRequest\":\"\"}\n");
        } else if (type == "dlmSlaveParametersRequest") {
            EXPECT_EQ(frame.body, "{\"dlmSlaveParametersRequest\":\"\"}");
        }
    }
    program.stop();
}

TEST_F(LoadKeeperProgram, BadSettingsAreLoggedAndIgnored)
{
    agent.setAnswer("dlmSettingsRequest", {false});
    start();
    ASSERT_TRUE(agent.waitFor(standins::receivedFrom("DLM", "dlmSettingsRequest"), 10s));
    // The first frame is valid JSON with text where a number belongs. The second lacks both
    // closing braces, so it fails earlier, in the parser, and gets another log line.
    agent.sendTo("DLM", R"({"dlmSettingsResponse":{"cpRole":"Master","totalCurrentLimitPerPhase":"lots"}})");
    agent.sendTo("DLM", R"({"dlmSettingsResponse":{"cpRole":"Master")");
    EXPECT_TRUE(waitForLog("\\[ERR\\] dlmSettingsResponse dropped: \"totalCurrentLimitPerPhase\" is not an integer"));
    EXPECT_TRUE(waitForLog("\\[ERR\\] bus frame dlmSettingsResponse is no JSON object"));
    // Checked after both error lines, when the bad frames have been handled. The good settings
    // that follow show that the program still accepts input.
    EXPECT_EQ(harness::readFile(kMarker), "NOTOK\n");

    agent.sendDlmSettings();
    EXPECT_TRUE(waitForFile(kMarker, "OK\n", 5s)) << harness::readFile(kMarker);
    program.stop();
}

TEST_F(LoadKeeperProgram, SigtermPostsTheAlarmAndExitsWithOne)
{
    start();
    ASSERT_TRUE(waitForLog("maintenance timer: 1")) << program.output();
    const size_t before = errLogFiles().size();
    const auto started = std::chrono::steady_clock::now();
    // The grace time is longer than the default so that the program can end by itself. A SIGKILL
    // would make WIFEXITED false.
    const int status = program.stop(5000ms);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The exit is expected to take about a second after SIGTERM. The bound of 900 ms leaves some
    // slack.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 900ms);
    EXPECT_TRUE(waitForLog("\\[EMERG\\] manuel stop", 1s));
    EXPECT_TRUE(waitForLog("dlm_slave_alarm_send_function start\\?", 1s));
    // An ordinary stop must leave no trace file, unlike the fatal signals below.
    EXPECT_EQ(errLogFiles().size(), before);
}

// Each fatal signal: its EMERG line on the console and in the day file, one
// trace file, one crash report to the endpoint, exit status 1.
TEST_F(LoadKeeperProgram, FatalSignalsLogTraceAndReportTheCrash)
{
    const struct {
        int signal;
        std::vector<std::string> args;
        const char *endpoint;  // nullptr: nobody listens
        const char *line;
    } cases[] = {{SIGSEGV, {}, "127.0.0.1", "sw error stop"},
                 {SIGABRT, {}, nullptr, "abort stop"},
                 {SIGSEGV, {"--crash-report-address", "127.0.0.2"}, "127.0.0.2", "sw error stop"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        std::unique_ptr<CrashEndpoint> endpoint;
        if (c.endpoint) {
            // Made before the program starts, so the port is open when the crash report goes out.
            // It lives for one case, which lets the next one choose another address or none.
            endpoint = std::make_unique<CrashEndpoint>(c.endpoint);
            ASSERT_TRUE(endpoint->listening());
        }
        // Moved for each case: the first and third expect the same text, and the third must not
        // match the line of the first.
        logStart = harness::lineCount(dayLog());
        start(c.args);
        ASSERT_TRUE(waitForLog("maintenance timer: 1")) << program.output();
        const size_t before = errLogFiles().size();
        kill(program.pid(), c.signal);
        const std::optional<int> status = program.waitForExit(10s);
        ASSERT_TRUE(status);
        // A signal that kills the process would make this false, so it shows that the program
        // handled the signal and exited by itself.
        ASSERT_TRUE(WIFEXITED(*status)) << *status;
        EXPECT_EQ(WEXITSTATUS(*status), 1);
        const std::string stamp = "^\\d\\d\\.\\d\\d\\.\\d{4}-\\d\\d:\\d\\d:\\d\\d ";
        // The process has ended, so the line must already be in the file and one look is enough.
        // The $ rejects trailing text.
        EXPECT_TRUE(waitForLog(stamp + "\\[EMERG\\] " + c.line + "$", 0ms))
            << "the day file has no EMERG line";
        const std::vector<std::string> traces = errLogFiles();
        ASSERT_EQ(traces.size(), before + 1);
        EXPECT_FALSE(harness::readLines(traces.back()).empty());
        const std::string output = program.output();
        // On the console EMERG stands between ANSI colour codes, while the day file has the plain
        // word.
        EXPECT_NE(output.find(std::string("[\033[41mEMERG\033[0m] ") + c.line), std::string::npos) << output;
        if (endpoint) {
            EXPECT_EQ(endpoint->hello(), "Hello from client");
            EXPECT_NE(output.find("thanks.[2J"), std::string::npos) << output;
        } else {
            EXPECT_NE(output.find("Connection Failed"), std::string::npos) << output;
        }
    }
}

TEST_F(LoadKeeperProgram, LeftoverMessagesAreDrainedAndUnknownIdsDropped)
{
    postRaw(2238, 7, kQueueMessageSize);
    postRaw(2238, 1, kQueueMessageSize);
    start();
    ASSERT_TRUE(waitForLog("maintenance timer: 1")) << program.output();
    // The timer line shows that startup is over. Had the leftover id 7 been dispatched instead of
    // drained, its line would be in the log by now.
    EXPECT_FALSE(waitForLog("message id 7 has no handler", 100ms));

    // The same message sent to the running program must be reported, which proves that the silence
    // above came from draining.
    postRaw(2238, 7, kQueueMessageSize);
    ASSERT_TRUE(waitForLog("message id 7 has no handler in queue 2238, dropped"));
    postRaw(2236, 0, 1000); // longer than any queue message
    ASSERT_TRUE(waitForLog("queue message of more than 432 bytes dropped"));
    // Counted after the oversized message was dropped, so the timer line awaited next is a new one
    // and shows that the program still runs.
    const size_t after = harness::lineCount(dayLog());
    EXPECT_TRUE(harness::waitForLine(dayLog(), std::regex("maintenance timer: "), 3s, after));
    program.stop();
}

TEST_F(LoadKeeperProgram, CommandLine)
{
    const struct {
        std::vector<std::string> args;
        const char *line;
    } errors[] = {{{"slave"}, "Parameter Error:"},
                  {{"slave", "1.2.3.4", "x"}, "Parameter Error:"},
                  {{"master", "192.0.2.7"}, "Second parameter must be slave :"},
                  {{"slave", "192.0.2"}, "simulation ip addr is no IPv4 address : 192.0.2"},
                  {{"--crash-report-address", "here"}, "--crash-report-address needs an IPv4 address : here"}};
    for (const auto &error : errors) {
        // Two cases expect the same "Parameter Error:" line, so each one looks only at lines
        // written after this point.
        logStart = harness::lineCount(dayLog());
        start(error.args);
        // Collects the ended child before the next round starts another with the same program
        // object.
        const std::optional<int> status = program.waitForExit(5s);
        ASSERT_TRUE(status);
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_NE(WEXITSTATUS(*status), 0) << error.line;
        EXPECT_TRUE(waitForLog(error.line, 1s)) << error.line;
    }

    logStart = harness::lineCount(dayLog());
    // The accepted form of the arguments, which must get past the parser and on to normal startup.
    start({"slave", "192.0.2.7"});
    EXPECT_TRUE(waitForLog("simulation ip addr : 192\\.0\\.2\\.7"));
    EXPECT_TRUE(waitForLog("LBClientProc messageExec"));
    program.stop();
}

}  // namespace
