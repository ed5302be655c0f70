/*
 * Stores, reads and removes a central-system URL that takes the place of the configured one.
 * Reading hands the text to parseConnectionUrlFile, which changes the endpoint and the
 * configuration in memory. Its urlFromFile flag makes the connection watch count the tries.
 */
#include "stateFiles/connectionUrlFile.h"

#include "config/centralSystemEndpoint.h"
#include "config/configStore.h"
#include "config/ocppMode.h"
#include "json/jsonWriter.h"
#include "logging.h"
#include "stateFiles/stateFile.h"
#include "station/stationPaths.h"

static const size_t fileCapacity = 1024;
static const unsigned tokenCapacity = 1024;
static const char *const memberNames[] = {"URL", nullptr};

static std::string connectionUrlPath()
{
    return holmakPath("connectionURL.json");
}

int writeConnectionURL(const std::string &url)
{
    return writeStateObject(connectionUrlPath(), fileCapacity, false, [&] { jwAddString("URL", url.c_str()); });
}

bool isConnectionUrlFileExist()
{
    return stateFileExistsLogged(connectionUrlPath(), "connectionURL file EXIST\n", "connectionURL file DOES NOT EXIST\n");
}

void readConnectionUrlFile()
{
    std::string text;
    // An unreadable or empty file changes nothing: OCPP is not enabled and urlFromFile is not set.
    if (readStateFile(connectionUrlPath(), fileCapacity, text) != 0)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "connectionURL file failed to open.\n");
    else if (!text.empty())
        parseConnectionUrlFile(text);
}

void parseConnectionUrlFile(const std::string &text)
{
    ocpp_enabled_flag = 1;
    std::string url;
    bool found = false;
    parseStateMembers(text, tokenCapacity, memberNames, false, [&](int, const std::string &value) {
        // A longer URL is cut to addressCapacity characters.
        url = value.substr(0, addressCapacity);
        found = true;
    });
    // Set even for a file without a URL, so that the connection watch falls
    // back to the settings after three failed sessions and removes the file.
    centralSystemEndpoint.urlFromFile = 1;
    if (!found)
        return;

    // Held to the end, so code that takes the same lock sees the address, its parts and the
    // configured URL change together.
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    CentralSystemEndpoint &endpoint = centralSystemEndpoint;
    endpoint.centralSystemAddress = url;
    endpoint.fileAddress = url;
    // Works on fileAddress, a second copy, so centralSystemAddress keeps the whole URL.
    splitChargePointId(endpoint.fileAddress);
    configValues.connectionUrl = url;
    parseCentralSystemAddress(url);
}

void removeConnectionUrlFile()
{
    removeStateFile(connectionUrlPath());
}
