/*
 * Runs one WebSocket session at a time over libwebsockets and carries frames between it and the
 * program. runWebSocketSession makes a context, connects and services events until stopRequest is
 * set; the library reports to webSocketEventCallback on that same thread. Other threads reach the
 * connection under handleLock: webSocketSend fills the single send slot, requestWebSocketPing sets
 * a flag, and both wake the loop, whose next writeable event does the writing. When the link goes,
 * markLinkDown resets the shared flags and keeps an unwritten transaction frame, which
 * restartQueueForNewSession queues again once the next session is established.
 */
#include "link/webSocketSession.h"

#include <libwebsockets.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "json/jsonTokenizer.h"
#include "link/frameRedaction.h"
#include "link/linkHooks.h"
#include "link/messageReassembly.h"
#include "link/senderRingBuffer.h"
#include "link/webSocketLinkState.h"
#include "logging.h"
#include "records/records.h"
#include "station/seams.h"

namespace {

const char caBundlePath[] = "/usr/lib/holmak/certs/ca-bundle.crt";
// Names the entry in protocols and the protocol asked for in fillConnectInfo; the two must agree
// for the library to bind the connection to webSocketEventCallback.
const char subprotocol[] = "ocpp1.6";
const size_t credentialsMax = 90;
// One connection plus the library's own pipes: without a limit its tables are
// sized for the open-file limit.
const unsigned int sessionFdLimit = 16;

// Guards the two handles: the session thread empties them before it destroys
// the context, other threads only wake the loop while holding it.
std::mutex handleLock;
// Set from connect() until destroyContext(). The connection handle may be emptied earlier, by an
// error or a close, and may be set before the handshake has finished, so a non-null handle does
// not mean an established link.
lws_context *context = nullptr;
lws *connection = nullptr;

std::atomic<int> sessionRunning{0};

// Set once at start-up, before the first session.
LinkHooks hooks;

// Written by webSocketSend before sendPending is set, read by the writeable
// event after it sees sendPending: the flag orders the two.
unsigned char sendSlot[LWS_PRE + SEND_SLOT_TEXT];
size_t sendLength = 0;
// lws_write needs LWS_PRE writable bytes in front of the payload, even for the empty payload of a
// ping.
unsigned char pingPayload[LWS_PRE + 128];

// Transaction frames that met a closed link wait here for the next session.
std::mutex heldOverLock;
// Only the text is kept, not the connector id: the frames are queued again under the station's own
// connector.
std::vector<std::string> heldOverFrames;

// The message being received, piece by piece (session thread only).
MessageReassembly receivedMessage(RECEIVED_TEXT_MAX);

// Keeps a frame that could not be written if losing it would lose transaction data, and drops any
// other with a log line. The frame is copied, so the caller may reuse its buffer, as the send slot
// does.
void holdOverFrame(const char *frame, const char *why)
{
    if (!isTransactionFrame(frame)) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Frame dropped (%s): %.120s\n", why, frame);
        return;
    }
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Frame kept for the next session (%s): %.120s\n", why, frame);
    std::lock_guard<std::mutex> hold(heldOverLock);
    heldOverFrames.emplace_back(frame);
}

// A frame still in the slot when the link goes has not been written.
void handBackSendSlot()
{
    if (!webSocketLinkState.sendPending)
        return;
    // Reads the slot as a C string, relying on the terminator webSocketSend puts there. The flag
    // is cleared only after the copy, since a cleared flag lets the slot be filled again.
    holdOverFrame(reinterpret_cast<const char *>(sendSlot + LWS_PRE), "link closed");
    webSocketLinkState.sendPending = 0;
}

void forgetConnection()
{
    std::lock_guard<std::mutex> hold(handleLock);
    connection = nullptr;
}

void tellClosed()
{
    if (hooks.closed)
        hooks.closed();
}

