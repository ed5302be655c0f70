#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "stores/authorizationCacheStore.h"
#include "stores/localListStore.h"
#include "stores/offlineMessageStore.h"
#include "stores/offlineQueueState.h"
#include "stores/powerOffStore.h"
#include "records/records.h"
#include "stores/reservationStore.h"
#include "station/stationPaths.h"
#include "testStation.h"

class LocalStores : public StationTree {
protected:
    std::string db(const char *name) { return holmakPath(name); }
};

TEST_F(LocalStores, OfflineFramesAreStoredOnceAndReadWhole)
{
    createOfflineMessageTable();
    std::string frame = "[2,\"id-1\",\"MeterValues\",{\"x\":\"" + std::string(15000, 'v') + "\"}]";
    EXPECT_EQ(insertOfflineMessage(frame), 1);
    EXPECT_EQ(insertOfflineMessage(frame), 0) << "a duplicate is refused";
    EXPECT_EQ(offlineQueueState.cache_last_row_id, 1);
    EXPECT_EQ(insertOfflineMessage("[2,\"id-2\",\"Heartbeat\",{}]"), 2);
    EXPECT_EQ(offlineQueueState.cache_last_row_id, 2);
    EXPECT_EQ(offlineQueueState.cache_empty_flag, 0);
    EXPECT_EQ(readFile(db("CacheSizeFile.json")), "{\n    \"writeCacheSize\": 2,\n    \"readCacheRow\": 1\n    }");

    std::string stored;
    offlineQueueState.replayIdle = 1;
    EXPECT_EQ(readOfflineMessage(1, stored), 1);
    EXPECT_EQ(stored, frame);
    EXPECT_EQ(offlineQueueState.replayIdle, 0);
    // Stored with the zero byte, as stations in the field hold them.
    EXPECT_EQ(queryText(db("cache.db"), "SELECT length(CAST(Value AS BLOB)) FROM Cache WHERE rowid = 2"), "26");

    deleteOfflineMessage(1);
    EXPECT_EQ(readOfflineMessage(1, stored), 0);
    EXPECT_EQ(stored, "");
    EXPECT_EQ(readOfflineMessage(2, stored), 1);
}

TEST_F(LocalStores, AReplayedRowIsDeletedWhileAnotherConnectionWrites)
{
    createOfflineMessageTable();
    ASSERT_EQ(insertOfflineMessage("[2,\"id-1\",\"MeterValues\",{}]"), 1);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(db("cache.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    deleteOfflineMessage(1);
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(queryText(db("cache.db"), "SELECT count(*) FROM Cache"), "0") << "the row outlived its answer";
}

TEST_F(LocalStores, AuthorizationCache)
{
    createAuthorizationCacheTable();
    clearAuthorizationCache(); // empty table
    insertAuthorizationCache("ABC123");
    insertAuthorizationCache("ABC123");
    EXPECT_EQ(lookupAuthorizationCache("ABC123"), 1);
    EXPECT_EQ(lookupAuthorizationCache("ABC12"), 0);
    EXPECT_EQ(lookupAuthorizationCache("' OR '1'='1"), 0);
    execSql(db("authocache.db"), "INSERT INTO Cache VALUES('PLAIN');");
    EXPECT_EQ(lookupAuthorizationCache("PLAIN"), 0) << "values without the zero byte are not ours";

    deleteAuthorizationCacheEntry("ABC123");
    EXPECT_EQ(lookupAuthorizationCache("ABC123"), 0);
    insertAuthorizationCache("DEF");
    clearAuthorizationCache();
    EXPECT_EQ(lookupAuthorizationCache("DEF"), 0);
}

TEST_F(LocalStores, LocalListIsReadOnlyAndIgnoresCase)
{
    EXPECT_EQ(lookupLocalList("ABC"), 0);
    EXPECT_FALSE(fileExists(db("locallist.db"))) << "never created here";
    execSql(db("locallist.db"), "CREATE TABLE Other(x TEXT);");
    EXPECT_EQ(lookupLocalList("ABC"), 0);
    execSql(db("locallist.db"), "CREATE TABLE LocalList(idTag TEXT, status TEXT, expiryDate TEXT);"
                                "INSERT INTO LocalList VALUES('AbC12', 'Accepted', NULL);"
                                "INSERT INTO LocalList VALUES('BLOCKED1', 'Blocked', NULL);");
    const struct {
        const char *idTag;
        int found;
    } cases[] = {{"ABC12", 1}, {"abc12", 1}, {"AbC12", 1}, {"ABC1", 0}, {"BLOCKED1", 0}, {"' OR 1=1 --", 0}, {"", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(lookupLocalList(c.idTag), c.found) << c.idTag;
}

TEST_F(LocalStores, Reservation)
{
    EXPECT_FALSE(isReservationDatabaseExist());
    readReservation(1);
    EXPECT_FALSE(isReservationDatabaseExist()) << "reading does not create the store";

    createReservationTable();
    insertReservation("2", "2026-12-27T10:00:00Z", "tag-9", "42");
    EXPECT_TRUE(isReservationDatabaseExist());
    reservationState = ReservationState();
    readReservation(1);
    EXPECT_STREQ(reservationState.reservationConnectorText, "1");
    EXPECT_STREQ(reservationState.expiryDate, "2026-12-27T10:00:00Z");
    EXPECT_STREQ(reservationState.reservationIdTagText, "tag-9");
    EXPECT_STREQ(reservationState.reservationIdTag, "TAG-9");
    EXPECT_STREQ(reservationState.reservationIdText, "42");
    EXPECT_EQ(reservationState.reservationId, 42);

    deleteReservations();
    EXPECT_EQ(queryText(db("reservation.db"), "SELECT count(*) FROM reservation"), "0");
}

TEST_F(LocalStores, PowerOffAndRfidTables)
{
    createPowerOffTable();
    createRfidTable();
    deletePowerOffRecords();
    EXPECT_EQ(queryText(db("powerOff.db"), "SELECT count(*) FROM Offline"), "0");
    EXPECT_EQ(queryText(db("rfid.db"), "SELECT count(*) FROM rfid"), "0");
}
