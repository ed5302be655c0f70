// The fixture databases answer the programs' own statements, with the
// column positions they read by index.
#include "fixtures.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

// A query result as text: names[i] is the name of column i, and each row holds its values in the
// same order.
struct Result {
    std::vector<std::string> names;
    std::vector<Row> rows;
};

// Runs one statement and collects its whole result. A statement that does not compile, for example
// because a column is missing, is reported as a non-fatal failure and gives an empty result, so
// callers check the sizes with ASSERT before they index.
Result query(fixtures::Db db, const std::string &sql)
{
    sqlite3 *handle = nullptr;
    // Opened read-only and without the create flag, a missing database is an error here instead of
    // a new empty file.
    EXPECT_EQ(sqlite3_open_v2(fixtures::path(db), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    Result result;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(handle);
        sqlite3_close(handle);
        return result;
    }
    // The names are known once the statement is prepared, so they are filled even when no row
    // follows.
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        result.names.push_back(sqlite3_column_name(stmt, i));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            // SQLite converts numbers to text here, so an integer 0 compares equal to "0". SQL
            // NULL comes back as a null pointer, which must not reach std::string. The text is
            // copied at once because the pointer does not outlast the next step.
            const unsigned char *text = sqlite3_column_text(stmt, i);
            row.push_back(text ? reinterpret_cast<const char *>(text) : "NULL");
        }
        result.rows.push_back(row);
    }
    // The statement has to go first: sqlite3_close refuses to close a connection that still has an
    // unfinalized statement.
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return result;
}

class FixturesTest : public ::testing::Test {
protected:
    // Writing all databases anew before each test keeps the overrides and inserts of one test from
    // reaching the next.
    void SetUp() override { fixtures::writeAll(); }
};

TEST_F(FixturesTest, PositionalReadsFindTheirColumns)
{
    // Positions count from 0 in the order SELECT * returns the columns, which is the order of the
    // table definition. Adding a column before lockableCable would move it away from 24 and break
    // readers that use the index.
    struct Case {
        fixtures::Db db;
        const char *sql;
        size_t position;
        const char *name;
    } cases[] = {
        {fixtures::Db::Agent, "SELECT * FROM chargePoints", 24, "lockableCable"},
        {fixtures::Db::System, "SELECT * FROM deviceInfo", 1, "hmiVersion"},
        {fixtures::Db::Mfgstore, "SELECT * FROM deviceDetails", 1, "model"},
        {fixtures::Db::Mfgstore, "SELECT * FROM deviceDetails", 4, "vendor"},
    };
    for (const Case &c : cases) {
        Result result = query(c.db, c.sql);
        // Guards the index below: position 24 needs at least 25 columns.
        ASSERT_GT(result.names.size(), c.position) << c.sql;
        EXPECT_EQ(result.names[c.position], c.name) << c.sql;
        EXPECT_EQ(result.rows.size(), 1u) << c.sql;
    }
}

TEST_F(FixturesTest, ProgramStatementsReturnOneRow)
{
    // All values are written as text, as query returns them. The expected row may be shorter than
    // the real one, but not longer.
    struct Case {
        fixtures::Db db;
        const char *sql;
        Row expected;  // first columns of the row
    } cases[] = {
        {fixtures::Db::Agent,
         "SELECT controlPilotState,proximityPilotState,status,vendorErrorCode,voltageP1,voltageP2,voltageP3,"
         "currentP1,currentP2,currentP3,activePowerP1,activePowerP2,activePowerP3,activeEnergyP1,activeEnergyP2,"
         "activeEnergyP3,availability,minCurrent,maxCurrent,availableCurrent, currentOfferedValue, "
         "currentOfferedReason, proximityPilotCurrent, failsafeCurrent, failsafeTimeout, regbridgeCurrent FROM "
         "chargePoints WHERE chargePointId=1",
         {"0", "1", "Available", "0", "230000"}},
        {fixtures::Db::Agent,
         "SELECT chargeStation.phaseType,chargeStation.powerOptimizer,chargeStation.powerOptimizerMin,"
         "chargeStation.powerOptimizerMax,deviceDetails.acpwSerialNumber, deviceDetails.acpwVersion FROM "
         "chargeStation INNER JOIN deviceDetails USING(ID)",
         {"3", "0", "10", "63", "3621000123", "2.4.1"}},
        {fixtures::Db::Agent, "SELECT startTime,stopTime,status,initialEnergy,lastEnergy FROM activeChargeSession",
         {"0", "0", "Stopped"}},
        {fixtures::Db::Agent, "SELECT smartActivated FROM chargeStation WHERE id = 1", {"0"}},
        {fixtures::Db::Agent, "SELECT * FROM chargeStation WHERE rowid = 1", {"1"}},
        {fixtures::Db::System, "SELECT hmiVersion FROM deviceInfo WHERE ID=1", {"1.8.0"}},
        {fixtures::Db::Mfgstore, "SELECT model,customer FROM deviceDetails WHERE id=1", {"NQX36", "HOLMAK"}},
        {fixtures::Db::Mfgstore, "SELECT mobileAppEnabled FROM deviceDetails WHERE id = 1", {"true"}},
        {fixtures::Db::Mfgstore, "SELECT uiTheme FROM generalSettings WHERE id = 1", {"darkblue"}},
        {fixtures::Db::Webconfig, "SELECT mode FROM authorizationMode WHERE rowid = 1", {"ocppList"}},
        {fixtures::Db::Webconfig, "SELECT chargePointId FROM ocppSettings WHERE ID=1", {"NQX36-3621000123"}},
        {fixtures::Db::Webconfig, "SELECT uiTheme FROM generalSettings WHERE id = 1", {"darkblue"}},
        {fixtures::Db::Webconfig, "SELECT contactInfo FROM generalSettings", {"Holmak Service +90 212 555 01 23"}},
        {fixtures::Db::Webconfig, "SELECT HeartbeatInterval FROM ocppConfigurations WHERE rowid = 1", {"60"}},
        {fixtures::Db::FactoryWebconfig, "SELECT displayLanguage FROM generalSettings WHERE id = 1", {"en"}},
    };
    for (const Case &c : cases) {
        Result result = query(c.db, c.sql);
        // Must stop the test when no row came back, since rows[0] is read next.
        ASSERT_EQ(result.rows.size(), 1u) << c.sql;
        // Cuts the row to the length of the expectation. The first statement selects 26 columns
        // and 5 of them are compared; the other names are still checked, because an unknown column
        // would make the statement fail to compile.
        Row first(result.rows[0].begin(), result.rows[0].begin() + c.expected.size());
        EXPECT_EQ(first, c.expected) << c.sql;
    }
}

