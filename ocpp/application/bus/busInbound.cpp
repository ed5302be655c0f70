/*
 * Parses JSON messages from the bus, finds the handler for their "type" in a table and lets it
 * copy the fields into the shared records or act on them. The web-configuration feed is filtered
 * by type first and its text then goes through handleBusMessage, where it is parsed again.
 * Handlers that take stateLock hold it for the record access alone and do file, bus and
 * central-system work after releasing it. The OCPP mode decides for each table row whether the
 * message is handled.
 */
#include "bus/busInbound.h"

#include "authorization/authorization.h"
#include "stateFiles/availabilityFile.h"
#include "bus/busFields.h"
#include "bus/busOutbound.h"
#include "config/configLoader.h"
#include "startup/configStartup.h"
#include "stateFiles/firmwareStatusFile.h"
#include "logging.h"
#include "config/ocppMode.h"
#include "firmwareStatusNotification.h"
#include "frames/ocppTime.h"
#include "statusNotification.h"
#include "records/records.h"
#include "station/seams.h"
#include "station/stationIdentity.h"
#include "link/webSocketLinkState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Indexed like the per-phase arrays in meterReadings, so the order here decides which phase a
// value lands in.
const char *const phaseKeys[PHASE_COUNT] = {"P1", "P2", "P3"};

void restartProgram()
{
    // The argument list has to end with nullptr. Control may come back from runCommand, which is
    // why onOcppUpdate returns right after the call.
    static const char *const restart[] = {"systemctl", "restart", "ocpp", nullptr};
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "restarting through the service manager\n");
    runCommand(restart);
}

// A phase that is absent or no whole number keeps its last reading. The division drops the rest:
// 230900 gives 230, as number and as text.
void onVoltage(const BusFields &fields)
{
    for (int phase = 0; phase < PHASE_COUNT; phase++) {
        int32_t millivolts;
        if (!busFieldInt(fields, phaseKeys[phase], &millivolts))
            continue;
        // Taken once per phase: number and text of one phase change together, but a reader may get
        // in between two phases of the same message.
        std::lock_guard<std::mutex> guard(stateLock);
        meterReadings.voltage[phase] = millivolts / 1000;
        snprintf(meterReadings.voltageText[phase], TEXT_SMALL, "%d", meterReadings.voltage[phase]);
    }
}

// Keeps each current in three forms. 16540 is stored as it is, then as 16 with 5 tenths, and the
// text becomes "16.5"; further digits are dropped, not rounded.
void onCurrent(const BusFields &fields)
{
    for (int phase = 0; phase < PHASE_COUNT; phase++) {
        int32_t milliamps;
        if (!busFieldInt(fields, phaseKeys[phase], &milliamps))
            continue;
        std::lock_guard<std::mutex> guard(stateLock);
        meterReadings.currentMilliamps[phase] = milliamps;
        meterReadings.currentAmps[phase] = milliamps / 1000;
        meterReadings.currentTenths[phase] = (milliamps % 1000) / 100;
        snprintf(meterReadings.currentText[phase], TEXT_SMALL, "%d.%d", meterReadings.currentAmps[phase],
                 meterReadings.currentTenths[phase]);
    }
}

// Per-phase values kept as number and text, with their sum.
void takePhaseValues(const BusFields &fields, int32_t (&values)[PHASE_COUNT], char (&texts)[PHASE_COUNT][TEXT_SMALL],
                     int32_t &total)
{
    for (int phase = 0; phase < PHASE_COUNT; phase++) {
        int32_t value;
        if (!busFieldInt(fields, phaseKeys[phase], &value))
            continue;
        std::lock_guard<std::mutex> guard(stateLock);
        values[phase] = value;
        snprintf(texts[phase], TEXT_SMALL, "%d", value);
    }
    // The sum uses the stored values, so a phase absent from this message counts with its earlier
    // value.
    std::lock_guard<std::mutex> guard(stateLock);
    // Widening the first operand makes the whole addition run in 64 bits; three values of
    // 2147483647 would overflow in 32.
    int64_t sum = int64_t(values[0]) + values[1] + values[2];
    // A sum beyond 32 bits stays at the bound instead of wrapping to the other sign.
    total = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(sum, INT32_MIN), INT32_MAX));
}

