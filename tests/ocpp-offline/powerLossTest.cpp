// A transaction cut by a power loss, at the next start of ocpp before the
// board reported a pilot state (the usual case).
#include "authStation.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::chrono::seconds answerTimeout(20);

class PowerLoss : public AuthStation {
protected:
    void startAfter(const char *record)
    {
        std::ofstream("/var/lib/holmak/powerOffParametersFile1.json") << record;
        startOffline({{fixtures::Db::Webconfig, "ocppConfigurations", "ContinueChargingAfterPowerLoss", "TRUE"}});
    }
};

}  // namespace

TEST_F(PowerLoss, ATransactionIsResumedWhenChargingContinues)
{
    size_t smartFrom = smart.frameCount();
    startAfter(R"({"Idtag":"ABCDEFGHIJ0123456789","TransactionId":4711,"CurrentTime":"2026-01-01T00:00:00Z","TotalEnergy":"1234","Offline":0})");
    EXPECT_TRUE(station.waitForLog("pilot state: -1", answerTimeout));
    EXPECT_TRUE(smartCommand(smartFrom, 1, answerTimeout));
}

TEST_F(PowerLoss, ACutShortRecordResumesNothing)
{
    startAfter(R"({"Idtag":"ABCDEFGHIJ0123456789","TransactionId":)");
    EXPECT_TRUE(station.waitForLog("Power-loss record without a transaction id", answerTimeout));
}
