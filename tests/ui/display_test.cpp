/*
 * Runs ui through charging sessions, refused cards, settings changes and malformed messages, and
 * checks how its display reacts. Each test builds its own DisplayStation, marks the log, sends
 * frames through the agent or settings through the web-configuration publisher, and waits for the
 * matching log line before it looks at the picture. The log tells which screen came and in what
 * order, while the screenshots show that something was really drawn; theme and logo colours are
 * read from single pixels. A mark has to be taken before the action it belongs to, or a quick
 * reaction would fall in front of it.
 */
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

#include "display_station.h"
#include "station_files.h"

using namespace std::chrono_literals;
using fixtures::Db;

namespace {

// True when `expected` appears in `shown` in this order (other screens may lie between).
bool inOrder(const std::vector<std::string> &shown, const std::vector<std::string> &expected)
{
    // The search position only moves forward. With {Initializing, Initializing, ConnectCable}
    // shown and {Initializing, ConnectCable} expected, the first name is found at 0, the search
    // goes on at 1 and the second name is found at 2.
    auto at = shown.begin();
    for (const std::string &name : expected) {
        at = std::find(at, shown.end(), name);
        if (at == shown.end())
            return false;
        // Steps past the hit, so a name expected twice must also have been shown twice.
        ++at;
    }
    return true;
}

std::string joined(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += name + " ";
    return text;
}

void expectDrawn(DisplayStation &station, const std::string &shot)
{
    const QImage image = station.screenshot(shot);
    // EXPECT rather than ASSERT: a poor picture is reported and the session still runs on to its
    // later screens.
    EXPECT_EQ(image.size(), QSize(480, 272)) << shot;
    EXPECT_TRUE(looksDrawn(image)) << shot << " is blank or a single colour";
}

QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

void writeLogo(const std::string &path, const QColor &colour)
{
    // One solid colour, so the pixel read later has exactly this colour wherever it falls within
    // the logo.
    QImage logo(60, 60, QImage::Format_RGB32);
    logo.fill(colour);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(logo.save(QString::fromStdString(path)));
}

// Polls screenshots until the logo area shows the colour.
bool logoBecomes(DisplayStation &station, const std::string &shot, bool (*matches)(const QColor &))
{
    // No pause is needed between attempts, because screenshot itself sleeps 300 ms before it takes
    // the picture. Twenty attempts therefore last at least six seconds.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (matches(pixel(station.screenshot(shot), 445, 35)))
            return true;
    }
    return false;
}

std::string localTimeIn(int seconds)
{
    const std::time_t at = std::time(nullptr) + seconds;
    // The text has 24 characters and its closing null, which fits into 32.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", std::localtime(&at));
    return text;
}

const char factoryLogo[] = "/run/media/mmcblk1p3/uiLogo.png";
const char customerLogo[] = "/var/lib/holmak/logo.png";

} // namespace

TEST(Display, StartsInitialisingInItsWindow)
{
    DisplayStation station;
    // Has to come before startUi, since ui asks for the status as it starts. startUi still
    // succeeds, because it waits for the request and not for an answer.
    station.agent.setAnswer("GeneralStatus", {false, 0ms});
    const size_t mark = station.logMark();
    station.startUi();
    ASSERT_TRUE(station.waitForScreen("InitializingScreen", mark));
    expectDrawn(station, "initializing");

    const std::string info = station.runTool({"xwininfo", "-display", ":42", "-name", "NQX36-UI"});
    // In these patterns the plus belongs to the space before it and stands for one or more spaces,
    // not for a sign. The line break at the end keeps 480 from matching a longer number such as
    // 4800.
    EXPECT_TRUE(std::regex_search(info, std::regex("Absolute upper-left X: +0\\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Absolute upper-left Y: +0\\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Width: 480\\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Height: 272\\n"))) << info;

    // Without an answer the status stays Initializing and the screen stays.
    EXPECT_EQ(station.screensSince(mark), std::vector<std::string>({"InitializingScreen", "InitializingScreen"}));
}