void onActivePower(const BusFields &fields)
{
    takePhaseValues(fields, meterReadings.activePower, meterReadings.activePowerText, meterReadings.totalActivePower);
}

void onTotalEnergy(const BusFields &fields)
{
    takePhaseValues(fields, meterReadings.energy, meterReadings.energyText, meterReadings.totalEnergy);
}

// The card rules read 0 as no vehicle and any other value as a vehicle present.
void onPilotState(const BusFields &fields)
{
    int32_t value;
    if (!busFieldInt(fields, "value", &value))
        return;
    connectorState.pilotState = value;
    printf("pilot State: %d\n", value);
}

void onNumberOfPhases(const BusFields &fields)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "JSON_STRING: %s\n", fields.text);
    int32_t value;
    if (!busFieldInt(fields, "value", &value))
        return;
    // The board reports 1 for a three-phase supply.
    int32_t phases = value == 1 ? 3 : 1;
    {
        std::lock_guard<std::mutex> guard(stateLock);
        connectorState.numberOfPhases = phases;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "\numberOfPhases: %d\n", phases);
}

void onFaultState(const BusFields &fields)
{
    // Read as text because busFieldInt refuses numbers above 2147483647, while this field is
    // unsigned and goes up to 4294967295.
    char text[16];
    if (!busFieldText(fields, "value", text))
        return;
    long long value;
    if (!parseDecimal(text, 0, UINT32_MAX, &value)) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "faultState is not an unsigned number: %s\n", text);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(stateLock);
        connectorState.faultState = static_cast<uint32_t>(value);
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "faultState: %ld \n", static_cast<long>(value));
}

// The integer "value" of a message into one record field; false when it has none.
bool takeIntValue(const BusFields &fields, int32_t &field, int32_t *value)
{
    // On false the record is unchanged and *value may be unset, so callers use *value only after
    // true.
    if (!busFieldInt(fields, "value", value))
        return false;
    std::lock_guard<std::mutex> guard(stateLock);
    field = *value;
    return true;
}

// A text member into one record text.
template <size_t N>
bool takeText(const BusFields &fields, const char *key, char (&field)[N])
{
    // Copied aside first: an absent member leaves the record as it was, and the token search runs
    // without the lock.
    char text[N];
    if (!busFieldText(fields, key, text))
        return false;
    std::lock_guard<std::mutex> guard(stateLock);
    copyText(field, text);
    return true;
}

// A text member into one record text, which is left empty when the member is absent.
template <size_t N>
void replaceText(const BusFields &fields, const char *key, char (&field)[N])
{
    // busFieldText writes nothing when the key is absent, so the zeroed buffer is what then clears
    // the field.
    char text[N] = {};
    busFieldText(fields, key, text);
    std::lock_guard<std::mutex> guard(stateLock);
    copyText(field, text);
}

void onProximityState(const BusFields &fields)
{
    int32_t value;
    if (takeIntValue(fields, connectorState.proximityValue, &value))
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "proximityPilot: %d \n", value);
}

void onLockableCable(const BusFields &fields)
{
    int32_t value;
    if (takeIntValue(fields, connectorState.lockableCableValue, &value))
        printf("lockableCable: %d \n", value);
}

void onFactorySettings(const BusFields &fields)
{
    takeText(fields, "meterType", stationBusIdentity.meterType);
}

void onMidInfo(const BusFields &fields)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "mid info read :%s\n\n..................................\n", fields.text);
    if (!takeText(fields, "serialNo", stationBusIdentity.midSerialNumber))
        return;
    // The flag follows the stored text, so a reader that sees 1 finds the serial number already in
    // place.
    std::lock_guard<std::mutex> guard(stateLock);
    stationBusIdentity.midSerialReceived = 1;
}

