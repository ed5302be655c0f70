/*
 * Builds the JSON messages for the smart-charging service and sends them over smartConnection.
 * Kinds listed in splicedKinds wrap the caller's own JSON object unchanged once it is checked; the
 * others are written member by member with the JSON writer. Sending builds the whole text first,
 * queues the request's id, and takes the id back if the bus refuses the message. The queues are
 * shared with the code that handles the replies and are changed under stateLock.
 */
#include "smartCharge/smartChargeLink.h"

#include "bus/busFields.h"
#include "busSockets.h"
#include "config/centralSystemEndpoint.h"
#include "config/configStore.h"
#include "station/debugPrint.h"
#include "json/jsonTokenizer.h"
#include "json/jsonWriter.h"
#include "logging.h"
#include "records/records.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

// Static storage starts this zeroed: its texts are empty and its queues hold nothing until the
// first request.
SmartChargeState smartChargeState;

namespace {

struct SplicedKind {
    int kind;
    const char *type;
};

// These pass the central system's object on as the message's "data".
const SplicedKind splicedKinds[] = {
    {SMART_SET_CHARGING_PROFILE, "SetChargingProfileMessage"},
    {SMART_CLEAR_CHARGING_PROFILE, "ClearChargingProfileMessage"},
    {SMART_REMOTE_START_PROFILE, "RemoteStartProfileMessage"},
};

// Null tells buildSmartMessage that the kind has no object to pass on, and it goes on to its own
// switch.
const char *splicedType(int kind)
{
    for (const SplicedKind &spliced : splicedKinds)
        if (spliced.kind == kind)
            return spliced.type;
    return nullptr;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// True when the text, apart from surrounding white space, is one complete
// object: nothing before or after it can become a member of our message.
bool isOneJsonObject(const char *text)
{
    size_t length = strlen(text);
    size_t first = 0;
    while (first < length && isSpace(text[first]))
        first++;
    size_t end = length;
    while (end > first && isSpace(text[end - 1]))
        end--;
    if (first == end || text[first] != '{')
        return false;
    // A token takes at least one character plus a separator or a bracket, so half the length plus
    // two is enough: {"a":1} has 7 characters and gets 5 slots for its object, key and number.
    std::vector<JsonToken> tokens(length / 2 + 2);
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    int count = jsonTokenize(&tokenizer, text, length, tokens.data(), static_cast<unsigned>(tokens.size()));
    // The first token must span the whole trimmed text. In {},"type":"x" the object ends at 2 but
    // the text at 13, so it is refused; spliced in, it would have added a second "type" to the
    // message. A count of 0 or below covers empty and malformed text.
    return count > 0 && tokens[0].type == JSON_OBJECT && static_cast<size_t>(tokens[0].start) == first &&
           static_cast<size_t>(tokens[0].end) == end;
}

// The text goes in unescaped through "%s", so the object check has to come before the snprintf.
int buildSpliced(const char *type, const char *jsonText, char *buffer, size_t capacity)
{
    if (!isOneJsonObject(jsonText)) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "%s refused: the request is not one JSON object\n", type);
        return SMART_REJECTED;
    }
    int written = snprintf(buffer, capacity, "{\"type\":\"%s\",\"data\":%s}", type, jsonText);
    // snprintf returns the length it wanted to write, and the terminator needs a byte too: with a
    // capacity of 64000 the longest message that fits has 63999 characters.
    if (written < 0 || static_cast<size_t>(written) >= capacity) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "%s refused: %zu bytes do not fit the message\n", type,
                    strlen(jsonText));
        // Empties the buffer so that no cut-off message is left in it for a caller to send.
        buffer[0] = '\0';
        return SMART_REJECTED;
    }
    return SMART_SENT;
}

// Adds to the document the caller has begun and leaves it open. A null payload is written as an
// empty string, so the member is present in every command.
void writeCommand(int commandId, const long long *payload)
{
    jwAddString("type", "command");
    jwAddObject("data");
    jwAddInt("commandId", commandId);
    if (payload)
        jwAddInt("payload", static_cast<int32_t>(*payload));
    else
        jwAddString("payload", "");
    jwEndContainer();
}

