/*
 * Exercises the station model without a window. Tests build a Station on paths in a temporary
 * folder, pass JSON to the parse methods of the Station or its Shadow, then read the public fields
 * and count signals with QSignalSpy. A database that the constructor reads must exist before the
 * Station is built; contact info, the smartActivated flag and the wlan0 file can also be read
 * again later.
 */
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "station.h"
#include "testdb.h"

namespace {

// Malformed text ends as an empty object, which the parsers see as a message with all members
// missing.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// A station whose databases live in a temporary folder (none exist unless a test makes them).
class Model : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so tests do not see each other's files.
    // Rows looped over inside one test do share the folder.
    TestStation dir;
    // Only composes paths and creates nothing. Repeated calls give the same paths, so a test can
    // fill a database here and the Station will find it.
    StationFiles files()
    {
        StationFiles f;
        f.agentDb = dir.path("agent.db");
        f.webconfigDb = dir.path("webconfig.db");
        f.factoryDb = dir.path("mfgstore.db");
        f.factoryWebconfigDb = dir.path("factory-webconfig.db");
        f.wlanInterface = dir.path("wlan0");
        return f;
    }
};

} // namespace

TEST_F(Model, StartsInitialisingWithDefaults)
{
    Station station(files());
    EXPECT_EQ(station.chargeStationStatus, value(Enum::ChargeStationStatus::Initializing));
    EXPECT_EQ(station.firmwareUpdateStatus, value(Enum::FirmwareUpdateStatus::Installing));
    EXPECT_TRUE(station.mobileAppEnabled);
    EXPECT_EQ(station.shadow->errorCode, value(Enum::ErrorCode::NoError));
    // -1 means that no offer is known yet, which differs from an offer of 0 A.
    EXPECT_EQ(station.shadow->currentOffered, -1);
    EXPECT_EQ(station.shadow->smartActivated, 0);
    // A missing database is not created by reading it.
    EXPECT_FALSE(QFile::exists(files().agentDb));
    EXPECT_FALSE(QFile::exists(files().factoryDb));
}

TEST_F(Model, StatusNotification)
{
    Station station(files());
    Shadow &shadow = *station.shadow;
    // A spy counts only what is emitted after its creation, so it is set up before the first
    // message.
    QSignalSpy updates(&shadow, &Shadow::statusUpdateSignal);
    shadow.parseStatusNotification(json(R"({"type":"StatusNotification","status":"Charging","errorCode":"OtherError",
                                           "extendedStatus":"AutoStart","vendorErrorCode":16})"));
    EXPECT_EQ(shadow.status, value(Enum::Status::Charging));
    EXPECT_EQ(shadow.errorCode, value(Enum::ErrorCode::OtherError));
    EXPECT_EQ(shadow.extendedStatus, value(Enum::ChargePointExtendedStatus::AutoStart));
    EXPECT_EQ(shadow.vendorErrorCode, 16);
    // One message gives one signal, although it changed four fields.
    EXPECT_EQ(updates.count(), 1);

    shadow.parseStatusNotification(json(R"({"status":"charging","errorCode":"NoError","vendorErrorCode":"16"})"));
    EXPECT_EQ(shadow.status, -1) << "status keys are case-sensitive";
    EXPECT_EQ(shadow.extendedStatus, 0) << "no extendedStatus resets it to None";
    EXPECT_EQ(shadow.vendorErrorCode, 0) << "a string is no integer";

    // Text that is no known key and a number in place of text both give -1. For extendedStatus
    // that differs from a missing member, which gives 0.
    shadow.parseStatusNotification(json(R"({"status":"Enum::Charging","extendedStatus":"Foo","errorCode":7})"));
    EXPECT_EQ(shadow.status, -1);
    EXPECT_EQ(shadow.extendedStatus, -1);
    EXPECT_EQ(shadow.errorCode, -1);
}

TEST_F(Model, AuthorizationStatus)
{
    Station station(files());
    Shadow &shadow = *station.shadow;
    // The rows share one Shadow and their order matters: each row expecting false follows a Start,
    // so the false has to come from that message and cannot be a leftover.
    const std::pair<const char *, bool> cases[] = {
        {R"({"status":"Start"})", true}, {R"({"status":"Finish"})", false}, {R"({"status":"Start"})", true},
        {R"({"status":"start"})", false}, {R"({"status":"Start"})", true}, {R"({})", false}};
    for (const auto &c : cases) {
        shadow.parseAuthorizationStatus(json(c.first));
        EXPECT_EQ(shadow.authorized, c.second) << c.first;
    }
}

