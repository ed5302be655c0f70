/*
 * Checks the readers that fill the station's identity and its cable flag from small databases.
 * Each test builds the databases it needs inside the fixture's station tree, calls a reader, then
 * compares the return code and the shared globals the reader filled. The expected codes are 0
 * after a successful read, and 1 when the file or its table is absent.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/configStore.h"
#include "records/records.h"
#include "station/stationIdentity.h"
#include "station/stationPaths.h"
#include "testStation.h"

class StationIdentityReaders : public StationTree {
protected:
    void SetUp() override
    {
        StationTree::SetUp();
        // These globals outlive a test; the missing-table test expects an empty modelInfo, which
        // text left from an earlier read would spoil.
        stationIdentity.projectVersion.clear();
        stationIdentity.modelInfo.clear();
        stationIdentity.vendorInfo.clear();
    }
};

TEST_F(StationIdentityReaders, LockableCable)
{
    const struct {
        const char *stored;
        const char *text;
        // The number and the text can disagree: a stored 2 stays 2 here but reads as False, since
        // the one stored value giving True is 1.
        int flag;
    } cases[] = {{"1", "True", 1}, {"0", "False", 0}, {"2", "False", 2}, {"NULL", "False", 0}};
    for (const auto &c : cases) {
        remove(agent.c_str());
        createAgentDb(c.stored, "0");
        ASSERT_EQ(readChargePointsTable(), 0);
        EXPECT_EQ(configText(ConfigKey::LockableCable), c.text) << c.stored;
        EXPECT_EQ(connectorState.lockableCableValue, c.flag) << c.stored;
    }
}

TEST_F(StationIdentityReaders, MissingDatabasesAreNotCreated)
{
    EXPECT_EQ(readChargePointsTable(), 1);
    EXPECT_EQ(readSystemVersion(), 1);
    EXPECT_EQ(readFactoryDeviceDetails(), 1);
    EXPECT_FALSE(fileExists(agent));
    EXPECT_FALSE(fileExists(systemPath("system.db")));
    EXPECT_FALSE(fileExists(dataPartitionPath("mfgstore.db")));
}

TEST_F(StationIdentityReaders, ModelVendorAndVersion)
{
    execSql(dataPartitionPath("mfgstore.db"),
            "CREATE TABLE deviceDetails(id INTEGER, model TEXT, a TEXT, b TEXT, vendor TEXT);"
            "INSERT INTO deviceDetails VALUES(1, '" + std::string(60, 'M') + "', '', '', '" + std::string(30, 'V') +
                "');");
    execSql(systemPath("system.db"), "CREATE TABLE deviceInfo(id INTEGER, hmiVersion TEXT);"
                                     "INSERT INTO deviceInfo VALUES(1, '2.4.1');");
    ASSERT_EQ(readFactoryDeviceDetails(), 0);
    ASSERT_EQ(readSystemVersion(), 0);
    // Long values are cut, not refused: 60 letters become 51, and 30 become 23.
    EXPECT_EQ(stationIdentity.modelInfo, std::string(51, 'M'));
    EXPECT_EQ(stationIdentity.vendorInfo, std::string(23, 'V'));
    EXPECT_EQ(stationIdentity.projectVersion, "2.4.1");
}

TEST_F(StationIdentityReaders, FactoryDatabaseWithoutTheTable)
{
    execSql(dataPartitionPath("mfgstore.db"), "CREATE TABLE generalSettings(x TEXT);");
    CapturedLog log;
    EXPECT_EQ(readFactoryDeviceDetails(), 1);
    EXPECT_NE(log.text().find("Failed to select data6"), std::string::npos);
    EXPECT_EQ(stationIdentity.modelInfo, "");
}
