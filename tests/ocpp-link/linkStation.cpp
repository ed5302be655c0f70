/*
 * Brings up the whole link for one test and reads back what happened from two sources: the day log
 * of ocpp and the records of the central system. startStation starts the central system first
 * because its URL goes into the databases; startProgram then fills them and starts the agent
 * before ocpp. firstLogLine, taken just before ocpp starts, limits waitForLog and logText to the
 * current run.
 */
#include "linkStation.h"

#include "station_files.h"

const char *const LinkStation::chargePointId = "NQX36-LINK";

// Tests that start several stations in one body call this between cases and the framework calls it
// once more at the end, so the stops also run on parts already stopped.
void LinkStation::TearDown()
{
    ocpp.stop();
    central.stop();
    agent.stop();
}

void LinkStation::startStation(const harness::CentralSystem::Options &options,
                               const std::vector<fixtures::Override> &overrides,
                               const std::function<void()> &beforeProgram)
{
    central.start(options);
    startProgram(central.url(), overrides, beforeProgram);
}

void LinkStation::startProgram(const std::string &centralSystemUrl, const std::vector<fixtures::Override> &overrides,
                               const std::function<void()> &beforeProgram)
{
    // A URL file left by an earlier test would carry over. It goes before the hook runs, because
    // the hook may write a new one.
    std::remove("/var/lib/holmak/connectionURL.json");
    if (beforeProgram)
        beforeProgram();
    std::vector<fixtures::Override> all = {
        {fixtures::Db::Webconfig, "authorizationMode", "mode", "ocppList"},
        {fixtures::Db::Webconfig, "ocppSettings", "centralSystemAddress", centralSystemUrl + "/ocpp"},
        {fixtures::Db::Webconfig, "ocppSettings", "chargePointId", chargePointId},
    };
    all.insert(all.end(), overrides.begin(), overrides.end());
    fixtures::writeAll(all);
    agent.start();
    firstLogLine = logLines();
    ocpp.start({harness::binaryPath("ocpp/ocpp")});
}

bool LinkStation::waitForLog(const std::string &pattern, std::chrono::milliseconds timeout)
{
    return waitForLogFrom(firstLogLine, pattern, timeout);
}

bool LinkStation::waitForLogFrom(size_t from, const std::string &pattern, std::chrono::milliseconds timeout)
{
    return harness::waitForLine(harness::todayLogFile("/var/log/ocpp"), std::regex(pattern), timeout, from)
        .has_value();
}

size_t LinkStation::logLines()
{
    return harness::lineCount(harness::todayLogFile("/var/log/ocpp"));
}

std::string LinkStation::logText()
{
    std::vector<std::string> lines = harness::readLines(harness::todayLogFile("/var/log/ocpp"));
    std::string text;
    for (size_t i = firstLogLine; i < lines.size(); i++)
        text += lines[i] + "\n";
    return text;
}

std::vector<harness::CentralSystem::Record> LinkStation::callsOf(const std::string &action)
{
    std::vector<harness::CentralSystem::Record> calls;
    // Outbound records are calls the central system made itself, so they are left out.
    for (const auto &record : central.records())
        if (record.value("event", "") == "call" && !record.value("outbound", false) &&
            record.value("method", "") == action)
            calls.push_back(record);
    return calls;
}

void LinkStation::expectNoValidationFailures()
{
    for (const auto &failure : central.validationFailures())
        ADD_FAILURE() << "validation failure: " << failure.dump();
}