TEST_F(Model, MeterValuesUpdateOnlyWhatTheyCarry)
{
    Station station(files());
    Shadow &shadow = *station.shadow;
    QSignalSpy metrics(&shadow, &Shadow::metricsUpdateSignal);
    QSignalSpy status(&shadow, &Shadow::statusUpdateSignal);

    // Power is the sum over the phases: L1 2300 plus L2 2300, whose blanks are ignored, gives
    // 4600. Adding the 6900 sample without a phase would count the total on top of its parts.
    shadow.parseMeterValues(json(R"({"m":[{"sampledValue":[
        {"measurand":"Energy.Active.Import.Register","value":"845"},
        {"measurand":"Power.Active.Import","phase":"L1","value":"2300"},
        {"measurand":"Power.Active.Import","phase":"L2","value":" 2300 "},
        {"measurand":"Power.Active.Import","value":"6900"},
        {"measurand":"Voltage","phase":"L1","value":"230"}]}]})")
                                .value("m")
                                .toArray());
    EXPECT_EQ(shadow.meterEnergy, 845);
    EXPECT_EQ(shadow.power, 4600) << "a phase-less power sample is ignored";
    EXPECT_TRUE(shadow.metricsReceived);
    // The signal comes once per message, not once per sample, and the status signal stays silent.
    EXPECT_EQ(metrics.count(), 1);
    EXPECT_EQ(status.count(), 0);

    // Only power this time: the energy reading stays.
    shadow.parseMeterValues(json(R"({"m":[{"sampledValue":[{"measurand":"Power.Active.Import","phase":"L3","value":"7000"}]}]})")
                                .value("m")
                                .toArray());
    EXPECT_EQ(shadow.meterEnergy, 845);
    // The sum starts afresh with a message that carries power: 7000, not 4600 + 7000 = 11600.
    EXPECT_EQ(shadow.power, 7000);

    // A decimal text is no integer reading; a later sample replaces an earlier one.
    shadow.parseMeterValues(json(R"({"m":[{"sampledValue":[
        {"measurand":"Energy.Active.Import.Register","value":"900"},
        {"measurand":"Energy.Active.Import.Register","value":"845.6"}]}]})")
                                .value("m")
                                .toArray());
    // The last sample decides even when it is unreadable: 845.6 gives 0, neither the 900 before it
    // nor a rounded 846.
    EXPECT_EQ(shadow.meterEnergy, 0);
    EXPECT_EQ(metrics.count(), 3);

    // Readings at the 64-bit limit add up without wrapping.
    shadow.parseMeterValues(json(R"({"m":[{"sampledValue":[
        {"measurand":"Power.Active.Import","phase":"L1","value":"9223372036854775807"},
        {"measurand":"Power.Active.Import","phase":"L2","value":"9223372036854775807"}]}]})")
                                .value("m")
                                .toArray());
    // Twice 9223372036854775807 is about 1.845e19, just above the bound. A signed 64-bit sum could
    // not hold it.
    EXPECT_GT(shadow.power, 1.8e19);
}

TEST_F(Model, MeterValuesWithoutEnergyDoNotMarkAReading)
{
    Station station(files());
    Shadow &shadow = *station.shadow;
    shadow.parseMeterValues(QJsonArray{});
    // Neither a sampledValue that is no array nor an array element that is no object may count as
    // a reading.
    shadow.parseMeterValues(json(R"({"m":[{"sampledValue":"wrong kind"}, 5]})").value("m").toArray());
    // A meterEnergy of 0 alone cannot tell a real zero from no reading at all; this flag can.
    EXPECT_FALSE(shadow.metricsReceived);
    EXPECT_EQ(shadow.meterEnergy, 0);
    EXPECT_EQ(shadow.power, 0);
}