TEST(Display, CardSession)
{
    DisplayStation station;
    // This mark stays for the checks over the whole session at the end, while step moves on with
    // each action.
    const size_t mark = station.logMark();
    station.startUi();
    ASSERT_TRUE(station.waitForScreen("ConnectCableScreen", mark));
    expectDrawn(station, "session-1-connect-cable");

    size_t step = station.logMark();
    station.agent.plugIn();
    ASSERT_TRUE(station.waitForScreen("RFIDReadScreen", step));
    expectDrawn(station, "session-2-card-read");

    step = station.logMark();
    station.agent.presentCard("04A1B2C3");
    ASSERT_TRUE(station.waitForScreen("RFIDCheckScreen", step));
    expectDrawn(station, "session-3-card-check");

    step = station.logMark();
    // The approval is sent by hand, and only after the check screen has been pictured, so it
    // cannot replace that screen too early.
    station.agent.sendTo("UI", R"({"type":"AuthorizationResponse","idTagInfo":{"status":"Accepted"}})");
    station.agent.startCharging();
    ASSERT_TRUE(station.waitForScreen("ChargeScreen", step));
    station.agent.sendMeterValues();
    station.agent.sendMeterValues();
    expectDrawn(station, "session-4-charging");

    step = station.logMark();
    station.agent.stopCharging();
    ASSERT_TRUE(station.waitForScreen("ChargeFinishScreen", step));
    expectDrawn(station, "session-5-finished");

    const std::vector<std::string> shown = station.screensSince(mark);
    EXPECT_TRUE(inOrder(shown, {"InitializingScreen", "ConnectCableScreen", "RFIDReadScreen", "RFIDCheckScreen",
                                "ChargeScreen", "ChargeFinishScreen"}))
        << joined(shown);
    // inOrder tolerates other screens in between, so an error screen that flashed up has to be
    // ruled out separately.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "RFIDErrorScreen"), 0) << joined(shown);
    // No waiting time is given: the session is over and the line must be there by now.
    EXPECT_TRUE(station.waitForLog("RECEIVED: .*AuthorizationStatus", mark, 0ms));
    // The card's id stays out of the day log.
    EXPECT_TRUE(station.waitForLog(R"(RECEIVED: \{"idTag":"\*\*\*","type":"Authorize"\}$)", mark, 0ms));
    // Goes through the whole file rather than starting at the mark, so the id may not stand in
    // earlier lines either.
    for (const std::string &line : harness::readLines(station.logFile()))
        EXPECT_EQ(line.find("04A1B2C3"), std::string::npos) << line;
}

TEST(Display, RefusedCard)
{
    DisplayStation station;
    const size_t mark = station.logMark();
    station.startUi();
    ASSERT_TRUE(station.waitForScreen("ConnectCableScreen", mark));
    station.agent.plugIn();
    ASSERT_TRUE(station.waitForScreen("RFIDReadScreen", mark));

    size_t step = station.logMark();
    station.agent.presentCard("DEADBEEF");
    ASSERT_TRUE(station.waitForScreen("RFIDCheckScreen", step));
    station.agent.sendTo("UI", R"({"type":"AuthorizationResponse","idTagInfo":{"status":"Invalid"}})");
    // Uses the mark from before the card was presented. A new mark taken after the answer was sent
    // could already lie behind the error line.
    ASSERT_TRUE(station.waitForScreen("RFIDErrorScreen", step));
    expectDrawn(station, "refused-card");

    // Five seconds later the connector's own screen is back.
    step = station.logMark();
    // The mark was renewed after the error screen, so the RFIDReadScreen line from plugging in
    // does not count. The default limit of five seconds would be too tight for a screen that
    // returns after five.
    ASSERT_TRUE(station.waitForScreen("RFIDReadScreen", step, 8s));
}

