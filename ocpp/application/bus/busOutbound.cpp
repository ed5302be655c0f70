/*
 * Builds the JSON messages for the message router and sends them over routingConnection.
 * uart_message checks the kind, lets prepareMessage copy what the message needs from the shared
 * records into a BusMessageValues and update the related flags, and then builds the text from that
 * copy. The flags thus change before building and sending, and stay changed when a build fails.
 * sendFirmwareUpdate goes without the preparation, because its one variable part, the date, comes
 * from the caller.
 */
#include "bus/busOutbound.h"

#include "busSockets.h"
#include "config/configStore.h"
#include "station/debugPrint.h"
#include "json/jsonWriter.h"
#include "logging.h"
#include "records/records.h"
#include "link/webSocketLinkState.h"

#include <cstdio>
#include <cstring>

static const char firmwareImagePath[] = "/var/lib/holmak/hmi_OTA.update";

static const char *authorizationStatusText(int argument)
{
    switch (argument) {
    case STATUS_ACCEPTED: return "Accepted";
    case STATUS_BLOCKED: return "Blocked";
    case STATUS_EXPIRED: return "Expired";
    case STATUS_INVALID: return "Invalid";
    case STATUS_CONCURRENT_TX: return "ConcurrentTx";
    case STATUS_TIMEOUT: return "Timeout";
    default: return "Reject";
    }
}

static const char *rfidAuthenticationText(int argument)
{
    switch (argument) {
    case 1: return "Success";
    case 2: return "Timeout";
    case 3: return "NoConnection";
    default: return "Fail";
    }
}

// Messages that carry nothing but their type.
static const char *bareMessageType(int kind, int argument)
{
    switch (kind) {
    case BUS_GENERAL_STATUS: return "GeneralStatus";
    case BUS_BOARD_VERSION_REQUEST: return "acpwVersionRequest";
    case BUS_SERIAL_REQUEST: return "serialRequest";
    case BUS_CELLULAR_REQUEST: return "cellularRequest";
    // The connection kinds have no case of their own. This default takes whatever is left, so a
    // new kind needs a case here or in writeMembers, or it goes out as a connection state.
    default: return argument == 1 ? "ocppConnected" : "ocppDisconnected";
    }
}

// A null payload is written as an empty string. The pointer keeps "no payload" apart from the
// integer 0, which is a valid argument.
static void writeCommand(int commandId, const int *payload)
{
    jwAddString("type", "command");
    jwAddObject("data");
    jwAddInt("commandId", commandId);
    if (payload)
        jwAddInt("payload", *payload);
    else
        jwAddString("payload", "");
    jwEndContainer();
}

static void writeDataText(const char *type, const char *key, const char *value)
{
    jwAddString("type", type);
    jwAddObject("data");
    jwAddString(key, value);
    jwEndContainer();
}

static void writeDataInt(const char *type, const char *key, int value)
{
    jwAddString("type", type);
    jwAddObject("data");
    jwAddInt(key, value);
    jwEndContainer();
}

// The sunrise and sunset keys are built from prefix: "ledDimming" gives "ledDimmingSunrise". The
// level key is passed whole because its ending differs, "backlightDimmingLvl" against
// "ledDimmingLevel".
static void writeDimming(const char *prefix, const char *levelKey, const BusMessageValues &values)
{
    char sunrise[48];
    char sunset[48];
    snprintf(sunrise, sizeof sunrise, "%sSunrise", prefix);
    snprintf(sunset, sizeof sunset, "%sSunset", prefix);
    jwAddString("type", "generalSettings");
    jwAddObject("data");
    jwAddString(levelKey, values.dimmingLevel);
    jwAddString(sunrise, values.dimmingSunrise);
    jwAddString(sunset, values.dimmingSunset);
    jwEndContainer();
}

// Gate for both uart_message and buildBusMessage. A new kind has to be added to this list as well
// as to the writing code; otherwise uart_message returns without sending or logging anything.
static bool isKnownKind(int kind)
{
    switch (kind) {
    case 3: case 8: case 10: case 11: case 13: case 19: case 20: case 24: case 25: case 27: case 28: case 29:
    case 30: case 31: case 32: case 33: case 34: case 37: case 40: case 41: case 42: case 43: case 45: case 46:
    case 47: case 48: case 49: case 50: case 51:
        return true;
    default:
        return false;
    }
}