// Brings all shared state to "no link" after a failed connection or a close. It takes stateLock
// and handleLock in turn, never together, so the caller must hold neither. Setting stopRequest
// makes the service loop in runWebSocketSession end, which leads to the context being destroyed.
void markLinkDown()
{
    webSocketLinkState.stopRequest = 1;
    webSocketLinkState.ws_established = 0;
    tellClosed();
    webSocketLinkState.centralSystemOnline = 0;
    setConnectionStatus(0);
    {
        // No Authorize answer comes on a lost link: a remote start waiting for one is decided.
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.remoteStartDeciding = 0;
    }
    // The handle goes first: from then on webSocketSend finds no connection and cannot refill the
    // slot while it is being handed back.
    forgetConnection();
    handBackSendSlot();
}

}  // namespace

// Rebuilds the queue in three steps: frames the opening hook queues, then those held over from the
// lost link, then the transaction frames that were still in the ring. The held-over ones had
// already left the ring, so they are older and must precede the rest to keep transactions in
// order. Other queued frames are dropped.
void restartQueueForNewSession()
{
    std::vector<OutgoingFrame> queued = drainSenderRing();
    std::vector<std::string> heldOver;
    {
        std::lock_guard<std::mutex> hold(heldOverLock);
        // Swapping empties the shared list in one step, and the lock is released before the hook
        // and the queueing run.
        heldOver.swap(heldOverFrames);
    }
    if (hooks.opening)
        hooks.opening();
    uint8_t ownConnector = static_cast<uint8_t>(connectorState.ownConnectorId);
    for (const std::string &frame : heldOver)
        enqueueOutgoingMessage(frame.c_str(), ownConnector);
    size_t kept = heldOver.size();
    for (const OutgoingFrame &frame : queued)
        if (isTransactionFrame(frame.text.c_str())) {
            enqueueOutgoingMessage(frame.text.c_str(), frame.connectorId);
            kept++;
        }
    // With 2 frames held over and 5 queued, 3 of them transaction frames, kept is 5 and the
    // dropped count is 5 + 2 - 5 = 2.
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "New session: %zu transaction frames kept, %zu queued frames dropped\n",
                kept, queued.size() + heldOver.size() - kept);
}

namespace {

void onEstablished()
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "CLIENT: LWS_CALLBACK_CLIENT_ESTABLISHED\n");
    // The queue is put in order before the sender may take from it.
    restartQueueForNewSession();
    webSocketLinkState.connectedNoticeGate = 1;
    webSocketLinkState.centralSystemOnline = 1;
    // Opens the gate for messageSenderPass, which takes nothing from the ring while this is 0.
    webSocketLinkState.ws_established = 1;
    webSocketLinkState.offlineSeconds = 0;
    webSocketLinkState.cellularResetCount = 0;
    webSocketLinkState.connectionAttempts = 0;
    if (hooks.connected)
        hooks.connected();
}

// -1 closes the connection with the reason set.
int onReceive(lws *wsi, const char *piece, size_t length)
{
    ReceivedFragment fragment{piece, length, lws_remaining_packet_payload(wsi), lws_is_final_fragment(wsi) != 0,
                              lws_frame_is_binary(wsi) != 0};
    switch (receivedMessage.add(fragment)) {
    case MessageReassembly::kIncomplete:
        return 0;
    case MessageReassembly::kComplete: {
        // Points into receivedMessage, so it stays valid only until the next fragment or clear: a
        // hook that needs the text later must copy it.
        const char *text = receivedMessage.text().c_str();
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "CLIENT: Client RX: %s\n", redactSecrets(text).c_str());
        if (hooks.frameReceived)
            hooks.frameReceived(text);
        return 0;
    }
    case MessageReassembly::kTooLong:
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Received message longer than %d bytes: connection closed (1009)\n",
                    RECEIVED_TEXT_MAX);
        lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
        return -1;
    case MessageReassembly::kBinary:
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Binary message received, OCPP-J uses text: connection closed (1003)\n");
        lws_close_reason(wsi, LWS_CLOSE_STATUS_UNACCEPTABLE_OPCODE, nullptr, 0);
        return -1;
    }
    return 0;
}