void onRfidAlarm(const BusFields &fields)
{
    takeText(fields, "value", stationBusIdentity.rfidAlarmText);
}

void onBoardVersion(const BusFields &fields)
{
    replaceText(fields, "value", bootHeartbeatState.boardVersionText);
    // uart_message clears this flag when it prepares BUS_BOARD_VERSION_REQUEST, so 1 means that an
    // answer came after the last clearing. An answer without a "value" counts as well and leaves
    // the text empty.
    bootHeartbeatState.responseReceived[RESPONSE_BOARD_VERSION] = 1;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "acpwVersionResponse geldi \n");
}

void onSerial(const BusFields &fields)
{
    replaceText(fields, "value", stationBusIdentity.serialNumber);
    bootHeartbeatState.responseReceived[RESPONSE_SERIAL] = 1;
    printf("serialResponse geldi ");
}

void onCellular(const BusFields &fields)
{
    replaceText(fields, "IMEI", stationBusIdentity.imei);
    replaceText(fields, "IMSI", stationBusIdentity.imsi);
    replaceText(fields, "ICCID", stationBusIdentity.iccid);
    // Raised after all three texts are written, and also when some of the members were absent.
    bootHeartbeatState.responseReceived[RESPONSE_CELLULAR] = 1;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "cellularResponse geldi \n");
}

// Checks the tag in stages, stores it in rfidValue and only then runs the card rules, because an
// AuthorizationResponse sent by them can take its idTag from rfidValue.
void onAuthorize(const BusFields &fields)
{
    // Room for one character more than an idTag holds, so longer tags are seen and refused.
    char idTag[IDTAG_MAX_LENGTH + 2] = {};
    if (!busFieldText(fields, "idTag", idTag))
        return;
    if (!idTag[0]) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Authorize without an idTag ignored\n");
        return;
    }
    // A tag of 25 characters arrives here cut to 21, which is still above the limit of 20.
    if (strlen(idTag) > IDTAG_MAX_LENGTH) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Authorize refused: idTag longer than %d characters\n",
                    IDTAG_MAX_LENGTH);
        return;
    }
    toUpperInPlace(idTag);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "upper rfid: %s \n", idTag);
    // The error marker arrives in the idTag member itself. Compared after upper-casing, it matches
    // in any letter case, and it must not reach rfidValue as if it were a card.
    if (strcmp(idTag, "PROTOCOL_ERR") == 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "RFID Protocol Error\n");
        return;
    }
    bool operative;
    {
        std::lock_guard<std::mutex> guard(stateLock);
        copyText(transactionState.rfidValue, idTag);
        // Read in the same locked block that stores the tag, so the lock is free again before the
        // card rules run.
        operative = connectorState.chargerAvailability != 0;
    }
    // A card presented while the connector is Inoperative is ignored.
    if (!operative)
        return;
    // Called without stateLock, which handleCardPresented takes itself; one thread cannot lock a
    // std::mutex twice.
    handleCardPresented(idTag);
    std::lock_guard<std::mutex> guard(stateLock);
    // Set after the rules, since a response sent by them clears the flag. A later response then
    // takes its idTag from rfidValue, unless it is a timeout or remote_id_send is 1.
    transactionState.rfid_tag_send = 1;
}

void onOcppUpdate(const BusFields &)
{
    // With OCPP on, the service is restarted; the re-reads below are for the case where it is off.
    if (ocpp_enabled_flag == 1) {
        restartProgram();
        return;
    }
    readOcppConfigurations(1);
    readAuthorizationMode(1);
    readCentralSystemAddress();
}

void onGeneralUpdate(const BusFields &)
{
    readGeneralSettings(1);
}

void onInterfacesUpdate(const BusFields &)
{
    restartProgram();
}

