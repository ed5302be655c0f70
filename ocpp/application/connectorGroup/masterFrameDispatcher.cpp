#include "connectorGroup/masterFrameDispatcher.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/configStore.h"
#include "frames/memberReader.h"
#include "link/senderRingBuffer.h"
#include "logging.h"
#include "ocppJFrameParser.h"

namespace {

// The text between the first two double quotes: the unique id of a frame
// written without blanks.
std::string quotedId(const char *text)
{
    const char *open = strchr(text, '"');
    const char *close = open ? strchr(open + 1, '"') : nullptr;
    return close ? std::string(open + 1, close - open - 1) : std::string();
}

// These two are the station's whatever connector they name.
bool servedByTheStation(const std::string &action)
{
    return action == "\"Reset\"" || action == "\"RemoteStopTransaction\"";
}

void routeCall(const char *text)
{
    OcppJFrameParts parts;
    if (splitOcppJFrame(text, strnlen(text, OCPPJ_TEXT_MAX + 1), parts) != FRAME_OK ||
        servedByTheStation(parts.action)) {
        // A malformed call names no connector: the parser answers it.
        parseOcppJFrame(text);
        return;
    }
    // The payload goes on after the action's closing quote with blanks, a
    // comma and the request object.
    const char *object = strchr(parts.payload.c_str() + parts.action.size() - 1, '{');
    forwardToConnector(text, object ? parseConnectorId(object) : 0);
}

}  // namespace

bool connectorGroupRouting()
{
    return configWorkingCopy(ConfigKey::NumberOfConnectors) >= 2;
}

void masterFrameDispatcher(const char *text)
{
    if (!text)
        return;
    char type = text[0] ? text[1] : '\0';
    printf("CALL_TYPE : %c\n", type ? type : '?');
    printf("UID : %s\n", quotedId(text).c_str());
    if (type == '3')
        parseOcppJFrame(text);
    else if (type == '2')
        routeCall(text);
    else
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Received message of type %c ignored\n", type ? type : '?');
}

void forwardToConnector(const char *text, int connectorId)
{
    if (!isSlaveConnector(connectorId)) {
        parseOcppJFrame(text);
        return;
    }
    if (connectorId == 2)
        printf("connector 2 ye girdi\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "No connector-group link for connector %d, request %s dropped\n",
                connectorId, quotedId(text).c_str());
}

int parseConnectorId(const char *requestObject)
{
    printf("--> JSON PARSER <--\n");
    RequestObject request;
    if (!tokenizeRequestObject(requestObject, request))
        return 0;
    MemberReader reader(request);
    int connectorId = reader.integer("connectorId", INT_MIN, INT_MAX);
    return reader.ok() ? connectorId : 0;
}