TEST(Display, ThemeLanguageAndLogo)
{
    DisplayStation station;
    // Written before ui starts, so the file is already in place when ui first looks for a logo.
    writeLogo(factoryLogo, Qt::blue);
    size_t step = station.logMark();
    station.startUi();
    ASSERT_TRUE(station.waitForScreen("ConnectCableScreen", step));
    const QImage dark = station.screenshot("theme-darkblue-en");
    // The point lies in the middle near the lower edge. The darkblue gradient of themegen ends in
    // #1d4370, with a lightness of (112 + 29) / 2, about 70, and the orange one in #f1e9df, about
    // 232. The limits 110 and 200 leave room on both sides.
    EXPECT_LT(pixel(dark, 240, 260).lightness(), 110) << "darkblue has a dark background";
    EXPECT_TRUE(pixel(dark, 445, 35) == QColor(Qt::blue)) << "factory logo";

    step = station.logMark();
    station.webconfig->update({{Db::Webconfig, "generalSettings", "uiTheme", "orange"},
                               {Db::Webconfig, "generalSettings", "displayLanguage", "de"}},
                              "generalUpdate");
    // Both waits start from the same mark, so it does not matter which of the two lines ui writes
    // first.
    ASSERT_TRUE(station.waitForLog("Set language to de$", step));
    ASSERT_TRUE(station.waitForLog("Loaded theme: orange$", step));
    const QImage german = station.screenshot("theme-orange-de");
    EXPECT_TRUE(looksDrawn(german));
    EXPECT_GT(pixel(german, 240, 260).lightness(), 200) << "orange has a light background";

    // The same notice from the router: back to English, same theme.
    step = station.logMark();
    // The notice below carries no value, only its type, so the new language must be stored before
    // it is sent.
    fixtures::apply({{Db::Webconfig, "generalSettings", "displayLanguage", "en"}});
    station.agent.sendTo("UI", R"({"type":"generalUpdate"})");
    ASSERT_TRUE(station.waitForLog("Set language to en$", step));
    ASSERT_TRUE(station.waitForScreen("ConnectCableScreen", step));
    const QImage english = station.screenshot("theme-orange-en");
    // Both pictures have the orange theme, so a difference in rows 100 to 159 comes from the
    // content and not from the colours.
    EXPECT_NE(english.copy(0, 100, 480, 60), german.copy(0, 100, 480, 60)) << "the title changed language";

    // Unknown names load nothing from outside the built-in set: the default
    // theme is shown instead, with a warning.
    step = station.logMark();
    station.webconfig->update({{Db::Webconfig, "generalSettings", "uiTheme", "../orange"},
                               {Db::Webconfig, "generalSettings", "displayLanguage", "../de"}},
                              "generalUpdate");
    // The dots are escaped because a bare dot in the pattern would match any character.
    ASSERT_TRUE(station.waitForLog("Unknown theme: \\.\\./orange$", step));
    // Orange was active until now, so this line tells a fall back to the default from simply
    // keeping the current theme.
    ASSERT_TRUE(station.waitForLog("Loaded theme: darkblue$", step));
    ASSERT_TRUE(station.waitForScreen("ConnectCableScreen", step));
    EXPECT_LT(pixel(station.screenshot("theme-unknown"), 240, 260).lightness(), 110) << "the darkblue background";

    // A customer logo replaces the factory one, and removing it brings the factory one back.
    writeLogo(customerLogo, Qt::red);
    // The notice follows the change of the file, here and after the removal below; the other way
    // round ui could look before the change.
    station.webconfig->publish("logoUpdate");
    // A lambda without captures converts to the plain function pointer that logoBecomes takes.
    EXPECT_TRUE(logoBecomes(station, "logo-customer", [](const QColor &c) { return c == QColor(Qt::red); }));
    std::filesystem::remove(customerLogo);
    station.webconfig->publish("logoUpdate");
    EXPECT_TRUE(logoBecomes(station, "logo-factory", [](const QColor &c) { return c == QColor(Qt::blue); }));
    // The logo lies outside the station object and would otherwise still be there for a later
    // test.
    std::filesystem::remove(factoryLogo);
}

TEST(Display, BadInputFromTheRouterChangesNothing)
{
    DisplayStation station;
    size_t step = station.logMark();
    station.startUi();
    ASSERT_TRUE(station.waitForScreen("ConnectCableScreen", step));

    step = station.logMark();
    std::string padded = R"({"type":"StatusNotification","status":"Faulted","errorCode":"NoError"})";
    // The JSON text has 70 characters, so 2930 spaces follow. It stays valid JSON, which leaves
    // its length as the reason to drop it; if it were accepted, its Faulted status would change
    // the screen.
    padded += std::string(3000 - padded.size(), ' ');
    // Each message is bad in its own way: no JSON, too long, a list as the type, a number as the
    // status, and a text where the meter values should be a list.
    for (const std::string &bad : {std::string("not json at all"), padded,
                                   std::string(R"({"type":["StatusNotification"],"status":"Faulted"})"),
                                   std::string(R"({"type":"StatusNotification","status":8,"errorCode":"NoError"})"),
                                   std::string(R"({"type":"MeterValues","meterValue":"many"})")})
        station.agent.sendTo("UI", bad);
    ASSERT_TRUE(station.waitForLog("Dropped message that is no JSON object", step));
    ASSERT_TRUE(station.waitForLog("Dropped message of 3000 bytes", step));
    // This is the fourth of the five messages, so its line shows that ui kept reading after the
    // two it dropped.
    ASSERT_TRUE(station.waitForLog("RECEIVED: .*\"status\":8", step));
    // A screen change would follow within a few event-loop turns.
    std::this_thread::sleep_for(300ms);
    // screensSince returns no empty names, so each screen found here fails the comparison and is
    // named in the message.
    for (const std::string &screen : station.screensSince(step))
        EXPECT_EQ(screen, "") << "bad input showed " << screen;

    // Still listening: a real fault shows the out-of-order screen with the support contact.
    station.agent.sendConnectorStatus("Faulted");
    // The old mark still serves, since the loop above expects no screen after it.
    ASSERT_TRUE(station.waitForScreen("OutOfOrderScreen", step));
    expectDrawn(station, "bad-input-then-faulted");
}

