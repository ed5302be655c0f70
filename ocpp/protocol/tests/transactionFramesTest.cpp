// The transaction frames as the central system's schema reads them: members,
// numbers, string values, the entries each measurand flag chooses, idTags
// over 20 characters, and the reservation a start ends.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "config/configChecks.h"
#include "config/configStore.h"
#include "link/senderRingBuffer.h"
#include "meterValues.h"
#include "records/records.h"
#include "startTransaction.h"
#include "station/stationPaths.h"
#include "stopTransaction.h"
#include "stores/offlineMessageStore.h"
#include "stores/offlineQueueState.h"
#include "testSupport.h"

using nlohmann::json;

namespace {

json takeFrame()
{
    std::vector<OutgoingFrame> frames = drainSenderRing();
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? json() : json::parse(frames[0].text);
}

MeterSample threePhaseSample()
{
    MeterSample sample;
    sample.energy = 152034;
    sample.totalPower = 11040;
    sample.threePhase = true;
    for (int phase = 0; phase < PHASE_COUNT; phase++) {
        copyText(sample.voltage[phase], "230");
        copyText(sample.current[phase], "16.0");
        copyText(sample.power[phase], "3680");
    }
    copyText(sample.currentOffered, "16");
    copyText(sample.powerOffered, "11040");
    return sample;
}

SampledMeasurands measurands(const std::string &list, bool totalPower)
{
    clearMeasurandSet(METER_VALUES_SET);
    parseMeasurandList(list, METER_VALUES_SET);
    SampledMeasurands chosen = meterValuesMeasurands();
    chosen.totalPower = totalPower;
    return chosen;
}

std::vector<std::string> entries(const json &sampledValues)
{
    std::vector<std::string> found;
    for (const json &value : sampledValues) {
        EXPECT_TRUE(value["value"].is_string()) << value.dump();
        found.push_back(value["measurand"].get<std::string>() + (value.contains("phase") ? " " + value["phase"].get<std::string>() : ""));
    }
    return found;
}

class TransactionFrames : public ::testing::Test {
protected:
    // A start ends the reservation in its store: keep that in a scratch tree.
    static void SetUpTestSuite()
    {
        char tree[] = "/tmp/ocpp-transaction-frames-XXXXXX";
        stationPaths().holmakDir = mkdtemp(tree);
    }
    void SetUp() override
    {
        resetRecords(1);
        installFakeSeams();
        initializeSenderRingBuffer();
    }
};

const std::string all =
    "Energy.Active.Import.Register,Voltage,Current.Import,Power.Active.Import,Current.Offered,Power.Offered";

}  // namespace

TEST_F(TransactionFrames, MeterValuesEntriesFollowTheFlagsAndPhases)
{
    struct Case {
        const char *name;
        std::string list;
        bool totalPower, threePhase;
        std::vector<std::string> entries;
    } cases[] = {
        {"all, three phases", all, false, true,
         {"Energy.Active.Import.Register", "Current.Offered", "Power.Offered", "Voltage L1", "Voltage L2", "Voltage L3",
          "Current.Import L1", "Current.Import L2", "Current.Import L3", "Power.Active.Import L1",
          "Power.Active.Import L2", "Power.Active.Import L3"}},
        {"all, one phase, total power", all, true, false,
         {"Energy.Active.Import.Register", "Current.Offered", "Power.Offered", "Voltage L1", "Current.Import L1",
          "Power.Active.Import"}},
        {"current of L3 only", "Current.Import.L3", false, true, {"Current.Import L3"}},
        {"current of L3 on one phase", "Current.Import.L3", false, false, {}},
        {"nothing", "", false, true, {}},
    };
    for (const Case &c : cases) {
        MeterSample sample = threePhaseSample();
        sample.threePhase = c.threePhase;
        meterValuesRequest(1, 77, "2026-12-27T10:00:00Z", sample, measurands(c.list, c.totalPower));
        json frame = takeFrame();
        ASSERT_EQ(frame[2], "MeterValues") << c.name;
        const json &payload = frame[3];
        EXPECT_EQ(payload["connectorId"], 1) << c.name;
        EXPECT_EQ(payload["transactionId"], 77) << c.name;
        EXPECT_EQ(payload["meterValue"][0]["timestamp"], "2026-12-27T10:00:00Z") << c.name;
        EXPECT_EQ(entries(payload["meterValue"][0]["sampledValue"]), c.entries) << c.name;
        for (const json &value : payload["meterValue"][0]["sampledValue"]) {
            EXPECT_EQ(value["context"], "Sample.Periodic") << c.name;
            EXPECT_EQ(value["location"], "Outlet") << c.name;
            if (value["measurand"] == "Energy.Active.Import.Register") {
                EXPECT_EQ(value["value"], "152034") << c.name;
                EXPECT_EQ(value["unit"], "Wh") << c.name;
            }
            if (value["measurand"] == "Power.Active.Import" && !value.contains("phase")) {
                EXPECT_EQ(value["value"], "11040") << c.name;
            }
        }
    }
}

TEST_F(TransactionFrames, MeterValuesCarryATransactionIdOnlyWhenOneIsKnown)
{
    for (int transactionId : {-1, 0}) {
        meterValuesRequest(1, transactionId, "2026-12-27T10:00:00Z", threePhaseSample(), measurands(all, false));
        EXPECT_FALSE(takeFrame()[3].contains("transactionId")) << transactionId;
    }
}

