/*
 * Loads the OCPP version, central-system address and charge-point id from webconfig.db into
 * centralSystemEndpoint, and writes them back one column at a time. While OCPP is enabled a read
 * also builds and parses the URL in use, so the authorisation mode has to be read first. Settings
 * from an override file stay provisional until a BootNotification is answered; they are then
 * written to the database, the file is removed and the endpoint takes them over.
 */
#include "config/ocppSettings.h"

#include <cstdio>
#include <cstring>

#include "config/centralSystemEndpoint.h"
#include "config/configStore.h"
#include "config/ocppMode.h"
#include "stateFiles/connectionUrlFile.h"
#include "link/webSocketLinkState.h"
#include "logging.h"
#include "config/settingsReader.h"

static const char *const ocppSettingsSql = "SELECT * FROM ocppSettings WHERE rowid = ?";

// A column name cannot be a bound parameter, so each column has its own statement and only the
// value is bound. With no WHERE clause, an update changes every row of the table.
static const struct {
    const char *column;
    const char *sql;
} settingsUpdates[] = {
    {"ocppVersion", "UPDATE ocppSettings SET ocppVersion = ?;"},
    {"centralSystemAddress", "UPDATE ocppSettings SET centralSystemAddress = ?;"},
    {"chargePointId", "UPDATE ocppSettings SET chargePointId = ?;"},
};

static const char *const committedOcppVersion = "1.6";

int readOcppSettings(int rowId)
{
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    CentralSystemEndpoint &endpoint = centralSystemEndpoint;
    // The row handler runs inside this call, so the store lock taken above is held throughout,
    // database access included.
    int result = readSettingsRow(
        webconfigPath(), DB_READ_WRITE, ocppSettingsSql, rowId, "Cannot open webconfig3 database: %s\n",
        "Failed to select data15\n", [&](sqlite3_stmt *statement) {
            int count = sqlite3_column_count(statement);
            for (int i = 0; i < count; i++) {
                logColumn(statement, i);
                // Columns are matched by name, so their order in the table does not matter and
                // unknown ones are only logged.
                const char *name = columnName(statement, i);
                std::string value = columnText(statement, i);
                if (strcmp(name, "ocppVersion") == 0) {
                    endpoint.ocppVersion = value.substr(0, ocppVersionCapacity);
                } else if (strcmp(name, "centralSystemAddress") == 0) {
                    endpoint.centralSystemAddress = value.substr(0, addressCapacity);
                    logStandard(LOG_COLOUR_INFO, LOG_INFO, "ocppSettings_centralSystemAddress_array = %s \n",
                                endpoint.centralSystemAddress.c_str());
                    // A new address: the station is not accepted there yet.
                    printf("connectionStatus: %d\n", 0);
                    webSocketLinkState.connectionStatus = 0;
                    logStandard(LOG_COLOUR_INFO, LOG_INFO, "network change...............\n");
                } else if (strcmp(name, "chargePointId") == 0) {
                    endpoint.chargePointId = value.substr(0, chargePointIdCapacity);
                    logStandard(LOG_COLOUR_INFO, LOG_INFO, "ocppSettings_chargePointId_array = %s \n",
                                endpoint.chargePointId.c_str());
                }
            }
        });
    // Done even after a failed read, with whatever the endpoint then holds. A flag of 0 or -1
    // leaves the URL in use as it was.
    if (ocpp_enabled_flag == 1) {
        configValues.connectionUrl = joinConnectionUrl(endpoint.centralSystemAddress, endpoint.chargePointId);
        parseCentralSystemAddress(configValues.connectionUrl);
    }
    return result;
}

int updateOcppSettings(const std::string &column, const std::string &value)
{
    for (const auto &update : settingsUpdates)
        if (column == update.column)
            return writeSettingsValue(webconfigPath(), update.sql, value, "Cannot open webconfig3 database: %s\n",
                                      "Failed to select data16\n");
    return 1;
}

void commitConnectionUrlOverride(bool bootAnswered)
{
    CentralSystemEndpoint &endpoint = centralSystemEndpoint;
    // The count restarts with every call, also when there is no override or the boot was not
    // answered.
    endpoint.fileUrlTries = 0;
    if (endpoint.urlFromFile != 1 || !bootAnswered)
        return;
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "ocppSettings is updated..\n");
    // Each write returns 0 or 1, so the sum counts the failures, and one failure does not stop the
    // later writes. They are separate statements: if only the third fails, the first two stay
    // stored and are simply written again at the next try.
    int failures = updateOcppSettings("ocppVersion", committedOcppVersion);
    failures += updateOcppSettings("centralSystemAddress", endpoint.fileAddress);
    failures += updateOcppSettings("chargePointId", endpoint.fileChargePointId);
    if (failures) {
        // Keep the file: the next answered BootNotification tries again.
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "ocppSettings update failed, connectionURL file kept\n");
        return;
    }
    // Removed only after the writes: if the program stops in between, the file is still there and
    // the commit can be repeated.
    removeConnectionUrlFile();
    // The next connection's Basic-authorisation user is the committed id.
    endpoint.centralSystemAddress = endpoint.fileAddress;
    endpoint.chargePointId = endpoint.fileChargePointId;
    // Ends the override, so later BootNotification answers return early above.
    endpoint.urlFromFile = 0;
}
