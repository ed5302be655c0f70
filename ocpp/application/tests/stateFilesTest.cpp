#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "stateFiles/availabilityFile.h"
#include "stateFiles/cacheSizeFile.h"
#include "config/centralSystemEndpoint.h"
#include "stateFiles/currentLimitFile.h"
#include "stateFiles/diagnosticsFiles.h"
#include "stateFiles/firmwareStatusFile.h"
#include "json/jsonWriter.h"
#include "stateFiles/localListVersionFile.h"
#include "stores/offlineQueueState.h"
#include "stateFiles/offlineStartTxnIdFile.h"
#include "stateFiles/powerOffRecordFile.h"
#include "records/records.h"
#include "station/seams.h"
#include "stateFiles/sendLocalListFile.h"
#include "stateFiles/stateFile.h"
#include "station/stationPaths.h"
#include "testStation.h"
#include "testSupport.h"

class StateFiles : public StationTree {
protected:
    void SetUp() override
    {
        StationTree::SetUp();
        resetRecords(1);
        installFakeSeams();
        captureRoutingFrames();
    }
    void TearDown() override
    {
        runCommand = runProcess;
        StationTree::TearDown();
    }
    std::string file(const char *name) { return holmakPath(name); }
};

TEST_F(StateFiles, CurrentLimitIsCappedAtTheMaximumCurrent)
{
    writeCurrentLimit(40);
    EXPECT_EQ(readFile(file("currentLimit.json")), "{\n    \"CurrentLimit\": 32\n    }");
    writeCurrentLimit(16);
    EXPECT_EQ(readFile(file("currentLimit.json")), "{\n    \"CurrentLimit\": 16\n    }");
    EXPECT_FALSE(fileExists(file("currentLimit.json.tmp")));
}