// Members of one message; the writer document is open.
static void writeMembers(int kind, int argument, const BusMessageValues &values)
{
    switch (kind) {
    // For the kinds written by writeCommand the kind number is itself the commandId on the bus, so
    // renumbering an enumerator would change the command that is sent.
    case BUS_BOARD_COMMAND_3: case BUS_BOARD_COMMAND_13: case BUS_BOARD_COMMAND_20: case BUS_BOARD_COMMAND_24:
    case BUS_BOARD_COMMAND_37:
        writeCommand(kind, nullptr);
        break;
    case BUS_SET_CURRENT: case BUS_LED_MODE:
        writeCommand(kind, &argument);
        break;
    case BUS_AUTHORIZATION_RESPONSE:
        jwAddString("type", "AuthorizationResponse");
        jwAddObject("idTagInfo");
        jwAddString("status", authorizationStatusText(argument));
        // takeAuthorizationIdTag may choose no tag; the member is then left out instead of being
        // sent empty.
        if (values.idTag[0])
            jwAddString("idTag", values.idTag);
        jwEndContainer();
        break;
    case BUS_UNLOCK_CONNECTOR:
        jwAddString("type", "UnlockConnector");
        jwAddInt("connectorId", argument);
        break;
    case BUS_FREE_MODE:
        writeDataText("freeMode", "enabled", argument == 1 ? "true" : "false");
        break;
    case BUS_FREE_MODE_RFID:
        writeDataText("freeModeRFID", "value", values.freeModeRfid);
        break;
    case BUS_AGENT_COMMAND:
        jwAddString("type", "agentCommand");
        jwAddObject("data");
        // An argument other than 0 or 1 leaves data without a command, so neither reset is named.
        if (argument == 1 || argument == 0)
            jwAddString("command", argument == 1 ? "hardReset" : "softReset");
        jwEndContainer();
        break;
    case BUS_RFID_AUTHENTICATION:
        writeDataText("rfidAuthentication", "value", rfidAuthenticationText(argument));
        break;
    case BUS_RESERVE_NOW:
        jwAddString("type", "ReserveNow");
        jwAddString("expiryDate", values.expiryDate);
        jwAddString("connectorId", values.connectorId);
        jwAddString("idTag", values.reservationIdTag);
        jwAddString("reservationId", values.reservationId);
        break;
    case BUS_CANCEL_RESERVATION:
        jwAddString("type", "CancelReservation");
        jwAddString("reservationId", values.reservationId);
        break;
    case BUS_FIRMWARE_UPDATE:
        jwAddString("type", "firmwareUpdate");
        jwAddObject("data");
        if (argument == 1) {
            jwAddString("retrieveDate", values.retrieveDate);
            jwAddString("location", firmwareImagePath);
        }
        jwEndContainer();
        break;
    case BUS_LOCKABLE_CABLE:
        writeDataInt("installationSettings", "lockableCable", argument);
        break;
    case BUS_UNBALANCED_LOAD:
        writeDataInt("installationSettings", "unbalancedLoadDetection", argument);
        break;
    case BUS_DISPLAY_LANGUAGE:
        writeDataText("generalSettings", "displayLanguage", values.displayLanguage);
        break;
    case BUS_BACKLIGHT_SETTINGS:
        writeDimming("backlightDimming", "backlightDimmingLvl", values);
        break;
    case BUS_LED_SETTINGS:
        writeDimming("ledDimming", "ledDimmingLevel", values);
        break;
    case BUS_CHANGE_AVAILABILITY:
        jwAddString("type", "ChangeAvailability");
        jwAddString("connectorId", "1");
        // 1 means Inoperative here, the reverse of chargerAvailability, where 0 is Inoperative.
        jwAddString("status", argument == 1 ? "Inoperative" : "Operative");
        break;
    case BUS_OCPP_OFFLINE:
        jwAddString("type", "ocppOffline");
        jwAddBool("status", argument == 1);
        break;
    default:
        jwAddString("type", bareMessageType(kind, argument));
        break;
    }
}

