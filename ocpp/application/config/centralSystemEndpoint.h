#pragma once

#include <atomic>
#include <string>

// Where the central system is reached. Texts are guarded by the configuration
// store's lock (configStoreLock()); the two counters are polled by start-up.
struct CentralSystemEndpoint {
    std::string ocppVersion;          // up to 9 characters
    std::string centralSystemAddress; // up to 1023 characters
    std::string chargePointId;        // up to 127 characters; also the Basic-authorisation user
    std::string fileAddress;          // override URL without its last path segment
    std::string fileChargePointId;    // last path segment of the override URL
    std::string host;
    std::string path;
    int port = 0;
    unsigned char tlsFlag = 0;        // 0 plain WebSocket, 2 WebSocket over TLS
    std::atomic<int> urlFromFile{0};  // 1 while the URL in use came from connectionURL.json
    std::atomic<int> fileUrlTries{0}; // sessions run with the override URL
};

extern CentralSystemEndpoint centralSystemEndpoint;

static const unsigned ocppVersionCapacity = 9;
static const unsigned addressCapacity = 1023;
static const unsigned chargePointIdCapacity = 127;

// Sets host, port, path and tlsFlag from url. Returns 0, or 1 when the URL
// cannot be used (host left empty, so the connection attempt fails and is retried).
int parseCentralSystemAddress(const std::string &url);
// Whether url may replace the central system's address: ws or wss, a host, a
// port 1-65535 or none and a charge-point id as its last path segment; never
// wss in use to ws while a password is set. The address in use is not touched.
bool isUsableConnectionUrl(const std::string &url, bool passwordSet);
// Cuts the last path segment off url (which keeps its slash) into fileChargePointId.
void splitChargePointId(std::string &url);
// The central-system address, one slash and the charge-point id.
std::string joinConnectionUrl(const std::string &address, const std::string &chargePointId);
// The charge point of the URL in use: the override's while it is in force. Takes the store's lock.
std::string chargePointIdInUse();
// Forgets host, path and port (the session is being dropped).
void clearEndpointConnection();

