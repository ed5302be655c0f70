// The one WebSocket session with the central system (subprotocol "ocpp1.6").
// Only the thread running the session calls libwebsockets; other threads set
// a flag and wake the service loop with lws_cancel_service.
#pragma once

#include <string>

struct lws_client_connect_info;
struct lws_context;

enum { SEND_SLOT_TEXT = 10000 };
// The longest text frame taken from the central system.
enum { RECEIVED_TEXT_MAX = 2048576 };

// Runs one session on the calling thread and returns when it is over: 0 after
// a session, -1 when no context or connection could be made or a session is
// already running.
int runWebSocketSession();

// Puts a frame into the send slot (the slot must be empty: the sender checks
// sendPending). 0 when placed; -1 when there is no connection or the frame is
// too long. A StartTransaction, StopTransaction or MeterValues frame that
// finds no connection is kept for the next session.
int webSocketSend(const char *frame);

// Frames queued before a new connection: what the opening hook queues (the
// BootNotification) goes first, then the transaction frames kept from the
// lost session and those still queued; everything else belonged to the lost
// session and is dropped.
void restartQueueForNewSession();

// Asks for a ping at the next writeable event (established link only).
void requestWebSocketPing();

// Clears the boot-accepted flag and asks the running session to end; waits 5 s.
void closeWebSocketSession();
// Whether a session runs (or is being made) on some thread.
bool webSocketSessionRunning();

void setConnectionStatus(int value);
int getConnectionStatus();

// Whether the frame is a StartTransaction, StopTransaction or MeterValues CALL,
// which must reach the central system even across a lost connection.
bool isTransactionFrame(const char *frame);

// The Basic Authorization header value for user and password ("Basic " and
// the Base64 of user:password); empty when the password is empty or the
// credentials are longer than 90 bytes.
std::string basicAuthorizationValue(const std::string &user, const std::string &password);

// The client connection of one session: the endpoint's host, port and path,
// TLS (checked against the CA bundle) for a wss endpoint, and the cellular
// interface when asked for.
void fillConnectInfo(lws_client_connect_info &info, lws_context *sessionContext, const std::string &host, int port,
                     const std::string &path, bool tls, bool cellular);
