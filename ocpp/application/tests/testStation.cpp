/*
 * Builds a temporary station on disk and puts the global configuration back to its start values,
 * so that a test does not see what an earlier one left behind. SetUp makes the directory tree and
 * points the shared stationPaths() into it; TearDown deletes the tree and restores the default
 * paths. The database helpers open and close their own SQLite connection per call, so a test can
 * write with execSql, run the code it checks and read the result with queryText. The databases do
 * not exist until a test creates them. CapturedLog works apart from the tree, on the process's
 * standard output.
 */
#include "testStation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "config/centralSystemEndpoint.h"
#include "config/configStore.h"
#include "config/ocppMode.h"
#include "stores/offlineQueueState.h"
#include "station/stationPaths.h"

// A non-zero return ends the nftw walk, so the first entry that cannot be removed leaves the rest
// of the tree in place.
static int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

void StationTree::SetUp()
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/ocpp-config-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    StationPaths &paths = stationPaths();
    paths.holmakDir = root + "/holmak";
    paths.systemDir = root + "/system";
    paths.dataPartitionDir = root + "/data";
    paths.logDir = root + "/log";
    paths.sslDir = root + "/ssl";
    // The ssl folder gets a path above but is not created here; a test that writes into it has to
    // make it first.
    for (const std::string *dir : {&paths.holmakDir, &paths.systemDir, &paths.dataPartitionDir, &paths.logDir})
        ASSERT_EQ(mkdir(dir->c_str(), 0755), 0);
    webconfig = paths.holmakDir + "/webconfig.db";
    agent = paths.holmakDir + "/agent.db";
    resetConfigurationState();
}