int buildWritten(int kind, const SmartChargeRequest &request, char *buffer, size_t capacity)
{
    long long duration = 0;
    // Parsed before the document begins, so a refusal leaves the buffer empty. The text is turned
    // into a JSON number ("3600" is sent as 3600), and the upper bound INT32_MAX keeps the cast in
    // writeCommand from losing digits.
    if (kind == SMART_COMPOSITE_SCHEDULE && !parseDecimal(request.duration, 0, INT32_MAX, &duration)) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "composite schedule refused: duration \"%.64s\" is not a number\n",
                    request.duration);
        return SMART_REJECTED;
    }
    // The id of the URL in use, as the Basic-authorisation user.
    std::string cpid = kind == SMART_START_DIAGNOSTICS ? chargePointIdInUse() : std::string();
    // The jw calls name no document: they all add to the one begun here until jwClose ends it.
    jwBeginDocument(buffer, static_cast<uint32_t>(capacity), JW_OBJECT, 1);
    switch (kind) {
    case SMART_START_CHARGING:
    case SMART_STOP_CHARGING: writeCommand(kind, nullptr); break;
    case SMART_COMPOSITE_SCHEDULE: writeCommand(kind, &duration); break;
    case SMART_PONG: jwAddString("type", "Pong"); break;
    case SMART_SEND_LOCAL_LIST: jwAddString("type", "SendLocalListMessage"); break;
    case SMART_START_DIAGNOSTICS:
        jwAddString("type", "start_diagnostics");
        jwAddObject("data");
        jwAddString("address", request.location);
        jwAddString("startDate", request.startTime);
        jwAddString("stopDate", request.stopTime);
        jwAddString("CPID", cpid.c_str());
        jwEndContainer();
        break;
    }
    // The add calls above are not checked one by one; a failure in any of them, such as text that
    // does not fit, shows up here.
    int result = jwClose();
    if (result != JWRITE_OK) {
        ERR_PRINT("Error: %s at function call %d\n", jwErrorText(result), jwErrorCallIndex());
        return SMART_REJECTED;
    }
    return SMART_SENT;
}

// Called only after a successful build and send, so the default is reached just for
// SMART_START_DIAGNOSTICS.
const char *sentLine(int kind)
{
    switch (kind) {
    case SMART_SET_CHARGING_PROFILE: return "SetChargingProfileuart message sent";
    case SMART_CLEAR_CHARGING_PROFILE: return "ClearChargingProfileMessage message sent";
    case SMART_REMOTE_START_PROFILE: return "RemoteStartProfileMessage message sent";
    case SMART_SEND_LOCAL_LIST: return "SendLocalListMessage sent";
    case SMART_START_CHARGING: return "start charging Smart Charge  message sent";
    case SMART_STOP_CHARGING: return "stop charging Smart Charge  message sended";
    case SMART_COMPOSITE_SCHEDULE: return "Composite Schedule Smart Charge  message sent";
    case SMART_PONG: return "Smart Charge Pong message sent";
    default: return "startdiagnostics message sended";
    }
}

// Gives only the address of a queue, which never changes, so no lock is needed here; whoever
// touches its contents must hold stateLock. Null means that no request id is kept for the kind.
std::deque<std::string> *pendingRequests(int kind)
{
    switch (kind) {
    case SMART_COMPOSITE_SCHEDULE: return &smartChargeState.compositeScheduleRequests;
    case SMART_CLEAR_CHARGING_PROFILE: return &smartChargeState.clearChargingProfileRequests;
    case SMART_START_DIAGNOSTICS: return &smartChargeState.diagnosticsRequests;
    default: return nullptr;
    }
}

void rememberRequest(int kind, const char *uniqueId)
{
    std::deque<std::string> *pending = pendingRequests(kind);
    if (!pending || !uniqueId || !uniqueId[0])
        return;
    std::lock_guard<std::mutex> hold(stateLock);
    pending->push_back(uniqueId);
}