// Returns -1 for an unknown kind before touching the buffer, otherwise the writer's code, of which
// the callers take only 0 as success. It reads no shared records, so the values must be filled
// beforehand. The jw calls take no document handle, so no other document may be begun between
// jwBeginDocument and jwClose.
int buildBusMessage(int kind, int argument, const BusMessageValues &values, char *buffer, uint32_t capacity)
{
    if (!isKnownKind(kind))
        return -1;
    jwBeginDocument(buffer, capacity, JW_OBJECT, 1);
    writeMembers(kind, argument, values);
    return jwClose();
}

// The AuthorizationResponse's idTag and the send flags it consumes.
static void takeAuthorizationIdTag(int argument, BusMessageValues &values)
{
    std::lock_guard<std::mutex> guard(stateLock);
    TransactionState &t = transactionState;
    bool acceptedLocally = false;
    // A timeout discards the send flags and chooses the tag from the pending start instead. With
    // startRequested it is acceptedRFID, with remoteStartRequested alone it is the remote-start
    // tag, and with neither the response has no idTag.
    if (argument == STATUS_TIMEOUT) {
        t.remote_id_send = 0;
        t.rfid_tag_send = 0;
        if (t.startRequested)
            acceptedLocally = true;
        else if (t.remoteStartRequested)
            t.remote_id_send = 1;
    }
    printf("remote_id_send : %d\n", t.remote_id_send);
    printf("rfid_tag_send : %d\n", t.rfid_tag_send);
    printf("free_mode_send : %d\n", t.free_mode_send);
    // The remote start goes before the card, and each branch clears just the flag it used. With
    // both flags at 1, this response carries the remote tag and rfid_tag_send stays 1.
    if (t.remote_id_send == 1) {
        copyText(values.idTag, t.IdTagRemoteStart[0] ? t.IdTagRemoteStart : t.cardIdTag);
        t.remote_id_send = 0;
    } else if (t.rfid_tag_send == 1) {
        copyText(values.idTag, t.rfidValue);
        printf("rfidValue : %s\n", values.idTag);
        t.rfid_tag_send = 0;
    } else if (acceptedLocally) {
        copyText(values.idTag, t.acceptedRFID);
        printf("acceptedRFID : %s\n", values.idTag);
    }
}

static std::string freeModeIdTagText()
{
    // The text is returned as a copy made under the lock, because configValues may change once it
    // is released.
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    return configValues.freeModeIdTag;
}

static void copyDimming(BusMessageValues &values, ConfigKey level, ConfigKey sunrise, ConfigKey sunset)
{
    copyText(values.dimmingLevel, configText(level).c_str());
    copyText(values.dimmingSunrise, configText(sunrise).c_str());
    copyText(values.dimmingSunset, configText(sunset).c_str());
}