TEST_F(Model, ChargeSessionStatus)
{
    Station station(files());
    ChargeSession &session = station.shadow->session;
    EXPECT_EQ(session.status, value(Enum::ChargeSessionStatus::Stopped));
    station.shadow->parseChargeSessionStatus(json(R"({"status":"Suspended","startTime":90.9,"finishTime":"100",
                                                    "initialEnergy":1200,"lastEnergy":1e12})"));
    EXPECT_EQ(session.status, value(Enum::ChargeSessionStatus::Suspended));
    // The fraction is cut off, not rounded, which would give 91.
    EXPECT_EQ(session.startTime, 90);
    EXPECT_EQ(session.finishTime, 0) << "a string is no number";
    EXPECT_EQ(session.initialEnergy, 1200);
    // 1e12 exceeds 2147483647 and falls back to 0 instead of being clamped or wrapped.
    EXPECT_EQ(session.lastEnergy, 0) << "out of the 32-bit range";
}

TEST_F(Model, CurrentOfferedAndReservation)
{
    Station station(files());
    Shadow &shadow = *station.shadow;
    shadow.parseCurrentOfferedEv(json(R"({"data":{"value":{"current":16,"reason":4}}})"));
    EXPECT_EQ(shadow.currentOffered, 16);
    EXPECT_EQ(shadow.currentOfferedReason, 4);
    // Unlike the session's startTime, a current with a fraction is rejected as a whole: 16.5 gives
    // 0, not 16. A reason outside the known values gives -1.
    shadow.parseCurrentOfferedEv(json(R"({"data":{"value":{"current":16.5,"reason":12}}})"));
    EXPECT_EQ(shadow.currentOffered, 0);
    EXPECT_EQ(shadow.currentOfferedReason, -1);
    shadow.parseCurrentOfferedEv(json(R"({"data":{"value":{"current":0,"reason":2.5}}})"));
    EXPECT_EQ(shadow.currentOfferedReason, -1);
    shadow.parseCurrentOfferedEv(json(R"({"data":5})"));
    EXPECT_EQ(shadow.currentOffered, 0);
    EXPECT_EQ(shadow.currentOfferedReason, -1);

    // Created only now, so signals from the messages above do not count. Storing the expiry date
    // alone announces no status change.
    QSignalSpy status(&shadow, &Shadow::statusUpdateSignal);
    shadow.parseReserveNow(json(R"({"expiryDate":"2026-12-26T12:00:00.000Z"})"));
    EXPECT_EQ(shadow.expiryDate, "2026-12-26T12:00:00.000Z");
    EXPECT_EQ(status.count(), 0);
}

TEST_F(Model, StationNotifications)
{
    Station station(files());
    QSignalSpy updates(&station, &Station::stationUpdateSignal);
    QSignalSpy requests(&station, &Station::requestStationStatusSignal);
    station.parseChargeStationStatusNotification(json(R"({"status":"Normal"})"));
    EXPECT_EQ(station.chargeStationStatus, 0);
    EXPECT_EQ(requests.count(), 0);
    // Only Initializing makes the station ask for its status; the Normal before it did not.
    station.parseChargeStationStatusNotification(json(R"({"status":"Initializing"})"));
    EXPECT_EQ(requests.count(), 1);
    station.parseFirmwareUpdateStatus(json(R"({"status":"InstallationFailed"})"));
    EXPECT_EQ(station.firmwareUpdateStatus, 2);
    station.parseDelayChargeNotification(json(R"({"status":"Enabled","delayTime":30,"remainingTime":125})"));
    EXPECT_TRUE(station.delayCharge.enabled);
    EXPECT_EQ(station.delayCharge.remainingTime, 125);
    // The status text is case-sensitive, so "enabled" switches the delay off.
    station.parseDelayChargeNotification(json(R"({"status":"enabled"})"));
    EXPECT_FALSE(station.delayCharge.enabled);
    station.parseEcoChargeNotification(json(R"({"status":"Enabled","startTime":"22:00","stopTime":"06:00"})"));
    EXPECT_TRUE(station.ecoCharge.enabled);
    EXPECT_EQ(station.ecoCharge.startTime, "22:00");
    EXPECT_EQ(station.ecoCharge.stopTime, "06:00");
    // Six messages were parsed, two of them station statuses and two delay notifications, and each
    // gives one update.
    EXPECT_EQ(updates.count(), 6);
}