// A request the service never got waits for no reply.
void forgetRequest(int kind, const char *uniqueId)
{
    // Undoes rememberRequest and skips the same cases, as nothing was queued for them.
    std::deque<std::string> *pending = pendingRequests(kind);
    if (!pending || !uniqueId || !uniqueId[0])
        return;
    std::lock_guard<std::mutex> hold(stateLock);
    // Searches from the back, where the entry was just added, but by value: another thread may
    // have queued its own request in between, so removing the last one could hit the wrong id.
    for (auto at = pending->rbegin(); at != pending->rend(); ++at)
        if (*at == uniqueId) {
            // erase needs a forward iterator, and base() of a reverse iterator lies one past its
            // element. With A, B, C queued and at on C, at.base() is the end and next(at).base()
            // is C. The return must follow, since erasing invalidates the loop's iterators.
            pending->erase(std::next(at).base());
            return;
        }
}

// The logged copy: the upload address often holds a user and password.
void logSent(int kind, const SmartChargeRequest &request, const char *text)
{
    if (kind != SMART_START_DIAGNOSTICS) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "BUFFER: \n\n%s\n", text);
        return;
    }
    char address[512];
    redactUserInfo(request.location, address, sizeof address);
    // The message is built again from a copy of the request with the redacted address, which
    // spares searching the finished JSON for it. The copy only points at address, so that array
    // has to outlive the build.
    SmartChargeRequest shown = request;
    shown.location = address;
    std::vector<char> copy(SMART_MESSAGE_CAPACITY);
    if (buildSmartMessage(kind, shown, copy.data(), copy.size()) == SMART_SENT)
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "BUFFER: \n\n%s\n", copy.data());
}

}  // namespace

void redactUserInfo(const char *address, char *dest, size_t destSize)
{
    std::string text = address ? address : "";
    size_t scheme = text.find("://");
    size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    // The last '@' ends the user-info even when a password holds '/' or '@':
    // hiding too much in a log line is harmless, showing a password is not.
    size_t at = text.rfind('@');
    if (at != std::string::npos && at >= authority)
        text.replace(authority, at - authority, "***");
    // The cut to destSize comes after the replacement, so a long address cannot lose its '@' first
    // and keep the password.
    snprintf(dest, destSize, "%s", text.c_str());
}

int buildSmartMessage(int kind, const SmartChargeRequest &request, char *buffer, size_t capacity)
{
    // Without this test the next line would write into a buffer of no bytes.
    if (capacity == 0)
        return SMART_REJECTED;
    buffer[0] = '\0';
    // A null jsonText becomes "", which isOneJsonObject refuses, so it ends as SMART_REJECTED.
    if (const char *type = splicedType(kind))
        return buildSpliced(type, request.jsonText ? request.jsonText : "", buffer, capacity);
    switch (kind) {
    case SMART_START_CHARGING:
    case SMART_STOP_CHARGING:
    case SMART_COMPOSITE_SCHEDULE:
    case SMART_PONG:
    case SMART_SEND_LOCAL_LIST:
    case SMART_START_DIAGNOSTICS: return buildWritten(kind, request, buffer, capacity);
    default: return SMART_UNKNOWN_KIND;
    }
}

int smartChargeSendMessage(int kind, const SmartChargeRequest &request)
{
    // 64000 bytes are kept on the heap rather than on the calling thread's stack.
    std::vector<char> text(SMART_MESSAGE_CAPACITY);
    int result = buildSmartMessage(kind, request, text.data(), text.size());
    if (result == SMART_UNKNOWN_KIND) {
        printf("Unknown smartcharge command %d\n", kind);
        return result;
    }
    if (result != SMART_SENT)
        return result;
    // Queued first: the reply may come before this thread goes on.
    rememberRequest(kind, request.uniqueId);
    if (busSendText(smartConnection, text.data()) != 0) {
        // Left in the queue, this id would be taken by the reply to the next request of its kind,
        // and every later answer would be one request off.
        forgetRequest(kind, request.uniqueId);
        return SMART_NOT_SENT;
    }
    logSent(kind, request, text.data());
    printf("%s\n", sentLine(kind));
    return SMART_SENT;
}

// Meant for kinds that need no fields. A spliced kind sent this way has an empty jsonText and
// returns SMART_REJECTED.
int smartChargeSendMessage(int kind)
{
    return smartChargeSendMessage(kind, SmartChargeRequest());
}