// Updates the state a message changes; false when nothing is to be sent.
static bool prepareMessage(int kind, int argument, BusMessageValues &values)
{
    switch (kind) {
    case BUS_UNLOCK_CONNECTOR: case BUS_FREE_MODE: case BUS_FREE_MODE_RFID: case BUS_AGENT_COMMAND: {
        // Read before stateLock is taken, so the configuration lock and stateLock are not held
        // together here.
        if (kind == BUS_FREE_MODE_RFID)
            copyText(values.freeModeRfid, freeModeIdTagText().c_str());
        std::lock_guard<std::mutex> guard(stateLock);
        // Cleared before the message goes out, so the card rules already see authorize_flag at 0
        // when the station reacts.
        transactionState.authorize_flag = 0;
        return true;
    }
    case BUS_DISPLAY_LANGUAGE:
        copyText(values.displayLanguage, configText(ConfigKey::DisplayLanguage).c_str());
        return true;
    case BUS_BACKLIGHT_SETTINGS:
        copyDimming(values, ConfigKey::DisplayBacklightLevel, ConfigKey::DisplayBacklightSunrise,
                    ConfigKey::DisplayBacklightSunset);
        return true;
    case BUS_LED_SETTINGS:
        copyDimming(values, ConfigKey::LedDimmingLevel, ConfigKey::LedDimmingSunrise, ConfigKey::LedDimmingSunset);
        return true;
    case BUS_BOARD_VERSION_REQUEST:
        // Cleared before sending; clearing it afterwards could wipe out the mark of an answer that
        // came quickly.
        bootHeartbeatState.responseReceived[RESPONSE_BOARD_VERSION] = 0;
        return true;
    case BUS_SERIAL_REQUEST:
        bootHeartbeatState.responseReceived[RESPONSE_SERIAL] = 0;
        return true;
    case BUS_CELLULAR_REQUEST:
        bootHeartbeatState.responseReceived[RESPONSE_CELLULAR] = 0;
        return true;
    case BUS_AUTHORIZATION_RESPONSE:
        takeAuthorizationIdTag(argument, values);
        return true;
    case BUS_RESERVE_NOW: case BUS_CANCEL_RESERVATION: {
        std::lock_guard<std::mutex> guard(stateLock);
        // All four texts are copied in one locked block, so a change made under stateLock cannot
        // fall between them. CancelReservation then uses the reservationId alone.
        copyText(values.expiryDate, reservationState.expiryDate);
        copyText(values.connectorId, reservationState.reservationConnectorText);
        copyText(values.reservationIdTag, reservationState.reservationIdTagText);
        copyText(values.reservationId, reservationState.reservationIdText);
        return true;
    }
    case BUS_CONNECTION_NOTICE: {
        int open = argument == 1 ? 1 : 0;
        int expected = open;  // connected is announced while the gate is 1, disconnected while it is 0
        // Argument 1 passes while the gate is 1 and turns it to 0; argument 0 passes while it is 0
        // and turns it back to 1. Two connected notices in a row therefore send one message. The
        // exchange is atomic, so of two threads announcing the same state just one gets through.
        if ((argument == 1 || argument == 0) &&
            webSocketLinkState.connectedNoticeGate.compare_exchange_strong(expected, 1 - open))
            return true;
        // A repeated notice leaves by the same way as an invalid argument, with the same printed
        // text.
        printf("invalid conn status\n");
        return false;
    }
    case BUS_CONNECTION_STATUS:
        if (argument == 1 || argument == 0)
            return true;
        printf("invalid conn status\n");
        return false;
    default:
        return true;
    }
}

static void printConfirmation(int kind)
{
    switch (kind) {
    case BUS_UNLOCK_CONNECTOR: printf("unlock uart message sended\n"); break;
    case BUS_FREE_MODE: case BUS_FREE_MODE_RFID: printf("stop charging uart message sended\n"); break;
    case BUS_SET_CURRENT: printf("set current uart message sended\n"); break;
    case BUS_AGENT_COMMAND: printf("reboot uart message sended\n"); break;
    default: break;
    }
}

void uart_message(int kind, int argument)
{
    if (!isKnownKind(kind))
        return;
    // Zeroed, so a text that prepareMessage does not fill is an empty string when writeMembers
    // reads it.
    BusMessageValues values = {};
    if (!prepareMessage(kind, argument, values))
        return;
    char buffer[BUS_MESSAGE_CAPACITY];
    int code = buildBusMessage(kind, argument, values, buffer, sizeof buffer);
    if (kind == BUS_BOARD_VERSION_REQUEST || kind == BUS_CHANGE_AVAILABILITY)
        DBG_PRINT("BUFFER: \n\n%s\n", buffer);
    else
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "BUFFER: \n\n%s\n", buffer);
    if (code != 0) {
        // A cut or malformed document never goes on the bus.
        ERR_PRINT("Error: %s at function call %d\n", jwErrorText(code), jwErrorCallIndex());
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "bus message kind %d not sent: %s\n", kind, jwErrorText(code));
        return;
    }
    busSendText(routingConnection, buffer);
    printConfirmation(kind);
}

void sendFirmwareUpdate(const char *retrieveDate)
{
    BusMessageValues values = {};
    copyText(values.retrieveDate, retrieveDate);
    char buffer[BUS_MESSAGE_CAPACITY];
    // Argument 1 makes writeMembers add the date and the image path. The kind cannot simply go
    // through uart_message, whose prepareMessage does not fill retrieveDate and would leave it
    // empty.
    int code = buildBusMessage(BUS_FIRMWARE_UPDATE, 1, values, buffer, sizeof buffer);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "BUFFER: \n\n%s\n", buffer);
    if (code != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "firmwareUpdate not sent: %s\n", jwErrorText(code));
        return;
    }
    busSendText(routingConnection, buffer);
}