void onMaximumCurrent(const BusFields &fields)
{
    int32_t value;
    if (!takeIntValue(fields, connectorState.maximumCurrent, &value))
        return;
    {
        std::lock_guard<std::mutex> guard(stateLock);
        snprintf(connectorState.maximumCurrentText, TEXT_SMALL, "%d", value);
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "maximumCurrent: %d\n", value);
}

void onCurrentOffered(const BusFields &fields)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "JSON_STRING: %s\n", fields.text);
    int32_t current;
    int32_t reason;
    // Both members are required before anything is stored, so limit and reason are taken from one
    // message or not at all.
    if (!busFieldInt(fields, "current", &current) || !busFieldInt(fields, "reason", &reason)) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "currentOfferedEv without current and reason ignored\n");
        return;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "currentOfferedEv charging_profile_current_limit: %d\n\n\n", current);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "currentOfferedEv currentOfferedReason: %d\n\n\n", reason);
    // Current 0 with reason 0 leaves the stored limit and reason alone, and only currentLimitText
    // becomes "0". Current 0 with reason 3 does set the limit to 0.
    bool keepLimit = current == 0 && reason == 0;
    {
        std::lock_guard<std::mutex> guard(stateLock);
        snprintf(connectorState.currentLimitText, TEXT_SMALL, "%d", current);
        if (!keepLimit) {
            connectorState.charging_profile_current_limit = current;
            connectorState.currentOfferedReason = reason;
        }
    }
    if (keepLimit)
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "currentLimit = 0 and currentOfferedReason = 0\n");
}

// The central system hears the installation and the connectors it takes out of service.
void reportFirmwareStatus(const char *status)
{
    firmwareStatusNotificationRequest(status);
    char timestamp[TIMESTAMP_TEXT];
    copyCurrentTimestamp(timestamp, sizeof timestamp);
    // In OCPP connectorId 0 stands for the charge point as a whole and 1 for its first connector.
    // Both notices share one timestamp, so they carry the same moment.
    if (strcmp(status, "Installing") == 0) {
        statusNotificationRequest("Unavailable", "NoError", 0, timestamp);
        statusNotificationRequest("Unavailable", "NoError", 1, timestamp);
    } else {
        statusNotificationRequest("Available", "NoError", 0, timestamp);
    }
}

// Records the new status first. Until the boot is accepted, the status is also written to its file
// and handling ends there. Afterwards it is acted on at once, and both the record and the file go
// back to Idle.
void onFirmwareStatus(const BusFields &fields)
{
    bool ocppOn = ocpp_enabled_flag == 1;
    char status[TEXT_SMALL] = {};
    busFieldText(fields, "status", status);
    char previous[TEXT_SMALL];
    bool bootAccepted;
    {
        std::lock_guard<std::mutex> guard(stateLock);
        copyText(previous, stationBusIdentity.firmwareUpdateStatus);
        copyText(stationBusIdentity.firmwareUpdateStatus, status);
        bootAccepted = bootHeartbeatState.bootAccepted;
    }
    if (ocppOn) {
        printf("firmwareUpdateStatus: %s\n", previous);
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "JSON_STRING: %s\n", fields.text);
    }
    if (!bootAccepted) {
        // Kept, so that it is reported once the central system has accepted the boot.
        printf(ocppOn ? "write status1: %s\n" : "write status2: %s\n", status);
        writeFirmwareUpdateStatus(status);
        return;
    }
    bool installed = strcmp(status, "Installed") == 0;
    // -1 means that this status changes no availability. It then suppresses both the report to the
    // central system and the write of the console parameters, as for a status other than
    // Installing, Installed or InstallationFailed.
    int availability = -1;
    {
        std::lock_guard<std::mutex> guard(stateLock);
        ConnectorState &c = connectorState;
        if (strcmp(status, "Installing") == 0) {
            // Saved on the first Installing only: a repeated one would find chargerAvailability
            // already at 0 and lose the value to restore.
            if (c.availabilityBeforeFirmware < 0)
                c.availabilityBeforeFirmware = c.chargerAvailability;
            c.chargerAvailability = 0;
            availability = 0;
        } else if (installed || strcmp(status, "InstallationFailed") == 0) {
            // Back to what the station had before the installation, not blindly Operative.
            c.chargerAvailability = c.availabilityBeforeFirmware >= 0 ? c.availabilityBeforeFirmware : 1;
            // Marks the saved value as used, so that the next Installing saves afresh. With
            // availability 1, Installing saves 1 and sets 0, and Installed brings back 1. When an
            // end arrives with nothing saved, 1 is taken.
            c.availabilityBeforeFirmware = -1;
            availability = c.chargerAvailability;
            if (installed && !ocppOn)
                pendingCommandState.resetAfterFirmware = 1;
        }
        // The report below works from the local copy of the status, so the record can go back to
        // Idle before it is sent.
        copyText(stationBusIdentity.firmwareUpdateStatus, "Idle");
    }
    if (availability >= 0)
        reportFirmwareStatus(status);
    if (installed)
        readChargePointsTable();
    if (availability >= 0)
        writeConsoleParameters(availability ? "1" : "0");
    writeFirmwareUpdateStatus("Idle");
}