// Writes at most one thing, the waiting frame or a ping, since the library allows one write per
// writeable event. writeableIdle is 0 throughout, which keeps messageSenderPass from handing over
// another frame meanwhile.
void onWriteable(lws *wsi)
{
    webSocketLinkState.writeableIdle = 0;
    bool wrote = false;
    if (webSocketLinkState.sendPending) {
        const char *text = reinterpret_cast<const char *>(sendSlot + LWS_PRE);
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Write Data: %s\n", redactSecrets(text).c_str());
        int written = lws_write(wsi, sendSlot + LWS_PRE, sendLength, LWS_WRITE_TEXT);
        // The cast keeps the comparison signed: a failure of -1 compared with a size_t would count
        // as a huge number and pass for success.
        if (written < static_cast<int>(sendLength)) {
            logStandard(LOG_COLOUR_ERR, LOG_ERR, "Write of %zu bytes failed (%d)\n", sendLength, written);
            // Not sent: a transaction frame must not be lost with the failing link.
            holdOverFrame(text, "write failed");
        }
        sendLength = 0;
        // Cleared last, because it frees the slot: text points into it until here, and a later
        // reset of sendLength could wipe the length of a new frame.
        webSocketLinkState.sendPending = 0;
        wrote = true;
    }
    // After a frame was written pingRequest stays set, which also holds back the sender, so the
    // event asked for here finds an empty slot and sends the ping.
    if (webSocketLinkState.pingRequest && webSocketLinkState.ws_established) {
        // One write per writeable event: the ping takes the next one.
        if (wrote)
            lws_callback_on_writable(wsi);
        else {
            printf("sending ping\n");
            lws_write(wsi, pingPayload + LWS_PRE, 0, LWS_WRITE_PING);
            webSocketLinkState.pingRequest = 0;
            webSocketLinkState.pongMisses++;
        }
    }
    webSocketLinkState.writeableIdle = 1;
}

// Adds the Basic-authorisation header while the library builds the handshake. It returns 0 in
// every case, so with no password, or with credentials that do not fit, the handshake goes on
// without the header.
int appendAuthorization(lws *wsi, void *in, size_t length)
{
    std::string user, password;
    if (hooks.credentialsWanted)
        hooks.credentialsWanted(user, password);
    if (password.empty())
        return 0;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "CLIENT: LWS_CALLBACK_CLIENT_APPEND_HANDSHAKE_HEADER\n");
    std::string value = basicAuthorizationValue(user, password);
    if (value.empty()) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Basic-authorisation credentials too long, no header sent\n");
        return 0;
    }
    // The library passes the address of its write position, which the call below moves forward;
    // length is the room left there.
    unsigned char **position = static_cast<unsigned char **>(in);
    unsigned char *end = *position + length;
    if (lws_add_http_header_by_token(wsi, WSI_TOKEN_HTTP_AUTHORIZATION,
                                     reinterpret_cast<const unsigned char *>(value.c_str()),
                                     static_cast<int>(value.size()), position, end))
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Authorization header did not fit\n");
    return 0;
}

// Runs on the session thread, also from within the connect and destroy calls, so those must not be
// made while holding handleLock. A return of -1 tells the library to close the connection.
int webSocketEventCallback(lws *wsi, enum lws_callback_reasons reason, void *, void *in, size_t length)
{
    switch (reason) {
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "CLIENT: LWS_CALLBACK_CLIENT_CONNECTION_ERROR\n");
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "\nSEC: CLIENT_CONNECTION_ERROR: %s \n",
                    in ? static_cast<const char *>(in) : "(null)");
        markLinkDown();
        return -1;
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
        onEstablished();
        return 0;
    // libwebsockets 4 ends a client connection with CLIENT_CLOSED.
    case LWS_CALLBACK_CLIENT_CLOSED:
    case LWS_CALLBACK_CLOSED:
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "CLIENT: LWS_CALLBACK_CLOSED\n");
        markLinkDown();
        return -1;
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "LWS_CALLBACK_WS_PEER_INITIATED_CLOSE\n");
        // The close that follows reports its own event and runs markLinkDown, so the closed hook
        // can be called twice for one connection.
        tellClosed();
        webSocketLinkState.centralSystemOnline = 0;
        return -1;
    case LWS_CALLBACK_CLIENT_RECEIVE:
        return onReceive(wsi, static_cast<const char *>(in), length);
    case LWS_CALLBACK_CLIENT_RECEIVE_PONG:
        printf("receive pong\n");
        webSocketLinkState.pongMisses = 0;
        return 0;
    case LWS_CALLBACK_CLIENT_WRITEABLE:
        onWriteable(wsi);
        return 0;
    case LWS_CALLBACK_CLIENT_APPEND_HANDSHAKE_HEADER:
        return appendAuthorization(wsi, in, length);
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED: {
        // Another thread filled the slot or asked for a ping.
        std::lock_guard<std::mutex> hold(handleLock);
        // The wake-up may arrive after the connection was forgotten. The writeable event is
        // requested here because lws_cancel_service is the library call meant for other threads.
        if (connection && (webSocketLinkState.sendPending || webSocketLinkState.pingRequest))
            lws_callback_on_writable(connection);
        return 0;
    }
    default:
        return 0;
    }
}