TEST(Display, InitialisingAgainStartsOnePoller)
{
    DisplayStation station;
    size_t step = station.logMark();
    station.startUi();
    ASSERT_TRUE(station.waitForScreen("ConnectCableScreen", step));
    auto requests = [&] {
        // Kept in a variable so that begin and end belong to the same list.
        const auto frames = station.agent.frames();
        return std::count_if(frames.begin(), frames.end(), standins::receivedFrom("UI", "GeneralStatus"));
    };
    ASSERT_EQ(requests(), 1);

    const size_t from = station.agent.frameCount();
    // Two notices in a row, because a poller started for each of them would only show with the
    // second.
    station.agent.sendStationStatus("Initializing");
    station.agent.sendStationStatus("Initializing");
    ASSERT_TRUE(station.agent.waitFor(standins::receivedFrom("UI", "GeneralStatus"), 3s, from));
    // The agent answers Initializing too; still one poller, asking again only after 30 s.
    std::this_thread::sleep_for(1500ms);
    // One request from the start and one from the renewed initialising make two; a second poller
    // would bring a third.
    EXPECT_EQ(requests(), 2);
}

namespace {

// One row of the walk through the screens: the frames to send, and the screen whose log line must
// follow. With no frames, ui has to move on to the screen by itself.
struct ScreenStep
{
    const char *screen;
    std::vector<std::string> frames;
};

std::string stationStatus(const char *status)
{
    return std::string(R"({"type":"ChargeStationStatusNotification","status":")") + status + "\"}";
}

std::string connector(const char *status, const char *error = "NoError", int vendor = 0)
{
    return std::string(R"({"type":"StatusNotification","connectorId":1,"status":")") + status +
           R"(","errorCode":")" + error + R"(","vendorErrorCode":)" + std::to_string(vendor) + "}";
}