TEST_F(StateFiles, CurrentLimitCommandPayload)
{
    const int cases[][2] = {{0, 1}, {1, 1}, {3, 1}, {5, 1}, {6, 6}, {16, 16}, {32, 32}, {-1, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(currentLimitCommandPayload(c[0]), c[1]) << c[0];
}

TEST_F(StateFiles, StoredCurrentLimitIsAppliedAtStartUp)
{
    const struct {
        int stored;
        const char *payload; // nullptr: no command
    } cases[] = {{20, "20"}, {6, "6"}, {3, "1"}, {0, "1"}, {-4, nullptr}};
    for (const auto &c : cases) {
        writeFile(file("currentLimit.json"), "{\"CurrentLimit\": " + std::to_string(c.stored) + "}");
        readCurrentLimit();
        EXPECT_EQ(connectorState.charging_profile_current_limit, c.stored);
        std::vector<std::string> frames = takeRoutingFrames();
        if (!c.payload) {
            EXPECT_TRUE(frames.empty()) << c.stored;
            continue;
        }
        ASSERT_EQ(frames.size(), 1u) << c.stored;
        EXPECT_NE(frames[0].find("\"commandId\": 10"), std::string::npos) << frames[0];
        EXPECT_NE(frames[0].find(std::string("\"payload\": ") + c.payload + "\n"), std::string::npos) << frames[0];
    }
    EXPECT_TRUE(commandsRun.empty());
}

TEST_F(StateFiles, MissingCurrentLimitRestartsSmartCharging)
{
    readCurrentLimit();
    ASSERT_EQ(commandsRun.size(), 1u);
    EXPECT_EQ(commandsRun[0], "systemctl restart smartcharge");
    EXPECT_EQ(connectorState.charging_profile_current_limit, -1);
}

TEST_F(StateFiles, CacheSizeSurvivesARestart)
{
    writeCacheSize(12, 7);
    EXPECT_EQ(readFile(file("CacheSizeFile.json")), "{\n    \"writeCacheSize\": 12,\n    \"readCacheRow\": 7\n    }");
    resetConfigurationState();
    readCacheSize();
    EXPECT_EQ(offlineQueueState.cache_last_row_id, 12);
    EXPECT_EQ(offlineQueueState.cache_row_number, 7);
}

TEST_F(StateFiles, MembersAroundUnknownOnesAndTrailingGarbage)
{
    writeFile(file("CacheSizeFile.json"),
              "{\"writeCacheSize\": 5, \"other\": {\"readCacheRow\": 99}, \"readCacheRow\": 3} trailing {\"x\":");
    CapturedLog log;
    readCacheSize();
    EXPECT_NE(log.text().find("Unexpected key: other"), std::string::npos);
    EXPECT_EQ(offlineQueueState.cache_last_row_id, 5);
    // The text ends at the first closing brace, inside the unknown member.
    EXPECT_EQ(offlineQueueState.cache_row_number, 1);
}

struct BrokenFileCase {
    const char *content;
};

TEST_F(StateFiles, BrokenFilesLeaveTheDefaults)
{
    const BrokenFileCase cases[] = {{""}, {"garbage"}, {"{\"writeCacheSize\": "}, {"[1,2]"}, {"{\"writeCacheSize\"}"},
                                    {"\x01\x02\xff"}, {"{\"writeCacheSize\": 4"}};
    for (const BrokenFileCase &c : cases) {
        resetConfigurationState();
        writeFile(file("CacheSizeFile.json"), c.content);
        readCacheSize();
        EXPECT_EQ(offlineQueueState.cache_row_number, 1) << c.content;
    }
}

TEST_F(StateFiles, AvailabilityFile)
{
    readConsoleParameters(); // missing: created with "1"
    EXPECT_EQ(readFile(file("changeAvailabiltyFile.json")), "{\n    \"Availability\": \"1\"\n    }");
    EXPECT_EQ(connectorState.chargerAvailability, 1);

    writeConsoleParameters("0");
    EXPECT_EQ(connectorState.chargerAvailability, 0);
    connectorState.chargerAvailability = 1;
    readConsoleParameters();
    EXPECT_EQ(connectorState.chargerAvailability, 0);

    writeFile(file("changeAvailabiltyFile.json"), "");
    readConsoleParameters();
    EXPECT_FALSE(fileExists(file("changeAvailabiltyFile.json")));
    EXPECT_EQ(connectorState.chargerAvailability, 0);

    writeFile(file("changeAvailabiltyFile.json"), "{\"Availability\": \"maybe\"}");
    readConsoleParameters();
    EXPECT_EQ(connectorState.chargerAvailability, 0);
}

TEST_F(StateFiles, OfflineStartTransactionId)
{
    EXPECT_FALSE(isOfflineStartTxnIdFileExist());
    transactionState.starttransaction_transactionId = 5;
    writeOfflineStartTxnId(77);
    EXPECT_TRUE(isOfflineStartTxnIdFileExist());
    readOfflineStartTxnId();
    EXPECT_EQ(offlineQueueState.offlineTxnId, 77);
    EXPECT_EQ(transactionState.starttransaction_transactionId, 77);
    removeOfflineStartTxnIdFile();
    EXPECT_FALSE(isOfflineStartTxnIdFileExist());
}

TEST_F(StateFiles, FirmwareStatus)
{
    writeFirmwareUpdateStatus("Installed");
    readFirmwareUpdateStatus();
    EXPECT_STREQ(stationBusIdentity.firmwareUpdateStatus, "Installed");
    writeFirmwareUpdateStatus(std::string(40, 'x'));
    readFirmwareUpdateStatus();
    EXPECT_EQ(std::string(stationBusIdentity.firmwareUpdateStatus), std::string(31, 'x'));
    remove(file("FirmwareUpdateStatusFile.json").c_str());
    readFirmwareUpdateStatus();
    EXPECT_STREQ(stationBusIdentity.firmwareUpdateStatus, "");
}

TEST_F(StateFiles, RewriteReplacesTheWholeFile)
{
    writeFile(file("CacheSizeFile.json"), std::string(200, ' ') + "{\"writeCacheSize\": 1}");
    writeCacheSize(2, 3);
    EXPECT_EQ(readFile(file("CacheSizeFile.json")), "{\n    \"writeCacheSize\": 2,\n    \"readCacheRow\": 3\n    }");
}

TEST_F(StateFiles, DocumentThatDoesNotFitIsNotWritten)
{
    writeFirmwareUpdateStatus("Downloaded");
    std::string before = readFile(file("FirmwareUpdateStatusFile.json"));
    EXPECT_EQ(writeStateObject(file("FirmwareUpdateStatusFile.json"), 16, true,
                               [] { jwAddString("firmwareStatus", "DownloadFailed"); }),
              -1);
    EXPECT_EQ(readFile(file("FirmwareUpdateStatusFile.json")), before);
}

TEST_F(StateFiles, LocalListVersion)
{
    EXPECT_FALSE(isLocalListVersionFileExist());
    EXPECT_EQ(readLocalListVersion(), 0);
    writeFile(file("localListVersion.json"), "{\"ListVersion\": 5, \"ListVersion\": 9}");
    EXPECT_EQ(readLocalListVersion(), 5);
}

TEST_F(StateFiles, SendLocalListFileGrows)
{
    appendSendLocalListFile("{\"a\":1}");
    appendSendLocalListFile("{\"b\":2}");
    EXPECT_EQ(readFile(file("sendLocalListFile.json")), "{\"a\":1}{\"b\":2}");
}

TEST_F(StateFiles, DiagnosticsCleanUp)
{
    const std::string log = stationPaths().logDir + "/";
    const char *files[] = {"CP.1-a.json", "CP.1.json", "CP.1x.txt", "CPX1.json", "other.json",
                           "diagnosticsFirstFile.json", "diagnosticsThirdFile.json", "ocpp-26-12-2026.log"};
    for (const char *name : files)
        writeFile(log + name, "x");
    ASSERT_EQ(mkdir((log + "CP.1dir.json").c_str(), 0755), 0);

    centralSystemEndpoint.chargePointId = "CP.1";
    removeDiagnosticsFiles();
    for (const char *gone : {"CP.1-a.json", "CP.1.json", "diagnosticsFirstFile.json", "diagnosticsThirdFile.json"})
        EXPECT_FALSE(fileExists(log + gone)) << gone;
    for (const char *kept : {"CP.1x.txt", "CPX1.json", "other.json", "ocpp-26-12-2026.log", "CP.1dir.json"})
        EXPECT_TRUE(fileExists(log + kept)) << kept;

    centralSystemEndpoint.chargePointId = "";
    removeDiagnosticsFiles();
    EXPECT_TRUE(fileExists(log + "other.json"));
}

TEST_F(StateFiles, PowerOffRecordSurvivesARestartWithTheWholeIdTag)
{
    offlineQueueState.offline_flag = 1;
    writePowerOffParameters("ABCDEFGHIJ0123456789", 4711, "2026-12-26T10:00:00Z", 123456);
    offlineQueueState.offline_flag = 0;
    EXPECT_FALSE(fileExists(powerOffRecordPath() + ".tmp"));
    PowerOffRecord record;
    ASSERT_EQ(readPowerOffParameters(powerOffRecordPath(), record), 1);
    EXPECT_EQ(record.idTag, "ABCDEFGHIJ0123456789");
    EXPECT_EQ(record.transactionId, 4711);
    EXPECT_EQ(record.timestamp, "2026-12-26T10:00:00Z");
    EXPECT_EQ(record.energy, 123456);
    EXPECT_EQ(record.offline, 1);

    remove(powerOffRecordPath().c_str());
    EXPECT_EQ(readPowerOffParameters(powerOffRecordPath(), record), 0);
    writeFile(powerOffRecordPath(), "{\"Idtag\": \"X\", \"TransactionId\": ");
    EXPECT_EQ(readPowerOffParameters(powerOffRecordPath(), record), 1);
    EXPECT_EQ(record.idTag, "X");
    EXPECT_EQ(record.transactionId, 0);
}