// libwebsockets hands a frame's payload over each time its receive buffer
// fills: a small buffer lets an announced length beyond the limit be refused
// at the frame's first piece. Writes keep the whole frame in one send.
enum { RECEIVE_PIECE_SIZE = 4096 };

const lws_protocols protocols[] = {
    {subprotocol, webSocketEventCallback, 10032, RECEIVE_PIECE_SIZE, 0, nullptr, SEND_SLOT_TEXT},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// libwebsockets' own lines go to the program's log, never with credentials.
void logLibraryLine(int level, const char *line)
{
    // Works on a copy and looks at the 13 characters before each colon, ignoring case.
    // "Authorization: Basic abc" has its colon at index 13, the name matches from index 0, and the
    // rest of that line becomes " ***". With no line end the rest of the text is replaced, and the
    // newline is added back below.
    std::string text(line);
    size_t header = 0;
    while ((header = text.find(':', header)) != std::string::npos) {
        size_t nameStart = header >= 13 ? header - 13 : 0;
        if (header >= 13 && strncasecmp(text.c_str() + nameStart, "authorization", 13) == 0) {
            size_t lineEnd = text.find_first_of("\r\n", header);
            text.replace(header + 1, lineEnd == std::string::npos ? std::string::npos : lineEnd - header - 1, " ***");
        }
        header++;
    }
    if (text.empty() || text.back() != '\n')
        text.push_back('\n');
    if (level & LLL_ERR)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "lws: %s", text.c_str());
    else if (level & LLL_WARN)
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "lws: %s", text.c_str());
    else
        logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "lws: %s", text.c_str());
}

// After the fourth failed attempt in a row the program restarts itself,
// unless a vehicle is plugged in.
void countAttempt()
{
    int attempts = ++webSocketLinkState.connectionAttempts;
    if (attempts <= 3)
        return;
    if (getPilotState() == 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Cannot connect, Restarting ......................................\n");
        static const char *const restart[] = {"systemctl", "restart", "ocpp", nullptr};
        runCommand(restart);
    } else {
        // A plugged-in vehicle starts the count afresh, so three more attempts pass before the
        // pilot state is looked at again.
        webSocketLinkState.connectionAttempts = 0;
    }
}

lws_context *createContext(bool cellular)
{
    lws_context_creation_info info;
    memset(&info, 0, sizeof info);
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = protocols;
    // -1 means that the library changes neither group nor user of the process.
    info.gid = -1;
    info.uid = -1;
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    info.fd_limit_per_thread = sessionFdLimit;
    // Without the bundle the library would refuse to make the context even for ws://.
    if (access(caBundlePath, R_OK) == 0)
        info.client_ssl_ca_filepath = caBundlePath;
    else
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "CA bundle %s missing: wss:// servers cannot be checked\n",
                    caBundlePath);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, cellular ? "Interface is WWAN ......................................\n"
                                                    : "Interface is NULL ......................................\n");
    return lws_create_context(&info);
}

// Starts the connection and returns its handle, or null when it failed at once. A handle means
// only that the attempt is under way; the outcome comes later as an event.
lws *connect(lws_context *sessionContext, const LinkTarget &target, bool cellular)
{
    lws_client_connect_info info;
    fillConnectInfo(info, sessionContext, target.host, target.port, target.path, target.tls, cellular);
    lws *made = nullptr;
    info.pwsi = &made;
    {
        std::lock_guard<std::mutex> hold(handleLock);
        context = sessionContext;
    }
    // Called without handleLock: the library may report a connection error from inside this call,
    // and markLinkDown would then wait for ever on a lock its own thread holds.
    lws_client_connect_via_info(&info);
    std::lock_guard<std::mutex> hold(handleLock);
    // A connection error may already have been reported and forgotten.
    if (made && !webSocketLinkState.stopRequest)
        connection = made;
    return connection;
}