// Built anew on each call, so the start and expiry times are fresh for the second theme too.
std::vector<ScreenStep> everyScreen()
{
    // Lies 3725 seconds back, so the session appears to have run for 1 hour, 2 minutes and 5
    // seconds. The meter readings used with it go from 150000 to 162345, a difference of 12345.
    const std::string now = std::to_string(std::time(nullptr) - 3725);
    // The order matters: a row starts from the state the rows before it left behind.
    // LimitedSupplyScreen, for example, sets the offered current to 0, and the ReserveScreen row
    // first raises it to 16 again. The last rows return to ConnectCableScreen, where the test also
    // begins, so the list can be run a second time.
    return {
        {"OnboardingCardAddScreen", {stationStatus("Onboarding")}},
        {"OnboardingChargingScreen", {}},
        {"OnboardingConfigurationScreen", {stationStatus("WaitingForConfiguration")}},
        {"OnboardingMasterAdditionScreen", {stationStatus("WaitingForMasterAddition")}},
        {"OnboardingCardAddedScreen", {stationStatus("AddedUserCard")}},
        {"OnboardingCardDeletedScreen", {stationStatus("RemovedUserCard")}},
        {"WaitingForConnectionScreen", {stationStatus("WaitingForConnection")}},
        {"FactoryResetScreen", {stationStatus("FactoryReset")}},
        {"FirmwareUpdateScreen", {R"({"type":"FirmwareUpdateStatus","status":"Installing"})", stationStatus("InstallingFirmware")}},
        {"FirmwareUpdateCompleteScreen", {R"({"type":"FirmwareUpdateStatus","status":"Installed"})"}},
        {"FirmwareUpdateFailedScreen", {R"({"type":"FirmwareUpdateStatus","status":"InstallationFailed"})"}},
        {"AvailabilityErrorScreen", {stationStatus("Normal"), connector("Unavailable")}},
        {"CableErrorScreen", {connector("Available", "OtherError", 16)}},
        {"OutOfOrderScreen", {connector("Available", "GroundFailure")}},
        {"LimitedSupplyScreen", {connector("Available"), R"({"type":"currentOfferedEv","data":{"value":{"current":0,"reason":4}}})"}},
        {"ReserveScreen",
         {R"({"type":"currentOfferedEv","data":{"value":{"current":16,"reason":0}}})",
          R"({"type":"ReserveNow","connectorId":1,"expiryDate":")" + localTimeIn(5400) + R"("})", connector("Reserved")}},
        {"DelayChargeScreen",
         {R"({"type":"DelayChargeNotification","status":"Enabled","delayTime":180,"remainingTime":125})",
          R"({"type":"AuthorizationStatus","status":"Start"})", connector("Preparing")}},
        {"EcoChargeScreen", {R"({"type":"EcoChargeNotification","status":"Enabled","startTime":"22:00","stopTime":"06:00"})"}},
        {"PrepareChargeScreen",
         {R"({"type":"EcoChargeNotification","status":"Disabled"})", R"({"type":"DelayChargeNotification","status":"Disabled"})"}},
        {"ChargeScreen",
         {R"({"type":"ChargeSessionStatus","status":"Started","startTime":)" + now +
              R"(,"finishTime":0,"initialEnergy":150000,"lastEnergy":151000})",
          connector("Charging"),
          R"({"type":"MeterValues","meterValue":[{"sampledValue":[{"measurand":"Energy.Active.Import.Register","value":"162345"},)"
          R"({"measurand":"Power.Active.Import","phase":"L1","value":"3680"},{"measurand":"Power.Active.Import","phase":"L2","value":"3680"},)"
          R"({"measurand":"Power.Active.Import","phase":"L3","value":"3680"}]}]})"}},
        {"RFIDCheckScreen", {R"({"type":"Authorize","idTag":"04A1B2C3"})"}},
        {"RFIDErrorScreen", {R"({"type":"AuthorizationResponse","idTagInfo":{"status":"Blocked"}})"}},
        {"ChargeSuspendedScreen",
         {R"({"type":"ChargeSessionStatus","status":"Suspended","startTime":)" + now +
              R"(,"finishTime":0,"initialEnergy":150000,"lastEnergy":162345})",
          connector("SuspendedEV")}},
        {"ChargeFinishScreen",
         {R"({"type":"AuthorizationStatus","status":"Finish"})", connector("Finishing")}},
        {"ConnectCableScreen", {connector("Available")}},
        {"ConnectCableScreen", {R"({"type":"AuthorizationStatus","status":"Start"})"}},
        {"ConnectCableScreen", {R"({"type":"AuthorizationStatus","status":"Finish"})"}},
    };
}

void drawEveryScreen(DisplayStation &station, const std::string &theme)
{
    int index = 0;
    for (const ScreenStep &step : everyScreen()) {
        // Taken before the row's frames, since a name can occur in several rows and an older line
        // must not satisfy the wait.
        const size_t mark = station.logMark();
        for (const std::string &frame : step.frames)
            station.agent.sendTo("UI", frame);
        // Longer than the default limit, which leaves time for a screen that ui reaches without a
        // frame.
        ASSERT_TRUE(station.waitForScreen(step.screen, mark, 7s)) << theme << " " << step.screen;
        char number[16];
        // Counts from 01 and keeps repeated screens apart: the three ConnectCableScreen rows at
        // the end become 25, 26 and 27 instead of overwriting one file.
        std::snprintf(number, sizeof number, "%02d-", ++index);
        expectDrawn(station, theme + "-" + number + step.screen);
    }
}

} // namespace

TEST(Display, EveryScreenInBothThemes)
{
    // The theme is stored before ui starts, so the first round needs no switch.
    DisplayStation station({{Db::Webconfig, "generalSettings", "uiTheme", "darkblue"}});
    size_t step = station.logMark();
    station.startUi();
    ASSERT_TRUE(station.waitForScreen("ConnectCableScreen", step));
    drawEveryScreen(station, "darkblue");

    step = station.logMark();
    station.webconfig->update({{Db::Webconfig, "generalSettings", "uiTheme", "orange"}}, "generalUpdate");
    // Without this wait the first pictures of the round could still show the old theme.
    ASSERT_TRUE(station.waitForLog("Loaded theme: orange$", step));
    drawEveryScreen(station, "orange");
}
