/*
 * Splits a central-system URL into host, port, path and TLS flag, and moves the charge-point id
 * between the URL's last path segment and a field of its own. readAddressParts does the parsing
 * for two callers: parseCentralSystemAddress writes the result into the shared
 * centralSystemEndpoint, while isUsableConnectionUrl judges a candidate and leaves the endpoint
 * alone. Functions that touch the endpoint take the configuration store's recursive lock, so a
 * caller already holding it can still call them.
 */
#include "config/centralSystemEndpoint.h"

#include <cstring>
#include <mutex>
#include <strings.h>

#include "config/configStore.h"
#include "logging.h"

CentralSystemEndpoint centralSystemEndpoint;

static const int plainPort = 80;
static const int tlsPort = 443;
static const unsigned char tlsOn = 2;

// Port digits only, 1 to 65535.
static bool parsePort(const std::string &text, int &port)
{
    // Five digits at most keep value at 99999 or below, so the int cannot overflow before the
    // range check; "70000" gets that far and is refused there. port is written on success alone.
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

static bool startsWithNoCase(const std::string &text, const char *prefix)
{
    size_t length = strlen(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

// Host and optional port of an authority; a bracketed IPv6 address keeps its colons.
static bool splitAuthority(const std::string &authority, std::string &host, int &port)
{
    size_t hostEnd = authority.size();
    size_t colon = std::string::npos;
    // "[::1]:9000" gives close 4 and hostEnd 5, so host keeps its brackets and the port text
    // starts at index 6. Without brackets the first colon ends the host.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos)
            return false;
        hostEnd = close + 1;
        if (hostEnd < authority.size()) {
            if (authority[hostEnd] != ':')
                return false;
            colon = hostEnd;
        }
    } else {
        colon = authority.find(':');
        if (colon != std::string::npos)
            hostEnd = colon;
    }
    host = authority.substr(0, hostEnd);
    // With no colon, port stays as the caller set it; a colon with nothing behind it fails in
    // parsePort.
    if (colon != std::string::npos && !parsePort(authority.substr(colon + 1), port))
        return false;
    return !host.empty();
}

namespace {

struct AddressParts {
    std::string host;
    std::string path;
    int port = 0;
    unsigned char tls = 0;
    bool schemeGiven = false;
};

// The parts of url; a URL without scheme and port keeps port as given.
bool readAddressParts(const std::string &url, AddressParts &parts)
{
    std::string rest = url;
    if (startsWithNoCase(url, "wss://")) {
        parts.tls = tlsOn;
        parts.port = tlsPort;
        parts.schemeGiven = true;
        rest = url.substr(6);
    } else if (startsWithNoCase(url, "ws://")) {
        parts.port = plainPort;
        parts.schemeGiven = true;
        rest = url.substr(5);
    } else if (url.find("://") != std::string::npos) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "unsupported scheme in central system address: %s\n", url.c_str());
        return false;
    }
    size_t slash = rest.find('/');
    parts.path = slash == std::string::npos ? "/" : rest.substr(slash);
    if (!splitAuthority(rest.substr(0, slash), parts.host, parts.port)) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "invalid host or port in central system address: %s\n", url.c_str());
        return false;
    }
    return true;
}

}  // namespace

int parseCentralSystemAddress(const std::string &url)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "address parser\n");
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    CentralSystemEndpoint &endpoint = centralSystemEndpoint;
    AddressParts parts;
    parts.port = endpoint.port;
    if (!readAddressParts(url, parts)) {
        // Port, path and tlsFlag keep their former values; the empty host alone marks the failure.
        endpoint.host.clear();
        return 1;
    }
    endpoint.tlsFlag = parts.tls;
    endpoint.port = parts.port;
    endpoint.path = parts.path.substr(0, addressCapacity);
    endpoint.host = parts.host.substr(0, addressCapacity);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "port : %d\n", endpoint.port);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "path : %s\n", endpoint.path.c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "host address : %s\n", endpoint.host.c_str());
    return 0;
}

bool isUsableConnectionUrl(const std::string &url, bool passwordSet)
{
    AddressParts parts;
    if (url.size() > addressCapacity || !readAddressParts(url, parts) || !parts.schemeGiven)
        return false;
    // The path starts with a slash, so rfind finds one. For "/ocpp/CP1" lastSlash is 5 and 9 - 5 -
    // 1 leaves an id of 3 characters; "/ocpp/" leaves none and is refused.
    size_t lastSlash = parts.path.rfind('/');
    if (parts.path.size() - lastSlash - 1 > chargePointIdCapacity || lastSlash + 1 == parts.path.size())
        return false;
    // The password must not travel in clear: no step down from wss to ws.
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    if (passwordSet && centralSystemEndpoint.tlsFlag == tlsOn && parts.tls != tlsOn) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "ConnectionURL refused: ws:// while a password is set\n");
        return false;
    }
    return true;
}

void splitChargePointId(std::string &url)
{
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    size_t slash = url.rfind('/');
    std::string segment = slash == std::string::npos ? std::string() : url.substr(slash + 1);
    centralSystemEndpoint.fileChargePointId = segment.substr(0, chargePointIdCapacity);
    if (!segment.empty())
        url.erase(slash + 1);
}

std::string joinConnectionUrl(const std::string &address, const std::string &chargePointId)
{
    std::string url = address;
    if (url.empty() || url.back() != '/')
        url += '/';
    return (url + chargePointId).substr(0, addressCapacity);
}

void clearEndpointConnection()
{
    // tlsFlag is not reset, so isUsableConnectionUrl still compares a new URL with the scheme
    // parsed last.
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    centralSystemEndpoint.host.clear();
    centralSystemEndpoint.path.clear();
    centralSystemEndpoint.port = 0;
}

std::string chargePointIdInUse()
{
    std::lock_guard<std::recursive_mutex> hold(configStoreLock());
    return centralSystemEndpoint.urlFromFile == 1 ? centralSystemEndpoint.fileChargePointId
                                                  : centralSystemEndpoint.chargePointId;
}
