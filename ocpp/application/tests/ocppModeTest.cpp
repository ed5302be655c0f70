// Runs inside the station sandbox: it owns /var/lib/holmak.
#include "config/ocppMode.h"
#include "startup/startup.h"
#include "testStation.h"
#include "testSupport.h"
#include "link/webSocketLinkState.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

const char webconfigDb[] = "/var/lib/holmak/webconfig.db";

// modeSql is pasted in as an SQL literal, so a text brings its own quotes and NULL stays a real
// null. Dropping the table first lets a test call this again. A failed ASSERT leaves only this
// helper; the calling test goes on.
void writeMode(const char *modeSql)
{
    mkdir("/var/lib/holmak", 0755);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(webconfigDb, &db), SQLITE_OK);
    std::string sql = std::string("DROP TABLE IF EXISTS authorizationMode;"
                                  "CREATE TABLE authorizationMode (mode TEXT);"
                                  "INSERT INTO authorizationMode (rowid, mode) VALUES (1, ") + modeSql + ");";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Leaves a database that opens but has no authorizationMode table, so the query fails and not the
// open.
void writeDatabaseWithoutModeTable()
{
    writeMode("'ocppList'");
    sqlite3 *db = nullptr;
    sqlite3_open(webconfigDb, &db);
    sqlite3_exec(db, "DROP TABLE authorizationMode;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

class OcppMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRecords(-1);
        installFakeSeams();
        unlink(webconfigDb);
    }
};

TEST_F(OcppMode, ModeTextsGiveTheFlag)
{
    // The match is exact: 'ocpplist' gives 0 like any other mode. Empty text gives -1, the mode
    // still unknown, while NULL gives 0.
    const struct {
        const char *modeSql;
        int flag;
    } cases[] = {{"'ocppList'", 1}, {"'acceptAll'", 0}, {"'localList'", 0}, {"''", -1}, {"NULL", 0}, {"'ocpplist'", 0}};
    // Static, because the lambda has no capture and can still count in it.
    static int closes = 0;
    setSessionCloser([] { closes++; });
    for (const auto &c : cases) {
        writeMode(c.modeSql);
        ocpp_enabled_flag = -1;
        webSocketLinkState.ws_established = 1;
        closes = 0;
        EXPECT_EQ(readAuthorizationMode(1), 0) << c.modeSql;
        EXPECT_EQ(ocpp_enabled_flag, c.flag) << c.modeSql;
        EXPECT_EQ(webSocketLinkState.ws_established, 0) << "the session is dropped first";
        EXPECT_EQ(closes, 1) << "the session is closed before the mode is read";
    }
    setSessionCloser(nullptr);
}

TEST_F(OcppMode, MissingDatabaseIsNotCreated)
{
    // The flag starts at 1 to show that a failed read leaves it alone. sqlite3_open would create a
    // missing file, hence the access() check below.
    ocpp_enabled_flag = 1;
    EXPECT_EQ(readAuthorizationMode(1), 1);
    EXPECT_EQ(ocpp_enabled_flag, 1);
    EXPECT_NE(access(webconfigDb, F_OK), 0);
    EXPECT_EQ(isWebconfigDbPresent(), 1);
}

TEST_F(OcppMode, MissingTableFails)
{
    writeDatabaseWithoutModeTable();
    EXPECT_EQ(readAuthorizationMode(1), 1);
    EXPECT_EQ(ocpp_enabled_flag, -1);
}

size_t countOf(const std::string &text, const std::string &part)
{
    size_t count = 0;
    // The search resumes one character after each hit, so overlapping hits count too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// The wait goes on every 6 s; its error is logged once a minute, through the logger.
TEST_F(OcppMode, MissingTableIsLoggedOnceAMinuteWhileTheWaitGoesOn)
{
    writeDatabaseWithoutModeTable();
    // A pass takes two sleeps, 5 s and 1 s, so the mode appears at sleep 50, after 25 passes. The
    // next error line would be due at 180 s.
    onSleep = [] {
        if (sleepsTaken.size() == 2 * 25)  // 150 s of passes
            writeMode("'ocppList'");
    };
    CapturedLog log;
    waitForOcppMode();
    std::string text = log.text();
    EXPECT_EQ(ocpp_enabled_flag, 1);
    const std::string line = "ERR\033[0m] Cannot read table authorizationMode of /var/lib/holmak/webconfig.db: "
                             "no such table: authorizationMode";
    EXPECT_EQ(countOf(text, line), 3u) << text;  // at 0, 60 and 120 s
}

TEST_F(OcppMode, StartupWaitsForTheDatabaseAndTheMode)
{
    // The third sleep creates the database with an empty mode, which ends the first wait after
    // three pauses of 1 s.
    onSleep = [] {
        if (sleepsTaken.size() == 3)
            writeMode("''");
    };
    waitForWebconfigDb();
    EXPECT_EQ(sleepsTaken, (std::vector<unsigned int>{1, 1, 1}));
    readOcppModeOnce();  // the mode is still unknown: one pause of 5 s
    EXPECT_EQ(sleepsTaken.size(), 4u);
    EXPECT_EQ(sleepsTaken.back(), 5u);

    // Starts a new list of sleeps; the counts below begin again from zero.
    installFakeSeams();
    onSleep = [] {
        if (sleepsTaken.size() == 4)
            writeMode("'acceptAll'");
    };
    waitForOcppMode();
    // Two passes find no mode and take 5 + 1 s each. The fourth sleep writes acceptAll, so the
    // third pass skips the 5 s.
    EXPECT_EQ(sleepsTaken, (std::vector<unsigned int>{5, 1, 5, 1, 1}));  // every pass ends with 1 s
    EXPECT_EQ(ocpp_enabled_flag, 0);
}

}  // namespace