TEST_F(TransactionFrames, StopTransactionMembersAndTransactionData)
{
    struct Case {
        const char *name;
        const char *stopList;
        const char *idTag;
        std::vector<std::string> data;  // empty: no transactionData
    } cases[] = {
        {"energy only", "Energy.Active.Import.Register", "CARD1", {"Energy.Active.Import.Register"}},
        {"power offered only", "Power.Offered", "CARD1", {"Power.Offered"}},
        {"none", "", "CARD1", {}},
        {"no idTag", "Voltage", "", {"Voltage L1", "Voltage L2", "Voltage L3"}},
        {"all", all.c_str(), "CARD1",
         {"Energy.Active.Import.Register", "Current.Offered", "Power.Offered", "Current.Import L1",
          "Current.Import L2", "Current.Import L3", "Voltage L1", "Voltage L2", "Voltage L3", "Power.Active.Import L1",
          "Power.Active.Import L2", "Power.Active.Import L3"}},
    };
    for (const Case &c : cases) {
        clearMeasurandSet(STOP_TXN_SET);
        parseMeasurandList(c.stopList, STOP_TXN_SET);
        transactionState.remoteStarted = 1;
        transactionState.total_offline_energy = 40;
        transactionState.stopReason[STOP_LOCAL] = 1;
        stopTransactionRequest(77, 160000, "2026-12-27T11:00:00Z", "Remote", c.idTag, false, threePhaseSample(),
                               stopTxnMeasurands());
        json frame = takeFrame();
        ASSERT_EQ(frame[2], "StopTransaction") << c.name;
        const json &payload = frame[3];
        EXPECT_EQ(payload["transactionId"], 77) << c.name;
        EXPECT_EQ(payload["meterStop"], 160000) << c.name;
        EXPECT_EQ(payload["reason"], "Remote") << c.name;
        EXPECT_EQ(payload.contains("idTag"), c.idTag[0] != '\0') << c.name;
        EXPECT_EQ(payload.contains("transactionData"), !c.data.empty()) << c.name;
        if (!c.data.empty()) {
            ASSERT_EQ(payload["transactionData"].size(), 1u) << c.name;
            EXPECT_EQ(payload["transactionData"][0]["timestamp"], "2026-12-27T11:00:00Z") << c.name;
            EXPECT_EQ(entries(payload["transactionData"][0]["sampledValue"]), c.data) << c.name;
            for (const json &value : payload["transactionData"][0]["sampledValue"]) {
                EXPECT_FALSE(value.contains("location")) << c.name;
                if (value["measurand"] == "Energy.Active.Import.Register") {
                    EXPECT_EQ(value["value"], "160000") << c.name;
                }
            }
        }
        // The next start begins clean.
        EXPECT_EQ(transactionState.remoteStarted, 0) << c.name;
        EXPECT_EQ(transactionState.total_offline_energy, 0) << c.name;
        EXPECT_EQ(transactionState.stopReason[STOP_LOCAL], 0) << c.name << ": no reason is left for the next stop";
    }
}

TEST_F(TransactionFrames, IdTagsOverTwentyCharactersAreCut)
{
    const char *freeModeRfid = "FREEMODE-0123456789-ABCDEFGHIJK";  // 31 characters
    startTransactionRequest(1, freeModeRfid, 100, "2026-12-27T10:00:00Z");
    EXPECT_EQ(takeFrame()[3]["idTag"], "FREEMODE-0123456789-");
    stopTransactionRequest(5, 200, "2026-12-27T10:05:00Z", "Local", freeModeRfid, false, threePhaseSample(),
                           SampledMeasurands());
    EXPECT_EQ(takeFrame()[3]["idTag"], "FREEMODE-0123456789-");
}

TEST_F(TransactionFrames, StartTransactionEndsAnActiveReservation)
{
    reservationState.reserved = 1;
    reservationState.reservationId = 42;
    startTransactionRequest(1, "CARD1", 100, "2026-12-27T10:00:00Z");
    json frame = takeFrame();
    EXPECT_EQ(frame[3], json({{"connectorId", 1}, {"idTag", "CARD1"}, {"meterStart", 100},
                              {"timestamp", "2026-12-27T10:00:00Z"}, {"reservationId", 42}}));
    EXPECT_EQ(reservationState.reserved, 0);
    startTransactionRequest(1, "CARD1", 100, "2026-12-27T10:00:00Z");
    EXPECT_FALSE(takeFrame()[3].contains("reservationId"));
}

TEST_F(TransactionFrames, EnergyOutsideTheFrameBoundsIsCut)
{
    EXPECT_EQ(frameEnergy(-5), 0);
    EXPECT_EQ(frameEnergy(int64_t(INT32_MAX) + 40), INT32_MAX);
    EXPECT_EQ(frameEnergy(152034), 152034);
}

TEST_F(TransactionFrames, PowerLossStopIsStoredForTheReplayNotSent)
{
    createOfflineMessageTable();
    std::string record = stationPaths().holmakDir + "/powerOffParametersFile1.json";
    std::ofstream(record) << "{\"TransactionId\": 31}";
    int lastRow = offlineQueueState.cache_last_row_id;
    stopTransactionRequest(31, 5000, "2026-12-27T09:00:00Z", "PowerLoss", "CARD1", true, threePhaseSample(),
                           SampledMeasurands());
    EXPECT_TRUE(drainSenderRing().empty()) << "nothing leaves the station at once";
    ASSERT_EQ(offlineQueueState.cache_last_row_id, lastRow + 1);
    std::string stored;
    ASSERT_EQ(readOfflineMessage(offlineQueueState.cache_last_row_id, stored), 1);
    json frame = json::parse(stored);
    EXPECT_EQ(frame[2], "StopTransaction");
    EXPECT_EQ(frame[3]["reason"], "PowerLoss");
    EXPECT_EQ(frame[3]["meterStop"], 5000);
    EXPECT_FALSE(std::ifstream(record).good()) << "the power-loss record goes with it";
}