TEST_F(Model, MobileAppEnabledFromTheFactoryDatabase)
{
    // Only the word false switches the app off, in upper or lower case. '0' and NULL leave it on.
    const std::pair<const char *, bool> cases[] = {
        {"'FALSE'", false}, {"'false'", false}, {"'0'", true}, {"'true'", true}, {"NULL", true}};
    for (const auto &c : cases) {
        // The old file has to go first, because CREATE TABLE fails on a table that exists. The
        // Station is built last, since its constructor does the reading.
        QFile::remove(files().factoryDb);
        makeDatabase(files().factoryDb, {"CREATE TABLE deviceDetails (id INTEGER, mobileAppEnabled TEXT)",
                                         QString("INSERT INTO deviceDetails VALUES (1, %1)").arg(c.first)});
        Station station(files());
        EXPECT_EQ(station.mobileAppEnabled, c.second) << c.first;
    }
    QFile::remove(files().factoryDb);
    // The database opens but has no deviceDetails table, so the query itself fails.
    makeDatabase(files().factoryDb, {"CREATE TABLE other (id INTEGER)"});
    EXPECT_TRUE(Station(files()).mobileAppEnabled) << "a failing statement leaves it on";
}

TEST_F(Model, SmartActivatedFromTheAgentDatabase)
{
    // The number at the start of the text counts: ' 2abc' skips the blank and gives 2, while 'on'
    // has no leading digits and gives 0.
    const std::pair<const char *, int> cases[] = {{"'1'", 1}, {"' 2abc'", 2}, {"NULL", 0}, {"'on'", 0}, {"0", 0}};
    for (const auto &c : cases) {
        QFile::remove(files().agentDb);
        makeDatabase(files().agentDb, {"CREATE TABLE chargeStation (id INTEGER, smartActivated TEXT)",
                                       QString("INSERT INTO chargeStation VALUES (1, %1)").arg(c.first)});
        Station station(files());
        EXPECT_EQ(station.shadow->smartActivated, c.second) << c.first;
    }
    // The message re-reads it.
    Station station(files());
    // The loop's last row left 0 in the table and the Station has already read it, so a 1 can only
    // come from reading again.
    makeDatabase(files().agentDb, {"UPDATE chargeStation SET smartActivated = '1'"});
    QSignalSpy status(station.shadow, &Shadow::statusUpdateSignal);
    station.shadow->readSmartActivated();
    EXPECT_EQ(station.shadow->smartActivated, 1);
    EXPECT_EQ(status.count(), 1);
}

TEST_F(Model, ContactInfoLastRowWins)
{
    // The Station exists before the database does, so readContactInfo must open it at the time of
    // the call.
    Station station(files());
    EXPECT_EQ(station.shadow->readContactInfo(), "");
    makeDatabase(files().webconfigDb, {"CREATE TABLE generalSettings (id INTEGER, contactInfo TEXT)",
                                       "INSERT INTO generalSettings VALUES (1, 'first')",
                                       "INSERT INTO generalSettings VALUES (2, 'Call 0800 123\nsupport@example.com')"});
    EXPECT_EQ(station.shadow->readContactInfo(), "Call 0800 123\nsupport@example.com");
    // A NULL in the last row yields an empty text and does not fall back to the row before.
    makeDatabase(files().webconfigDb, {"INSERT INTO generalSettings VALUES (3, NULL)"});
    EXPECT_EQ(station.shadow->readContactInfo(), "");
}

TEST_F(Model, WifiIsTheWlan0InterfaceItself)
{
    Station station(files());
    EXPECT_FALSE(station.isWifiPresent());
    QFile other(dir.path("wlan0x"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    EXPECT_FALSE(station.isWifiPresent()) << "a name that only contains wlan0 is no wlan0";
    QFile wlan(files().wlanInterface);
    ASSERT_TRUE(wlan.open(QIODevice::WriteOnly));
    EXPECT_TRUE(station.isWifiPresent());
    EXPECT_TRUE(station.companionAppAvailable());
    // The companion app needs both the interface and this flag; the interface is still there.
    station.mobileAppEnabled = false;
    EXPECT_FALSE(station.companionAppAvailable());
}

TEST_F(Model, ScreenInputsAreOneReading)
{
    Station station(files());
    // A new Station starts as Initializing, which would win over Reserved, so it has to become
    // Normal first.
    station.parseChargeStationStatusNotification(json(R"({"status":"Normal"})"));
    station.shadow->parseStatusNotification(json(R"({"status":"Reserved","errorCode":"NoError"})"));
    // The std::string makes this a comparison of characters rather than of pointers.
    EXPECT_EQ(screenName(chooseScreen(station.screenInputs())), std::string("ReserveScreen"));
}