// Ends the session's context and settles what it leaves behind. Both handles are emptied under the
// lock before the context is destroyed, so another thread either wakes a live context or finds
// none.
void destroyContext()
{
    lws_context *ending;
    {
        std::lock_guard<std::mutex> hold(handleLock);
        ending = context;
        context = nullptr;
        connection = nullptr;
    }
    // Destroyed outside the lock, because closing the connection calls back into markLinkDown,
    // which takes handleLock.
    if (ending)
        lws_context_destroy(ending);
    // Catches a link still marked established, where no close event has run markLinkDown. The two
    // calls after it also cover a session that never got established; handing back an already
    // empty slot does nothing.
    if (webSocketLinkState.ws_established)
        markLinkDown();
    handBackSendSlot();
    receivedMessage.clear();
}

}  // namespace

void setLinkHooks(const LinkHooks &given)
{
    hooks = given;
}

// True for a CALL of one of the three actions listed below. For [2,"7","MeterValues",{}] the
// tokens are the array, 2, "7" and "MeterValues", so the action is tokens[3]; a frame that starts
// with 3, an answer, gives false, as does text that cannot be tokenised.
bool isTransactionFrame(const char *frame)
{
    // A CALL's type, id and action are its first three tokens after the array.
    size_t length = strlen(frame);
    // Nearly every token needs a separator or quotes besides its own text, so half the length plus
    // a small reserve is enough: 20 tokens for a frame of 24 characters.
    std::vector<JsonToken> tokens(length / 2 + 8);
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    int count = jsonTokenize(&tokenizer, frame, length, tokens.data(), static_cast<unsigned>(tokens.size()));
    if (count < 4 || tokens[0].type != JSON_ARRAY || tokens[1].type != JSON_PRIMITIVE ||
        tokens[1].end - tokens[1].start != 1 || frame[tokens[1].start] != '2' || tokens[2].type != JSON_STRING)
        return false;
    for (const char *action : {"StartTransaction", "StopTransaction", "MeterValues"})
        if (jsonKeyEquals(frame, &tokens[3], action) == 0)
            return true;
    return false;
}

void fillConnectInfo(lws_client_connect_info &info, lws_context *sessionContext, const std::string &host, int port,
                     const std::string &path, bool tls, bool cellular)
{
    // The info keeps pointers into host and path, not copies: both strings must outlive the
    // connect call. In runWebSocketSession they belong to target, which lives as long as the
    // session.
    memset(&info, 0, sizeof info);
    info.context = sessionContext;
    info.address = host.c_str();
    info.port = port;
    info.path = path.c_str();
    info.host = host.c_str();
    info.protocol = subprotocol;
    // Plain TLS with the CA bundle: no self-signed or host-name exceptions.
    info.ssl_connection = tls ? LCCSCF_USE_SSL : 0;
    // The cellular binding belongs to the connection, not the context.
    info.iface = cellular ? "wwan0" : nullptr;
}

std::string basicAuthorizationValue(const std::string &user, const std::string &password)
{
    std::string credentials = user + ":" + password;
    if (password.empty() || credentials.size() > credentialsMax)
        return std::string();
    // The longest credentials accepted, 90 bytes, encode to 120 characters, which fit here with
    // their terminator.
    char encoded[128];
    if (lws_b64_encode_string(credentials.c_str(), static_cast<int>(credentials.size()), encoded, sizeof encoded) < 0)
        return std::string();
    return std::string("Basic ") + encoded;
}

