/*
 * Handles a GetDiagnostics call: it clears zip archives from the log folder, decodes the location
 * and two optional times, and passes them with the call's id to a starter function registered
 * beforehand. The location is required and must decode to non-empty text, while a time that is
 * absent or undecodable becomes an empty string. A starter that is unset or returns non-zero is
 * logged, and the call still counts as handled.
 */
#include "getDiagnostics.h"

#include <dirent.h>
#include <unistd.h>

#include "firmware/firmwareRequest.h"
#include "json/jsonString.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "station/stationPaths.h"

namespace {

DiagnosticsStarter diagnosticsStarter = nullptr;

// Archives of earlier requests; nothing else of the log folder is touched.
void removeOldArchives()
{
    DIR *directory = opendir(stationPaths().logDir.c_str());
    if (!directory)
        return;
    while (struct dirent *entry = readdir(directory)) {
        std::string name = entry->d_name;
        // The size test comes before the subtraction, which would otherwise wrap for names under
        // four characters. For "log.zip" the comparison starts at index 3.
        if (name[0] != '.' && name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0 &&
            entry->d_type == DT_REG)
            unlink(logDirPath(name.c_str()).c_str());
    }
    closedir(directory);
}

std::string optionalText(MemberReader &members, const char *key)
{
    std::string written;
    if (!members.written(key, written) || written == "null")
        return std::string();
    std::string text;
    // Unlike the location, a time that fails to decode does not refuse the request.
    if (!jsonDecodeString(members.text(key), text))
        return std::string();
    return text;
}

}  // namespace

void setDiagnosticsStarter(DiagnosticsStarter starter)
{
    diagnosticsStarter = starter;
}

int getDiagnosticsRequest(const RequestObject &request, const char *uniqueId)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Get Diagnostics Message Received :\n");
    removeOldArchives();
    MemberReader members(request);
    std::string location;
    bool readable = jsonDecodeString(members.text("location"), location);
    std::string startTime = optionalText(members, "startTime");
    std::string stopTime = optionalText(members, "stopTime");
    // Reader errors are tested once, after the three reads.
    if (!members.ok() || !readable || location.empty()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "GetDiagnostics: %s\n",
                    members.ok() ? "unreadable location" : members.error().c_str());
        return CALL_MALFORMED;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "diagnostic_location_array : %s \n", locationForLog(location).c_str());
    if (!diagnosticsStarter || diagnosticsStarter(location, startTime, stopTime, uniqueId) != 0)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "GetDiagnostics: the diagnostics service was not reached\n");
    return CALL_HANDLED;
}