void onStationStatus(const BusFields &fields)
{
    char status[TEXT_SMALL] = {};
    // An absent member stores an empty status, which isChargeStationInitialized takes as not
    // initialised.
    busFieldText(fields, "status", status);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "status received :%s\n", "ChargeStationStatusNotification");
    {
        std::lock_guard<std::mutex> guard(stateLock);
        copyText(connectorState.extended_status, status);
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "...........................................extended status received :%s\n",
                status);
}

void onAuthorizationStatus(const BusFields &fields)
{
    char status[TEXT_SMALL] = {};
    busFieldText(fields, "status", status);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "auth status received :%s\n", "AuthorizationStatus");
    // Only the exact text "Start" sets the flag; another status, or none at all, clears it.
    int flag = strcmp(status, "Start") == 0 ? 1 : 0;
    {
        std::lock_guard<std::mutex> guard(stateLock);
        copyText(connectorState.authorize_status, status);
        transactionState.authorize_flag = flag;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "authorize_status received :%s\n", status);
    printf("authorize_flag received :%d\n", flag);
}

void onConnectionStatusRequest(const BusFields &)
{
    int established = webSocketLinkState.ws_established;
    printf("ws_established: %d\n", established);
    // Sent on every request, unlike BUS_CONNECTION_NOTICE, which its gate lets out only on a
    // change. The state is reduced to 0 or 1 because prepareMessage refuses other arguments for
    // this kind.
    uart_message(BUS_CONNECTION_STATUS, established ? 1 : 0);
}

// Passes 0 and 1 only log and sleep; pass 2 reads the tables and then sleeps as well. All of it
// runs inside the handler, so the caller of handleBusMessage waits for the three sleeps.
void onInstallationUpdate(const BusFields &)
{
    bool ocppOn = ocpp_enabled_flag == 1;
    for (int pass = 0; pass < 3; pass++) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, ocppOn ? "delay %d\n" : "delay ocpp not active %d\n", pass);
        if (pass == 2) {
            readChargeStation(1);
            readChargePointsTable();
        }
        sleepSeconds(1);
    }
}

// Ties a message type to its handler and to the OCPP modes it applies in. whenOn counts while
// ocpp_enabled_flag is 1 and whenOff otherwise, so faultState is dropped with OCPP off, while
// serialResponse is handled either way. The fields given to handle point to tokens on the stack of
// handleBusMessage, so a handler must not keep them.
struct BusMessageRow {
    const char *type;
    bool whenOn;
    bool whenOff;
    void (*handle)(const BusFields &fields);
};