TEST_F(FixturesTest, ConfigurationsHaveOneColumnPerKey)
{
    // Counting the columns catches a key that is added to or dropped from the table, which the
    // check of a single interval above would not.
    Result result = query(fixtures::Db::Webconfig, "SELECT * FROM ocppConfigurations WHERE rowid = 1");
    EXPECT_EQ(result.names.size(), 1u + 49u);  // the row id and the 49 keys
}

TEST_F(FixturesTest, OverridesChangeRowOneAndRewriteStartsFresh)
{
    // An override names database, table, column and value. The nullopt value must come back from
    // read as nullopt, so a column can be tested without a value.
    fixtures::apply({{fixtures::Db::Webconfig, "generalSettings", "uiTheme", std::string("orange")},
                     {fixtures::Db::Agent, "chargePoints", "status", std::nullopt}});
    EXPECT_EQ(fixtures::read(fixtures::Db::Webconfig, "generalSettings", "uiTheme"), "orange");
    EXPECT_EQ(fixtures::read(fixtures::Db::Agent, "chargePoints", "status"), std::nullopt);

    // A value is bound, never spliced into the statement.
    std::string quote = "x'; DROP TABLE ocppSettings; --";
    // The text form is database.table.column=value, here webconfig, ocppSettings and
    // chargePointId. Reading the same text back shows that the quote and semicolons were stored as
    // data and that the table is still there.
    fixtures::apply({fixtures::parseOverride("webconfig.ocppSettings.chargePointId=" + quote)});
    EXPECT_EQ(fixtures::read(fixtures::Db::Webconfig, "ocppSettings", "chargePointId"), quote);

    // A rewrite drops the earlier overrides, so uiTheme goes from orange back to darkblue, and
    // only the overrides passed in this call apply.
    fixtures::writeAll({fixtures::parseOverride("mfgstore.deviceDetails.mobileAppEnabled=FALSE")});
    EXPECT_EQ(fixtures::read(fixtures::Db::Webconfig, "generalSettings", "uiTheme"), "darkblue");
    EXPECT_EQ(fixtures::read(fixtures::Db::Mfgstore, "deviceDetails", "mobileAppEnabled"), "FALSE");
}

TEST_F(FixturesTest, UnknownNamesAreRefused)
{
    EXPECT_THROW(fixtures::apply({{fixtures::Db::Agent, "chargePoints", "nosuch", std::string("1")}}),
                 std::invalid_argument);
    // The table and column exist in the agent database but not in the system one, so names are
    // checked against the database that was named.
    EXPECT_THROW(fixtures::apply({{fixtures::Db::System, "chargePoints", "status", std::string("1")}}),
                 std::invalid_argument);
    // Here the column and the value are missing; the next text is complete but names an unknown
    // database.
    EXPECT_THROW(fixtures::parseOverride("agent.chargePoints"), std::invalid_argument);
    EXPECT_THROW(fixtures::parseOverride("nodb.t.c=1"), std::invalid_argument);
}

TEST_F(FixturesTest, ExecuteShapesWhatTheSchemaDoesNot)
{
    // Overrides change values in row 1; a second row needs a statement of its own. The fixture
    // already holds one session, hence two rows afterwards.
    fixtures::execute(fixtures::Db::Agent,
                      "INSERT INTO activeChargeSession VALUES (2, 1700000000, 0, 'Started', 100, 200)");
    Result sessions = query(fixtures::Db::Agent, "SELECT status FROM activeChargeSession");
    ASSERT_EQ(sessions.rows.size(), 2u);
    // The query has no ORDER BY, so this counts on the new row coming after the one that writeAll
    // put there.
    EXPECT_EQ(sessions.rows[1][0], "Started");
}

}  // namespace
