/*
 * Feeds raw message texts to the listeners and checks what reaches the model and which signals go
 * out. The fixture builds a Station and an AgentListener on it; send stores a text in a BusFrame
 * and calls handleFrame directly, so effects can be checked on the next line without a message
 * arriving over the bus. ConfigListener gets its frames the same way.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "agentlistener.h"
#include "configlistener.h"
#include "station.h"

namespace {

class Listener : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    StationFiles files;
    Station *station;
    AgentListener *agent;
    BusFrame frame;

    void SetUp() override
    {
        // A fresh directory holds no databases, so settings of the machine running the tests
        // cannot leak in.
        files.agentDb = dir.filePath("agent.db");
        files.webconfigDb = dir.filePath("webconfig.db");
        files.factoryDb = dir.filePath("mfgstore.db");
        station = new Station(files);
        agent = new AgentListener(*station);
    }
    void TearDown() override
    {
        // Reverse of SetUp: the agent was built on the station and goes first.
        delete agent;
        delete station;
    }
    void send(const std::string &text)
    {
        // Going through store puts each text under the real length limit and NUL handling.
        frame.store(text.data(), text.size());
        agent->handleFrame(frame);
    }
};

} // namespace

TEST_F(Listener, DispatchesByType)
{
    send(R"({"type":"ChargeStationStatusNotification","status":"Normal"})");
    EXPECT_EQ(station->chargeStationStatus, 0);
    // Type comes last and blanks surround the colons, so dispatch may not rely on layout or member
    // order.
    send(R"({ "status" : "Charging", "errorCode" : "NoError", "type" : "StatusNotification" })");
    EXPECT_EQ(station->shadow->status, value(Enum::Status::Charging));
    send(R"({"type":"MeterValues","meterValue":[{"sampledValue":[{"measurand":"Energy.Active.Import.Register","value":"1500"}]}]})");
    EXPECT_EQ(station->shadow->meterEnergy, 1500);
    // Reason 9 must be within the known range, or the Shadow would store -1.
    send(R"({"type":"currentOfferedEv","data":{"value":{"current":0,"reason":9}}})");
    EXPECT_EQ(station->shadow->currentOfferedReason, 9);
    send(R"({"type":"ReserveNow","expiryDate":"2026-12-26T12:00:00Z"})");
    EXPECT_EQ(station->shadow->expiryDate, "2026-12-26T12:00:00Z");
    send(R"({"type":"FirmwareUpdateStatus","status":"Installed"})");
    EXPECT_EQ(station->firmwareUpdateStatus, 1);
    send(R"({"type":"AuthorizationStatus","status":"Start"})");
    EXPECT_TRUE(station->shadow->authorized);
}

TEST_F(Listener, CardMessagesShowTheCardScreens)
{
    QSignalSpy check(agent, &AgentListener::RFIDCheckSignal);
    QSignalSpy error(agent, &AgentListener::RFIDErrorSignal);
    send(R"({"type":"Authorize","idTag":5})");
    send(R"({"type":"Authorize"})");
    EXPECT_EQ(check.count(), 2);

    // The number is how many error signals to expect: only the exact word Accepted gives 0, so
    // another letter case, a number or a missing idTagInfo counts as refused.
    const std::pair<const char *, int> responses[] = {
        {R"({"type":"AuthorizationResponse","idTagInfo":{"status":"Accepted"}})", 0},
        {R"({"type":"AuthorizationResponse","idTagInfo":{"status":"accepted"}})", 1},
        {R"({"type":"AuthorizationResponse","idTagInfo":{"status":"Invalid"}})", 1},
        {R"({"type":"AuthorizationResponse","idTagInfo":{"status":"Timeout"}})", 1},
        {R"({"type":"AuthorizationResponse","idTagInfo":{"status":0}})", 1},
        {R"({"type":"AuthorizationResponse"})", 1},
    };
    for (const auto &r : responses) {
        // A spy accumulates, so it is emptied to count one response at a time.
        error.clear();
        send(r.first);
        EXPECT_EQ(error.count(), r.second) << r.first;
    }
}

TEST_F(Listener, GeneralUpdateReadsLanguageBeforeTheme)
{
    QStringList order;
    // The lambdas run inside the emit, so the list records the order of emission.
    QObject::connect(agent, &AgentListener::setLanguageSignal, [&] { order << "language"; });
    QObject::connect(agent, &AgentListener::setThemeSignal, [&] { order << "theme"; });
    send(R"({"type":"generalUpdate"})");
    EXPECT_EQ(order, QStringList({"language", "theme"}));

    ConfigListener config("ipc:///nowhere");
    QStringList configOrder;
    QObject::connect(&config, &ConfigListener::setLanguageSignal, [&] { configOrder << "language"; });
    QObject::connect(&config, &ConfigListener::setThemeSignal, [&] { configOrder << "theme"; });
    QObject::connect(&config, &ConfigListener::setLogoSignal, [&] { configOrder << "logo"; });
    // Four frames give three entries: generalUpdate two, logoUpdate one, the unknown type and the
    // junk none.
    for (const std::string text : {R"({"type":"generalUpdate"})", R"({"type":"logoUpdate"})", R"({"type":"other"})", "junk"}) {
        frame.store(text.data(), text.size());
        config.handleFrame(frame);
    }
    EXPECT_EQ(configOrder, QStringList({"language", "theme", "logo"}));
}

TEST_F(Listener, BadInputChangesNothing)
{
    // Sets a known state first: Charging differs from the Faulted in the bad texts, so an accepted
    // one would show.
    send(R"({"type":"ChargeStationStatusNotification","status":"Normal"})");
    send(R"({"type":"StatusNotification","status":"Charging","errorCode":"NoError"})");
    QSignalSpy stationUpdates(station, &Station::stationUpdateSignal);
    QSignalSpy statusUpdates(station->shadow, &Shadow::statusUpdateSignal);
    QSignalSpy check(agent, &AgentListener::RFIDCheckSignal);

    // A valid object padded past the receive buffer is cut and dropped as a whole.
    std::string padded = R"({"type":"StatusNotification","status":"Faulted","errorCode":"NoError"})";
    padded += std::string(3000 - padded.size(), ' ');
    // Covers text that is no JSON, an array, a type in the wrong case, of the wrong kind or
    // missing, an empty frame, a cut one, and one with a NUL inside.
    const std::string bad[] = {
        "not json",
        R"(["type","StatusNotification"])",
        R"({"type":"statusnotification","status":"Faulted"})",
        R"({"type":5,"status":"Faulted"})",
        R"({"status":"Faulted"})",
        "",
        padded,
        std::string(R"({"type":"Authorize"})") + std::string(1, '\0') + "trailing",
    };
    for (const std::string &text : bad)
        send(text);
    EXPECT_EQ(station->shadow->status, value(Enum::Status::Charging));
    EXPECT_EQ(stationUpdates.count(), 0);
    EXPECT_EQ(statusUpdates.count(), 0);
    // Text after a NUL byte is not read: the Authorize before it counts.
    EXPECT_EQ(check.count(), 1);

    // Wrong member kinds fall back to defaults instead of failing.
    send(R"({"type":"StatusNotification","status":["Faulted"],"errorCode":{},"vendorErrorCode":"x"})");
    EXPECT_EQ(station->shadow->status, -1);
    EXPECT_EQ(station->shadow->errorCode, -1);
}

TEST(BusFrame, KeepsAtMost2047Bytes)
{
    BusFrame frame;
    const std::string text(3000, 'a');
    frame.store(text.data(), text.size());
    EXPECT_TRUE(frame.wasCut());
    EXPECT_EQ(std::strlen(frame.text), 2047u);
    // Exactly 2047 bytes is the longest text that fits. Reusing the frame also checks that store
    // clears the earlier cut mark.
    const std::string fits(2047, 'a');
    frame.store(fits.data(), fits.size());
    EXPECT_FALSE(frame.wasCut());
}
