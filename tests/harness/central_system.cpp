/*
 * Runs a node server as a child process and talks to it in two directions: commands go to its
 * stdin as one JSON object per line, and what it does is read back from a file of JSON lines that
 * the waits poll. start() has to succeed before any command, since it opens the pipe and sets the
 * port. firstRecord_ marks where this object's records begin in the file. Each command carries a
 * sequence number, by which its confirmation is found among the records.
 */
#include "central_system.h"
#include "station_files.h"

#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace harness {

namespace {

// Binding with port 0 left in the address lets the kernel pick a free port, which getsockname then
// reads back. The socket is closed before returning so that the server can bind the port itself.
int freeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace

void CentralSystem::start(const Options &options)
{
    port_ = options.port ? options.port : freeLoopbackPort();
    tls_ = !options.tlsCert.empty();
    recordFile_ = recordsDirectory() + "/central-system.jsonl";
    firstRecord_ = readLines(recordFile_).size();  // an earlier run's records are not ours
    std::vector<std::string> argv = {"node", sourcePath("station-sim/central-system/server.js"),
                                     "--port", std::to_string(port_),
                                     "--record", recordFile_,
                                     "--heartbeat-interval", std::to_string(options.heartbeatInterval),
                                     "--boot-status", options.bootStatus};
    if (!options.password.empty())
        argv.insert(argv.end(), {"--password", options.password});
    if (tls_)
        argv.insert(argv.end(), {"--tls-cert", options.tlsCert, "--tls-key", options.tlsKey});
    ChildProcess::Options processOptions;
    processOptions.outputFile = recordsDirectory() + "/central-system.out";
    // command() writes to this pipe, so without it no command could be sent.
    processOptions.pipeStdin = true;
    process_.start(argv, processOptions);
    // value() falls back to the given default, so records without these members simply do not
    // match.
    auto listening = [&](const Record &record) {
        return record.value("event", "") == "listening" && record.value("port", 0) == port_;
    };
    // Polls until the server reports its own port. On a timeout the child's output goes into the
    // exception, as it usually tells why node did not come up.
    if (!waitFor(listening, std::chrono::seconds(15)))
        throw std::runtime_error("central system did not start:\n" + process_.output());
}

void CentralSystem::stop() { process_.stop(); }

void CentralSystem::startAgain(const Options &options)
{
    size_t firstRecord = firstRecord_;
    Options same = options;
    same.port = port_;
    start(same);
    firstRecord_ = firstRecord;
}

std::string CentralSystem::url() const
{
    return std::string(tls_ ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port_);
}

// Reads the file again on each call. Positions in the returned vector count from firstRecord_, not
// from the start of the file.
std::vector<CentralSystem::Record> CentralSystem::records() const
{
    std::vector<Record> records;
    std::vector<std::string> lines = readLines(recordFile_);
    for (size_t i = firstRecord_; i < lines.size(); ++i) {
        // Parses without exceptions: a last line that is only half written is left out now and
        // read whole by a later call.
        Record record = Record::parse(lines[i], nullptr, false);
        if (!record.is_discarded())
            records.push_back(std::move(record));
    }
    return records;
}

// Returns the first match at or after position from. To look only at what happens after some step,
// take records().size() before it and pass that. The records are scanned before the deadline is
// checked, so even a timeout of 0 looks once.
std::optional<CentralSystem::Record> CentralSystem::waitFor(const RecordPredicate &match,
                                                            std::chrono::milliseconds timeout, size_t from) const
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::vector<Record> all = records();
        for (size_t i = from; i < all.size(); ++i) {
            if (match(all[i]))
                return all[i];
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::optional<CentralSystem::Record> CentralSystem::waitForCall(const std::string &action,
                                                                std::chrono::milliseconds timeout,
                                                                size_t from) const
{
    return waitFor(
        [&](const Record &record) {
            // The default of true for outbound keeps a record without that member from counting as
            // a call made by the station.
            return record.value("event", "") == "call" && !record.value("outbound", true) &&
                   record.value("method", "") == action;
        },
        timeout, from);
}

std::vector<CentralSystem::Record> CentralSystem::validationFailures() const
{
    std::vector<Record> failures;
    for (Record &record : records()) {
        std::string event = record.value("event", "");
        if (event == "strictValidationFailure" || event == "badMessage")
            failures.push_back(std::move(record));
    }
    return failures;
}

// Takes its argument by value because it adds the sequence number to it. Throws when the server
// refuses the command or does not confirm it within 5 s.
void CentralSystem::command(nlohmann::json command)
{
    // The counter is not reset by start(). After startAgain() the old confirmations are visible
    // again, and a number used twice would match one of them at once.
    int seq = ++lastSeq_;
    command["seq"] = seq;
    bool isCall = command["cmd"] == "call";
    process_.writeStdin(command.dump() + "\n");
    if (isCall)
        return;  // its result arrives later as commandResult or commandError
    // commandError ends the wait too, so a refused command fails right away and not after the full
    // 5 s.
    auto done = [seq](const Record &record) {
        std::string event = record.value("event", "");
        return (event == "commandDone" || event == "commandError") && record.value("seq", 0) == seq;
    };
    std::optional<Record> result = waitFor(done, std::chrono::seconds(5));
    if (!result || result->value("event", "") != "commandDone")
        throw std::runtime_error("central system did not take " + command.dump() +
                                 (result ? ": " + result->dump() : std::string()));
}

// Returns once the command is written, not when the station has answered. The tag is what lets a
// test find its own result among the records.
void CentralSystem::call(const std::string &action, const nlohmann::json &params, const std::string &tag)
{
    command({{"cmd", "call"}, {"action", action}, {"params", params}, {"tag", tag}});
}

// This and the next two methods send the same "answer" command: with a result it sets the answer,
// with noReply it suppresses it, and with neither it goes back to the default.
void CentralSystem::setAnswer(const std::string &action, const nlohmann::json &result)
{
    command({{"cmd", "answer"}, {"action", action}, {"result", result}});
}

void CentralSystem::noAnswer(const std::string &action)
{
    command({{"cmd", "answer"}, {"action", action}, {"noReply", true}});
}

void CentralSystem::defaultAnswer(const std::string &action) { command({{"cmd", "answer"}, {"action", action}}); }

void CentralSystem::setIdTagStatus(const std::string &idTag, const std::string &status)
{
    command({{"cmd", "idTag"}, {"idTag", idTag}, {"status", status}});
}

void CentralSystem::noAnswerForIdTag(const std::string &idTag)
{
    command({{"cmd", "idTag"}, {"idTag", idTag}, {"noReply", true}});
}

void CentralSystem::sendRaw(const std::string &message) { command({{"cmd", "raw"}, {"message", message}}); }

void CentralSystem::sendFragments(const std::string &message, int pieces)
{
    command({{"cmd", "fragments"}, {"message", message}, {"pieces", pieces}});
}

void CentralSystem::closeConnection() { command({{"cmd", "close"}}); }

}  // namespace harness
