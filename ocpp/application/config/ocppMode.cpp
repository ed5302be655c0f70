/*
 * Reads the station's authorisation mode and publishes it as an atomic flag that can be polled
 * without a lock. A read opens the database, then drops the running session, and only then queries
 * the mode, so a database that cannot be opened leaves the session up. Failures share one
 * rate-limited log, which a read that steps to its end re-arms.
 */
#include "config/ocppMode.h"

#include "config/centralSystemEndpoint.h"
#include "config/configStore.h"
#include "logging.h"
#include "records/records.h"
#include "link/webSocketLinkState.h"
#include "station/seams.h"
#include "station/stationPaths.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

std::atomic<int> ocpp_enabled_flag{-1};

static std::atomic<SessionCloser> sessionCloser{nullptr};

void setSessionCloser(SessionCloser closer)
{
    sessionCloser = closer;
}

static std::string webconfigDbPath()
{
    return holmakPath("webconfig.db");
}

// The mode is read again every few seconds until it can be: a damaged
// database is logged once a minute, not on every attempt.
enum { DAMAGE_LOG_SECONDS = 60 };
// Neither variable is guarded, so readAuthorizationMode must not run on two threads at once.
static long lastDamageLog = 0;
static bool damageLogged = false;

static void logUnreadableMode(const std::string &path, const char *message)
{
    long now = monotonicSeconds();
    // damageLogged lets the first failure through: at second 20 the time test alone, 20 - 0 < 60,
    // would suppress it.
    if (damageLogged && now - lastDamageLog < DAMAGE_LOG_SECONDS)
        return;
    damageLogged = true;
    lastDamageLog = now;
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "Cannot read table authorizationMode of %s: %s; OCPP waits for it\n",
                path.c_str(), message);
}

int isWebconfigDbPresent()
{
    if (access(webconfigDbPath().c_str(), F_OK) == 0) {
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
    // Tested and called through the local copy, so setSessionCloser on another thread cannot
    // change the pointer in between. Both locks above are released by now, so the closer may take
    // them.
    if (closer)
        closer();
    clearEndpointConnection();
}

// The match is exact, letter case included: "ocppList" gives 1, other non-empty text and NULL give
// 0, and empty text gives -1, as if not read yet.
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
    const std::string path = webconfigDbPath();
    sqlite3 *db = nullptr;
    // The web-configuration service creates the database; never create an empty one.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        logUnreadableMode(path, sqlite3_errmsg(db));
        // SQLite usually hands back a handle even when opening fails, and it has to be closed too.
        sqlite3_close(db);
        return 1;
    }
    dropOcppSession();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT mode FROM authorizationMode WHERE rowid = ?", -1, &statement, nullptr) != SQLITE_OK ||
        sqlite3_bind_int(statement, 1, rowId) != SQLITE_OK) {
        logUnreadableMode(path, sqlite3_errmsg(db));
        // After a failed prepare the statement is null, which sqlite3_finalize accepts.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return 1;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Successfully selected\n");
    int step;
    // Without a matching row the body never runs: the flag keeps its value and the result is still
    // 0.
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Found row\n");
        const unsigned char *mode = sqlite3_column_text(statement, 0);
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "\tColumn %s(%i): '%s'\n", "mode", 0,
                    mode ? reinterpret_cast<const char *>(mode) : "");
        ocpp_enabled_flag = modeFlag(mode);
    }
    int result = 0;
    if (step != SQLITE_DONE) {
        // The error text belongs to the connection, so it is logged before the handle is closed.
        logUnreadableMode(path, sqlite3_errmsg(db));
        result = 1;
    } else {
        damageLogged = false;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}