// Blocks for the whole life of one session: 0 after a session that ran and ended, -1 when one is
// already running or none could be started. The caller decides when to try again.
int runWebSocketSession()
{
    // The exchange tests and claims in one step, so of two threads calling together only one goes
    // on.
    if (sessionRunning.exchange(1))
        return -1;
    lws_set_log_level(LLL_ERR | LLL_WARN | LLL_NOTICE, logLibraryLine);
    // Cleared before connecting: connect() reads the flag afterwards to learn whether an error was
    // reported during the call.
    webSocketLinkState.stopRequest = 0;
    countAttempt();
    memset(pingPayload, 0, sizeof pingPayload);

    // Attempts 1 and 2 leave the interface open and attempt 3 binds to the cellular one. A fourth
    // with a vehicle plugged in was just set back to 0 by countAttempt, so it leaves the interface
    // open again.
    bool cellular = webSocketLinkState.connectionAttempts > 2;
    LinkTarget target;
    if (hooks.targetWanted)
        hooks.targetWanted(target);
    if (!target.tls && target.passwordSet)
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING,
                    "Basic authorisation over plain ws:// sends the password unencrypted\n");

    lws_context *sessionContext = createContext(cellular);
    if (!sessionContext) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Context is null\n");
        sessionRunning = 0;
        return -1;
    }
    if (!connect(sessionContext, target, cellular)) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Wsi create error\n");
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Context is null in destroy func\n\n\n\n");
        webSocketLinkState.stopRequest = 1;
        destroyContext();
        webSocketLinkState.ws_established = 0;
        sessionRunning = 0;
        return -1;
    }
    // lws_service waits for events, so another thread that sets stopRequest must also cancel that
    // wait, as closeWebSocketSession does.
    while (!webSocketLinkState.stopRequest)
        lws_service(sessionContext, 0);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "client destroy\n");
    destroyContext();
    // Released last, so that no new session can begin while the old context is being taken down.
    sessionRunning = 0;
    return 0;
}

// Puts a frame in the send slot and wakes the session thread: 0 means handed over, not yet
// written. It does not look at sendPending, so the caller must have seen the slot free, as
// messageSenderPass does, or the waiting frame is overwritten. Without a connection it returns -1,
// even when the frame is kept for the next session.
int webSocketSend(const char *frame)
{
    size_t length = strlen(frame);
    std::unique_lock<std::mutex> hold(handleLock);
    if (!connection || !context) {
        // holdOverFrame tokenises the frame and takes a lock of its own, so handleLock is given up
        // first.
        hold.unlock();
        holdOverFrame(frame, "no connection");
        return -1;
    }
    if (length > OUTGOING_FRAME_MAX) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Frame of %zu bytes is too long to send\n", length);
        return -1;
    }
    printf("send data\nsend data1 : %zu\n", length);
    memcpy(sendSlot + LWS_PRE, frame, length);
    sendSlot[LWS_PRE + length] = '\0';
    sendLength = length;
    // Set after text and length are complete, since the session thread may read both as soon as it
    // sees the flag.
    webSocketLinkState.sendPending = 1;
    lws_cancel_service(context);
    return 0;
}

// Does nothing without an established link, so that no ping request is left over to block the
// sender.
void requestWebSocketPing()
{
    std::lock_guard<std::mutex> hold(handleLock);
    if (!connection || !webSocketLinkState.ws_established)
        return;
    printf("sending ping\n");
    webSocketLinkState.pingRequest = 1;
    lws_cancel_service(context);
}

// Asks the session to end and gives it five seconds; webSocketSessionRunning tells whether it has.
// It must not be called from the session thread, which would only be held up here instead of
// closing.
void closeWebSocketSession()
{
    {
        std::lock_guard<std::mutex> hold(stateLock);
        bootHeartbeatState.bootAccepted = 0;
    }
    {
        std::lock_guard<std::mutex> hold(handleLock);
        if (context) {
            logStandard(LOG_COLOUR_INFO, LOG_INFO, "Wsi client null ......................... \n");
            webSocketLinkState.stopRequest = 1;
            lws_cancel_service(context);
        }
    }
    // Slept with no lock held: destroyContext needs handleLock to finish the session in this time.
    sleepSeconds(5);
}

bool webSocketSessionRunning()
{
    return sessionRunning != 0;
}

void setConnectionStatus(int value)
{
    printf("connectionStatus: %d\n", value);
    // Stored as 0 or 1, whatever non-zero value was given.
    webSocketLinkState.connectionStatus = value != 0;
}

int getConnectionStatus()
{
    return webSocketLinkState.connectionStatus;
}