// Checked in this order; the first row that matches and applies to the OCPP mode runs.
const BusMessageRow busMessageRows[] = {
    {"voltageEvent", true, false, onVoltage},
    {"currentEvent", true, false, onCurrent},
    {"activePowerEvent", true, false, onActivePower},
    {"totalEnergyEvent", true, false, onTotalEnergy},
    {"pilotState", true, false, onPilotState},
    {"numberOfPhases", true, false, onNumberOfPhases},
    {"faultState", true, false, onFaultState},
    {"proximityState", true, false, onProximityState},
    {"lockableCable", true, false, onLockableCable},
    {"factorySettings", true, true, onFactorySettings},
    {"midInfo", true, true, onMidInfo},
    {"rfidAlarm", true, false, onRfidAlarm},
    {"acpwVersionResponse", true, true, onBoardVersion},
    {"serialResponse", true, true, onSerial},
    {"cellularResponse", true, true, onCellular},
    {"Authorize", true, false, onAuthorize},
    {"ocppUpdate", true, true, onOcppUpdate},
    {"interfacesUpdate", true, true, onInterfacesUpdate},
    {"maximumCurrent", true, false, onMaximumCurrent},
    {"currentOfferedEv", true, false, onCurrentOffered},
    {"FirmwareUpdateStatus", true, true, onFirmwareStatus},
    {"ChargeStationStatusNotification", true, true, onStationStatus},
    {"AuthorizationStatus", true, false, onAuthorizationStatus},
    {"getOcppConnectionStatus", true, true, onConnectionStatusRequest},
    {"generalUpdate", true, true, onGeneralUpdate},
    {"installationUpdate", true, true, onInstallationUpdate},
};

// Notices the web-configuration service publishes; nothing else is taken from its feed.
const char *const webconfigNotices[] = {"generalUpdate", "logoUpdate", "ocppUpdate", "installationUpdate",
                                        "interfacesUpdate"};

bool readType(BusFields &fields, const char *text, JsonToken *tokens, char (&type)[1024])
{
    // Keeps type a terminated text even when parsing fails or the message has no "type".
    type[0] = '\0';
    return busFieldsParse(fields, text, tokens, BUS_TOKEN_COUNT) && busFieldText(fields, "type", type);
}

}  // namespace

void handleBusMessage(const char *text)
{
    JsonToken tokens[BUS_TOKEN_COUNT];
    BusFields fields;
    char type[1024];
    if (!readType(fields, text, tokens, type))
        return;
    bool ocppOn = ocpp_enabled_flag == 1;
    for (const BusMessageRow &row : busMessageRows) {
        // A row that matches the type but not the mode does not end the search. A type without a
        // fitting row is dropped here without a log line.
        if (strcmp(type, row.type) == 0 && (ocppOn ? row.whenOn : row.whenOff)) {
            row.handle(fields);
            return;
        }
    }
}

void handleWebconfigMessage(const char *text)
{
    printf("subscriber receives %s\n", text);
    JsonToken tokens[BUS_TOKEN_COUNT];
    BusFields fields;
    char type[1024];
    if (!readType(fields, text, tokens, type))
        return;
    // logoUpdate passes this list but has no row in busMessageRows, so it ends in handleBusMessage
    // without the warning below.
    for (const char *notice : webconfigNotices) {
        if (strcmp(type, notice) == 0) {
            handleBusMessage(text);
            return;
        }
    }
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "web-configuration feed: \"%.64s\" is no configuration notice, ignored\n",
                type);
}

bool isChargeStationInitialized()
{
    char status[TEXT_SMALL];
    {
        // The status is copied out, so the comparisons and the printf run without the lock.
        std::lock_guard<std::mutex> guard(stateLock);
        copyText(status, connectorState.extended_status);
    }
    if (!status[0] || strcmp(status, "Initializing") == 0 || strcmp(status, "InstallingFirmware") == 0) {
        printf("extended_status :%s\n\n\n\n\n\n", status);
        return false;
    }
    return true;
}
