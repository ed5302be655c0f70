/*
 * Keeps the connector's availability in a JSON file and in connectorState. Both the start-up read
 * and a write end in applyAvailabilityText, the one place here that changes the value in memory. A
 * write is read back from the file before it is applied.
 */
#include "stateFiles/availabilityFile.h"

#include "json/jsonWriter.h"
#include "logging.h"
#include "records/records.h"
#include "stateFiles/stateFile.h"
#include "station/stationPaths.h"

static const size_t fileCapacity = 1024;
static const unsigned tokenCapacity = 1024;
static const char *const memberNames[] = {"Availability", nullptr};

static std::string availabilityPath()
{
    return holmakPath("changeAvailabiltyFile.json");
}

static void applyAvailabilityText(const std::string &text)
{
    parseStateMembers(text, tokenCapacity, memberNames, false, [](int, const std::string &value) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "- Availability: %.*s\n", static_cast<int>(value.size()), value.c_str());
        // Anything but "0" or "1" is logged and dropped: "2" leaves the availability in memory as
        // it was.
        if (value != "0" && value != "1") {
            logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Availability value ignored: %s\n", value.c_str());
            return;
        }
        std::lock_guard<std::mutex> guard(stateLock);
        connectorState.chargerAvailability = value == "1" ? 1 : 0;
    });
}

void writeConsoleParameters(const std::string &availability)
{
    writeStateObject(availabilityPath(), fileCapacity, true,
                     [&] { jwAddString("Availability", availability.c_str()); });
    std::string text;
    // If the file cannot be read back, memory keeps its earlier value.
    if (readStateFile(availabilityPath(), fileCapacity, text) == 0)
        applyAvailabilityText(text);
}

void readConsoleParameters()
{
    std::string text;
    if (readStateFile(availabilityPath(), fileCapacity, text) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Availability file failed to open.\n");
        // Creates the file and, through the read-back, sets memory to 1.
        writeConsoleParameters("1");
        return;
    }
    if (text.empty()) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "changeAvailability data empty\n");
        // With the empty file gone, the next start takes the branch above and creates it with "1".
        removeStateFile(availabilityPath());
        return;
    }
    applyAvailabilityText(text);
}
