#include "config/ocppMode.h"

#include "config/centralSystemEndpoint.h"
#include "config/configStore.h"
#include "logging.h"
#include "records/records.h"
#include "link/webSocketLinkState.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

static const char webconfigDbPath[] = "/var/lib/holmak/webconfig.db";

std::atomic<int> ocpp_enabled_flag{-1};

static std::atomic<SessionCloser> sessionCloser{nullptr};

void setSessionCloser(SessionCloser closer)
{
    sessionCloser = closer;
}

int isWebconfigDbPresent()
{
    if (access(webconfigDbPath, F_OK) == 0) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "webconfig db EXIST\n");
        return 0;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "webconfig db DOES NOT EXIST\n");
    return 1;
}

static void dropOcppSession()
{
    {
        std::lock_guard<std::mutex> guard(stateLock);
        bootHeartbeatState.heartbeatFailures = 0;
    }
    webSocketLinkState.stopRequest = 1;
    webSocketLinkState.ws_established = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(configStoreLock());
        configValues.changeAnswerWanted = 0;
    }
    // The connection watch opens the next session with the mode read now.
    SessionCloser closer = sessionCloser;
    if (closer)
        closer();
    clearEndpointConnection();
}

static int modeFlag(const unsigned char *mode)
{
    if (!mode) {
        printf("len < 0 \n ");
        return 0;
    }
    if (strcmp(reinterpret_cast<const char *>(mode), "ocppList") == 0) {
        printf("ocpp_enabled_flag\n");
        return 1;
    }
    return mode[0] ? 0 : -1;
}

int readAuthorizationMode(int rowId)
{
    sqlite3 *db = nullptr;
    // The web-configuration service creates the database; never create an empty one.
    if (sqlite3_open_v2(webconfigDbPath, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        fprintf(stderr, "Cannot open webconfig database: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    dropOcppSession();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT mode FROM authorizationMode WHERE rowid = ?", -1, &statement, nullptr) != SQLITE_OK ||
        sqlite3_bind_int(statement, 1, rowId) != SQLITE_OK) {
        fprintf(stderr, "Error binding value in select (%i): %s\n", sqlite3_errcode(db), sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return 1;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Successfully selected\n");
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Found row\n");
        const unsigned char *mode = sqlite3_column_text(statement, 0);
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "\tColumn %s(%i): '%s'\n", "mode", 0,
                    mode ? reinterpret_cast<const char *>(mode) : "");
        ocpp_enabled_flag = modeFlag(mode);
    }
    int result = 0;
    if (step != SQLITE_DONE) {
        fprintf(stderr, "Failed to select data1\n");
        fprintf(stderr, "SQL error: %s\n", sqlite3_errmsg(db));
        result = 1;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}
