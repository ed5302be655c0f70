/*
 * Serves Modbus TCP clients one at a time on the calling thread. serveClients keeps a listening
 * socket, serveNextClient accepts on it, and serveConnection passes requests to handleRequest
 * until receiving fails. The accepted socket lives in context_, apart from the listening one, so
 * closing a client leaves the listener open.
 */
#include <cerrno>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "ModbusController.h"
#include "logging.h"

namespace {
constexpr int LISTEN_BACKLOG = 1;
// Keeps a taken port or a failing accept from spinning the server thread.
constexpr std::chrono::seconds RELISTEN_PAUSE{1};

void logClosedConnection(int error)
{
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "closed connection: %s\n", modbus_strerror(error));
}
}

void ModbusController::serveClients()
{
    int listenSocket = -1;
    for (;;) {
        if (listenSocket < 0)
            listenSocket = listenForClients();
        // Pauses after a failed listen or accept; after a served client the loop goes straight on
        // to the next.
        if (listenSocket < 0 || !serveNextClient(listenSocket))
            std::this_thread::sleep_for(RELISTEN_PAUSE);
    }
}

int ModbusController::listenForClients()
{
    int listenSocket = modbus_tcp_listen(context_, LISTEN_BACKLOG);
    if (listenSocket < 0) {
        logClosedConnection(errno);
        return -1;
    }
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "listening to modbus socket: %s:%d\n", endpoint_.address.c_str(),
                endpoint_.port);
    return listenSocket;
}

bool ModbusController::serveNextClient(int &listenSocket)
{
    // The listening socket stays open between clients, so a client waiting
    // in the backlog is served next instead of being reset.
    if (modbus_tcp_accept(context_, &listenSocket) < 0) {
        logClosedConnection(errno);
        // Closed only if the library left it open. The -1 travels back through the reference and
        // makes serveClients listen again.
        if (listenSocket >= 0)
            close(listenSocket);
        listenSocket = -1;
        return false;
    }
    serveConnection();
    return true;
}

void ModbusController::serveConnection()
{
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "accepted connection\n");
    connected_ = 1;
    uint8_t request[MODBUS_TCP_MAX_ADU_LENGTH];
    int error = 0;
    for (;;) {
        int length = modbus_receive(context_, request);
        // Zero means libmodbus ignored the request, for example one meant for another unit; the
        // connection goes on.
        if (length == 0)
            continue;
        if (length < 0) {
            // Saved at once, since later calls may overwrite errno.
            error = errno;
            break;
        }
        handleRequest(request, length);
    }
    logClosedConnection(error);
    connected_ = 0;
    modbus_close(context_);
}
