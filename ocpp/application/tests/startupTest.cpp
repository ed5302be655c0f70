#include "bus/busInbound.h"
#include "records/records.h"
#include "startup/startup.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRecords(1);
        captureRoutingFrames();
        installFakeSeams();
    }
};

size_t countType(const std::vector<std::string> &frames, const char *type)
{
    size_t count = 0;
    for (const std::string &frame : frames)
        if (frame.find(std::string("\"type\": \"") + type + "\"") != std::string::npos)
            count++;
    return count;
}

TEST_F(Startup, ResponseWaitsAskUntilTheirLimit)
{
    waitForCellular();
    waitForSerialNumber();
    waitForBoardVersion();
    std::vector<std::string> frames = takeRoutingFrames();
    EXPECT_EQ(countType(frames, "cellularRequest"), 7u);
    EXPECT_EQ(countType(frames, "serialRequest"), 60u);
    EXPECT_EQ(countType(frames, "acpwVersionRequest"), 150u);
    ASSERT_EQ(sleepsTaken.size(), 217u);
    EXPECT_EQ(sleepsTaken.front(), 5u);
    EXPECT_EQ(sleepsTaken.back(), 1u);
    EXPECT_STREQ(bootHeartbeatState.boardVersionText, "NA");
}

TEST_F(Startup, ResponseWaitsEndWhenTheAnswerArrives)
{
    onSleep = [] {
        if (sleepsTaken.size() == 2)
            handleBusMessage(R"({"type":"cellularResponse","data":{"IMEI":"1","IMSI":"2","ICCID":"3"}})");
        if (sleepsTaken.size() == 3)
            handleBusMessage(R"({"type":"serialResponse","data":{"value":"SN1"}})");
        if (sleepsTaken.size() == 4)
            handleBusMessage(R"({"type":"acpwVersionResponse","data":{"value":"1.2"}})");
    };
    waitForCellular();
    waitForSerialNumber();
    waitForBoardVersion();
    std::vector<std::string> frames = takeRoutingFrames();
    EXPECT_EQ(countType(frames, "cellularRequest"), 2u);
    EXPECT_EQ(countType(frames, "serialRequest"), 1u);
    EXPECT_EQ(countType(frames, "acpwVersionRequest"), 1u);
    EXPECT_STREQ(bootHeartbeatState.boardVersionText, "1.2");
}

TEST_F(Startup, StationStatusWaitAsksAgainEveryEleventhPass)
{
    waitForStationStatus();
    EXPECT_EQ(sleepsTaken.size(), 3601u);
    EXPECT_EQ(countType(takeRoutingFrames(), "GeneralStatus"), 327u);

    installFakeSeams();
    onSleep = [] {
        if (sleepsTaken.size() == 25)
            handleBusMessage(R"({"type":"ChargeStationStatusNotification","status":"Normal"})");
    };
    waitForStationStatus();
    EXPECT_EQ(sleepsTaken.size(), 25u);
    EXPECT_EQ(countType(takeRoutingFrames(), "GeneralStatus"), 2u);
}

TEST_F(Startup, BoardCommandsInOrderWithEmptyPayload)
{
    sendStartupCommands();
    std::vector<std::string> frames = takeRoutingFrames();
    ASSERT_EQ(frames.size(), 5u);
    const int commands[] = {3, 20, 13, 24, 37};
    for (int i = 0; i < 5; i++) {
        EXPECT_NE(frames[i].find("\"commandId\": " + std::to_string(commands[i]) + ",\n"), std::string::npos) << i;
        EXPECT_NE(frames[i].find("\"payload\": \"\""), std::string::npos) << i;
    }
}

TEST_F(Startup, NetworkTimeIsTurnedOnWithoutAShell)
{
    turnOnNetworkTime();
    EXPECT_EQ(commandsRun, std::vector<std::string>{"timedatectl set-ntp 1"});
}

}  // namespace