void StationTree::TearDown()
{
    // FTW_DEPTH visits the contents before their folder, because remove fails on a folder that is
    // not empty. FTW_PHYS does not follow symbolic links, so a link is removed and its target
    // outside the tree stays.
    nftw(root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    stationPaths() = StationPaths();
}

void StationTree::execSql(const std::string &path, const std::string &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char *error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // EXPECT lets the function go on after an SQL error, so the message is still freed and the
    // database closed.
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

std::string StationTree::queryText(const std::string &path, const std::string &sql)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite normally hands out a handle even when opening fails, and it has to be closed too.
        // A read-only open does not create a missing file, which is how a missing database is told
        // from an empty one.
        sqlite3_close(db);
        return "<no database>";
    }
    sqlite3_stmt *statement = nullptr;
    // This also stays the result when the statement does not compile, so a misspelt table name
    // looks like a table without rows.
    std::string result = "<none>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        // Numbers come back as their text, an integer 60 as "60". The byte count is passed along,
        // so zero bytes inside a value are kept.
        if (sqlite3_column_type(statement, 0) == SQLITE_NULL)
            result = "<null>";
        else
            result.assign(reinterpret_cast<const char *>(sqlite3_column_blob(statement, 0)),
                          sqlite3_column_bytes(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

void StationTree::writeFile(const std::string &path, const std::string &text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

std::string StationTree::readFile(const std::string &path)
{
    // A missing file gives an empty string just as an empty file does; fileExists tells the two
    // apart.
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

bool StationTree::fileExists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

static const char *const ocppConfigurationColumns[] = {
    "AllowOfflineTxForUnknownId", "AuthorizationCacheEnabled", "AuthorizeRemoteTxRequests", "AuthorizationKey",
    "BlinkRepeat", "BootNotificationAfterConnectionLoss", "ChargeProfileMaxStackLevel",
    "ChargingScheduleAllowedChargingRateUnit", "ChargingScheduleMaxPeriods", "ClockAlignedDataInterval",
    "ConnectionTimeOut", "ConnectorPhaseRotation", "ConnectorPhaseRotationMaxLength",
    "ConnectorSwitch3to1PhaseSupported", "ContinueChargingAfterPowerLoss", "FreeModeActive", "FreeModeRFID",
    "GetConfigurationMaxKeys", "HeartbeatInterval", "LightIntensity", "LocalAuthListEnabled",
    "LocalAuthListMaxLength", "LocalAuthorizeOffline", "LocalPreAuthorize", "MaxChargingProfilesInstalled",
    "MaxEnergyOnInvalidId", "MeterValuesAlignedData", "MeterValuesAlignedDataMaxLength", "MeterValuesSampledData",
    "MeterValuesSampledDataMaxLength", "MeterValueSampleInterval", "MinimumStatusDuration", "NumberOfConnectors",
    "ReserveConnectorZeroSupported", "ResetRetries", "SendLocalListMaxLength", "SendTotalPowerValue",
    "StopTransactionOnEVSideDisconnect", "StopTransactionOnInvalidId", "StopTxnAlignedData",
    "StopTxnAlignedDataMaxLength", "StopTxnSampledData", "StopTxnSampledDataMaxLength", "SupportedFeatureProfiles",
    "SupportedFeatureProfilesMaxLength", "TransactionMessageAttempts", "TransactionMessageRetryInterval",
    "UnlockConnectorOnEVSideDisconnect", "WebSocketPingInterval"};

void StationTree::createWebconfigDb()
{
    // The row inserted below names HeartbeatInterval alone, so the other columns of
    // ocppConfigurations hold NULL.
    std::string columns;
    for (const char *column : ocppConfigurationColumns)
        columns += std::string(columns.empty() ? "" : ", ") + column + " TEXT";
    execSql(webconfig, "CREATE TABLE authorizationMode(mode TEXT);"
                       "INSERT INTO authorizationMode VALUES('ocppList');"
                       "CREATE TABLE ocppConfigurations(" + columns + ");"
                       "INSERT INTO ocppConfigurations(HeartbeatInterval) VALUES('60');"
                       "CREATE TABLE ocppSettings(ocppVersion TEXT, centralSystemAddress TEXT, chargePointId TEXT);"
                       "INSERT INTO ocppSettings VALUES('1.6', 'ws://127.0.0.1:9000/ocpp', 'CP1');"
                       "CREATE TABLE generalSettings(displayLanguage TEXT, backlightDimmingLvl TEXT,"
                       " backlightDimmingSunrise TEXT, backlightDimmingSunset TEXT, ledDimmingLevel TEXT,"
                       " ledDimmingSunrise TEXT, ledDimmingSunset TEXT);"
                       "INSERT INTO generalSettings VALUES('de', 'mid', '06:00', '20:00', 'low', '07:00', '21:00');");
}

void StationTree::createAgentDb(const std::string &lockableCable, const std::string &unbalancedLoadDetection)
{
    std::string columns;
    // The fillers c0 to c23 take the indexes 0 to 23, which puts lockableCable at index 24 for
    // code that reads by position.
    for (int i = 0; i < 24; i++)
        columns += "c" + std::to_string(i) + " TEXT, ";
    // Both arguments go into the SQL as written: a text value has to bring its own single quotes,
    // and NULL can be passed as a bare word.
    execSql(agent, "CREATE TABLE chargePoints(" + columns + "lockableCable INTEGER);"
                   "INSERT INTO chargePoints(lockableCable) VALUES(" + lockableCable + ");"
                   "CREATE TABLE chargeStation(unbalancedLoadDetection TEXT);"
                   "INSERT INTO chargeStation VALUES(" + unbalancedLoadDetection + ");");
}

void resetConfigurationState()
{
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    for (int i = 0; i < configKeyCount; i++) {
        configValues.text[i].clear();
        configValues.working[i] = 0;
    }
    memset(configValues.meterValuesMeasurands, 0, sizeof(configValues.meterValuesMeasurands));
    memset(configValues.stopTxnMeasurands, 0, sizeof(configValues.stopTxnMeasurands));
    // Not all start values are zero: this flag starts at -1, and cache_row_number and replayIdle
    // below start at 1.
    ocpp_enabled_flag = -1;
    configValues.ba_pass.clear();
    configValues.connectionUrl.clear();
    configValues.freeModeIdTag.clear();
    CentralSystemEndpoint &endpoint = centralSystemEndpoint;
    endpoint.ocppVersion.clear();
    endpoint.centralSystemAddress.clear();
    endpoint.chargePointId.clear();
    endpoint.fileAddress.clear();
    endpoint.fileChargePointId.clear();
    endpoint.host.clear();
    endpoint.path.clear();
    endpoint.port = 0;
    endpoint.tlsFlag = 0;
    endpoint.urlFromFile = 0;
    endpoint.fileUrlTries = 0;
    offlineQueueState.cache_last_row_id = 0;
    offlineQueueState.cache_row_number = 1;
    offlineQueueState.cache_empty_flag = 0;
    offlineQueueState.replayIdle = 1;
}

CapturedLog::CapturedLog()
{
    // Output still buffered from before is flushed first, or it would turn up in the captured
    // text.
    fflush(stdout);
    testing::internal::CaptureStdout();
}

std::string CapturedLog::text()
{
    // Flushing moves the last buffered lines into the capture before it is read. Reading also ends
    // the capture, so call this once per object; GoogleTest allows one capture of standard output
    // at a time.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}
