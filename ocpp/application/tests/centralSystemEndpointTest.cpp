/*
 * Checks how the central system address is split, joined and replaced by a connection URL file.
 * The parser and the file reader leave their results in the global centralSystemEndpoint and
 * configValues, so the tests reset that state or build a fresh station first. An override passes
 * through three steps in order: the URL is written to a file, reading the file makes it the
 * address in use, and an answered boot moves it into the settings database and deletes the file.
 * Until that last step the database keeps the old settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "bootNotification.h"
#include "config/centralSystemEndpoint.h"
#include "config/configStore.h"
#include "config/ocppMode.h"
#include "stateFiles/connectionUrlFile.h"
#include "config/ocppSettings.h"
#include "station/stationPaths.h"
#include "testStation.h"

// A result of 0 means the URL was taken and 1 that it was refused; after a refusal only the host
// is compared. The tls value is 2 for wss and 0 otherwise.
struct UrlCase {
    const char *url;
    int result;
    const char *host;
    int port;
    const char *path;
    int tls;
};

TEST(CentralSystemAddress, UrlIsSplitIntoHostPortPathAndTls)
{
    // Without a port, wss gives 443 and ws gives 80, and a missing path becomes "/". The scheme is
    // matched in any letter case. Valid ports run from 1 to 65535, so both limits and their outer
    // neighbours 0 and 65536 are listed, along with a number too large for 32 bits and one with a
    // letter behind it. The brackets of an IPv6 host stay part of the host.
    const UrlCase cases[] = {
        {"wss://H/ocpp/CP1", 0, "H", 443, "/ocpp/CP1", 2},
        {"ws://H:9000/ocpp/CP1", 0, "H", 9000, "/ocpp/CP1", 0},
        {"H:9000/ocpp/CP1", 0, "H", 9000, "/ocpp/CP1", 0},
        {"ws://H/ocpp/CP1", 0, "H", 80, "/ocpp/CP1", 0},
        {"WSS://central.example:8443/a", 0, "central.example", 8443, "/a", 2},
        {"Ws://h", 0, "h", 80, "/", 0},
        {"ws://h/path:81/x", 0, "h", 80, "/path:81/x", 0},   // a colon in the path is no port
        {"wrong.example:7000/x", 0, "wrong.example", 7000, "/x", 0}, // a w is no scheme
        {"ws://[::1]:9000/ocpp", 0, "[::1]", 9000, "/ocpp", 0},
        {"ws://h:65535/a", 0, "h", 65535, "/a", 0},
        {"ws://h:1/a", 0, "h", 1, "/a", 0},
        {"ws://h:0/a", 1, "", 0, "", 0},
        {"ws://h:65536/a", 1, "", 0, "", 0},
        {"ws://h:99999999999/a", 1, "", 0, "", 0},
        {"ws://h:80x/a", 1, "", 0, "", 0},
        {"ws://:9000/a", 1, "", 0, "", 0},
        {"http://h/a", 1, "", 0, "", 0},
    };
    for (const UrlCase &c : cases) {
        // Clears the previous row's host; a refused URL must leave it empty, which could not be
        // seen otherwise.
        resetConfigurationState();
        EXPECT_EQ(parseCentralSystemAddress(c.url), c.result) << c.url;
        EXPECT_EQ(centralSystemEndpoint.host, c.host) << c.url;
        if (c.result != 0)
            continue;
        EXPECT_EQ(centralSystemEndpoint.port, c.port) << c.url;
        EXPECT_EQ(centralSystemEndpoint.path, c.path) << c.url;
        EXPECT_EQ(centralSystemEndpoint.tlsFlag, c.tls) << c.url;
    }
}

TEST(CentralSystemAddress, WithoutSchemeAndPortThePortStays)
{
    resetConfigurationState();
    // The first URL sets port 9100. The second names neither scheme nor port, so there is nothing
    // to derive a port from: the host changes and 9100 remains.
    parseCentralSystemAddress("ws://h:9100/a");
    parseCentralSystemAddress("other/b");
    EXPECT_EQ(centralSystemEndpoint.host, "other");
    EXPECT_EQ(centralSystemEndpoint.port, 9100);
}

TEST(CentralSystemAddress, JoinAddressAndChargePointId)
{
    // Exactly one slash separates the parts, whether or not the address already ends in one. The
    // id is appended as it is, without percent-encoding. The result is capped at 1023 characters:
    // 1100 + 1 + 3 would be 1104.
    EXPECT_EQ(joinConnectionUrl("ws://h/ocpp", "CP1"), "ws://h/ocpp/CP1");
    EXPECT_EQ(joinConnectionUrl("ws://h/ocpp/", "CP1"), "ws://h/ocpp/CP1");
    EXPECT_EQ(joinConnectionUrl("ws://h/ocpp", "CP 1?#%ä"), "ws://h/ocpp/CP 1?#%ä");
    EXPECT_EQ(joinConnectionUrl(std::string(1100, 'a'), "CP1").size(), 1023u);
}

TEST(CentralSystemAddress, LastSegmentIsTheChargePointId)
{
    resetConfigurationState();
    // The id also occurs in the host, so cutting by a text search would hit the wrong place; the
    // cut has to be at the last slash. That slash stays with the address.
    std::string url = "ws://cp1x/ocpp/cp1";
    splitChargePointId(url);
    EXPECT_EQ(url, "ws://cp1x/ocpp/");
    EXPECT_EQ(centralSystemEndpoint.fileChargePointId, "cp1");

    // With nothing after the last slash the id is empty, and this must also overwrite the "cp1"
    // left by the first split.
    url = "ws://h/ocpp/";
    splitChargePointId(url);
    EXPECT_EQ(url, "ws://h/ocpp/");
    EXPECT_EQ(centralSystemEndpoint.fileChargePointId, "");
}

class ConnectionUrlOverride : public StationTree {
protected:
    // The base set-up has to come first, since the database and the file path belong to the
    // station tree it prepares.
    void SetUp() override
    {
        StationTree::SetUp();
        createWebconfigDb();
        urlFile = holmakPath("connectionURL.json");
    }
    std::string urlFile;
};

TEST_F(ConnectionUrlOverride, FileIsWrittenCompactAndApplied)
{
    writeConnectionURL("ws://h:9000/ocpp/CP9");
    EXPECT_EQ(readFile(urlFile), "{\"URL\":\"ws://h:9000/ocpp/CP9\"}");
    EXPECT_TRUE(isConnectionUrlFileExist());
    // Reading does everything in one go: it enables OCPP, marks the address as coming from the
    // file, stores the URL whole and in its two parts, and parses host and port.
    readConnectionUrlFile();
    EXPECT_EQ(ocpp_enabled_flag, 1);
    EXPECT_EQ(centralSystemEndpoint.urlFromFile, 1);
    EXPECT_EQ(centralSystemEndpoint.fileAddress, "ws://h:9000/ocpp/");
    EXPECT_EQ(centralSystemEndpoint.fileChargePointId, "CP9");
    EXPECT_EQ(configValues.connectionUrl, "ws://h:9000/ocpp/CP9");
    EXPECT_EQ(centralSystemEndpoint.host, "h");
    EXPECT_EQ(centralSystemEndpoint.port, 9000);
}

TEST_F(ConnectionUrlOverride, MalformedFileLeavesTheAddressButCountsAsTheFile)
{
    // Both the closing brace and the URL member are missing.
    writeFile(urlFile, "{\"Other\":\"x\"");
    readConnectionUrlFile();
    EXPECT_EQ(ocpp_enabled_flag, 1);
    EXPECT_EQ(centralSystemEndpoint.urlFromFile, 1); // so the connection watch can fall back and remove it
    EXPECT_EQ(configValues.connectionUrl, "");
    EXPECT_EQ(centralSystemEndpoint.host, "");
}

TEST_F(ConnectionUrlOverride, CommittedOnlyAfterAnAnsweredBoot)
{
    writeConnectionURL("ws://h:9000/ocpp/CP9");
    readConnectionUrlFile();
    // A count other than zero, so that the reset is visible. It happens even when the boot was not
    // answered, while file and database stay as they were.
    centralSystemEndpoint.fileUrlTries = 2;

    commitConnectionUrlOverride(false);
    EXPECT_EQ(centralSystemEndpoint.fileUrlTries, 0);
    EXPECT_TRUE(fileExists(urlFile));
    EXPECT_EQ(queryText(webconfig, "SELECT chargePointId FROM ocppSettings"), "CP1");

    commitConnectionUrlOverride(true);
    EXPECT_FALSE(fileExists(urlFile));
    EXPECT_EQ(centralSystemEndpoint.urlFromFile, 0);
    EXPECT_EQ(queryText(webconfig, "SELECT ocppVersion FROM ocppSettings"), "1.6");
    EXPECT_EQ(queryText(webconfig, "SELECT centralSystemAddress FROM ocppSettings"), "ws://h:9000/ocpp/");
    EXPECT_EQ(queryText(webconfig, "SELECT chargePointId FROM ocppSettings"), "CP9");
}

TEST_F(ConnectionUrlOverride, OnlyAnAcceptedOrPendingBootCommitsIt)
{
    writeConnectionURL("ws://h:9000/ocpp/CP9");
    readConnectionUrlFile();
    // A refusal, an unknown status and a missing status must all leave the override pending. No
    // reset is needed between them, as each must change nothing; the Pending answer afterwards
    // then commits the same override.
    for (const char *answer : {"{\"status\":\"Rejected\",\"interval\":60}", "{\"status\":\"Maybe\"}", "{}"}) {
        parseBootNotificationResponse(answer);
        EXPECT_TRUE(fileExists(urlFile)) << answer;
        EXPECT_EQ(centralSystemEndpoint.urlFromFile, 1) << answer;
        EXPECT_EQ(queryText(webconfig, "SELECT chargePointId FROM ocppSettings"), "CP1") << answer;
    }
    parseBootNotificationResponse("{\"status\":\"Pending\",\"interval\":60}");
    EXPECT_FALSE(fileExists(urlFile));
    EXPECT_EQ(centralSystemEndpoint.urlFromFile, 0);
    EXPECT_EQ(queryText(webconfig, "SELECT chargePointId FROM ocppSettings"), "CP9");
}

TEST_F(ConnectionUrlOverride, FileStaysWhenTheSettingsCannotBeWritten)
{
    writeConnectionURL("ws://h:9000/ocpp/CP9");
    readConnectionUrlFile();
    // Without its table the settings update fails. The file must then survive, as it is the only
    // stored copy of the new address.
    execSql(webconfig, "DROP TABLE ocppSettings;");
    commitConnectionUrlOverride(true);
    EXPECT_TRUE(fileExists(urlFile));
    EXPECT_EQ(centralSystemEndpoint.urlFromFile, 1);
}
