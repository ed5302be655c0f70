// A few screens, one of each family, in two languages and both themes,
// compared with reference images committed beside this test: a missing
// image, an overlap or a cut text changes far more pixels than the
// tolerance allows.
//
// After a change to the screens, draw the references again with
//   STATION_UPDATE_REFERENCES=1 GTEST_FILTER='Display.ScreensMatchTheirReferences' ctest --test-dir build -R ui_display
// and look at the new images before committing them.
#include <QColor>
#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>

#include "display_station.h"
#include "station_files.h"

using namespace std::chrono_literals;
using fixtures::Db;

namespace {

// A pixel counts as different when a colour channel moved by more than this.
constexpr int channelTolerance = 40;
// And the image as different when more than this share of its pixels did.
constexpr double pixelTolerance = 0.001;

struct Look
{
    const char *theme;
    const char *language;
};

struct ScreenStep
{
    const char *screen;
    const char *family;
    std::vector<std::string> frames;
};

std::string referencePath(const std::string &name)
{
    return harness::sourcePath("tests/ui/references/" + name + ".png");
}

// The pixels that differ, or -1 when the sizes do.
long differingPixels(const QImage &shown, const QImage &reference)
{
    if (shown.size() != reference.size())
        return -1;
    long count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor a = shown.pixelColor(x, y), b = reference.pixelColor(x, y);
            count += std::abs(a.red() - b.red()) > channelTolerance ||
                     std::abs(a.green() - b.green()) > channelTolerance ||
                     std::abs(a.blue() - b.blue()) > channelTolerance;
        }
    }
    return count;
}

void expectLikeReference(DisplayStation &station, const std::string &name)
{
    const QImage shown = station.screenshot("reference-" + name);
    ASSERT_FALSE(shown.isNull()) << name;
    if (std::getenv("STATION_UPDATE_REFERENCES") != nullptr) {
        ASSERT_TRUE(shown.save(QString::fromStdString(referencePath(name)))) << name;
        return;
    }
    const QImage reference(QString::fromStdString(referencePath(name)));
    ASSERT_FALSE(reference.isNull()) << "no reference image " << referencePath(name);
    const long differing = differingPixels(shown.convertToFormat(QImage::Format_RGB32),
                                           reference.convertToFormat(QImage::Format_RGB32));
    const long allowed = static_cast<long>(pixelTolerance * reference.width() * reference.height());
    EXPECT_GE(differing, 0) << name << ": the screenshot is not the reference's size";
    EXPECT_LE(differing, allowed) << name << ": " << differing << " pixels differ from " << referencePath(name)
                                  << "; the screenshot is in " << harness::stationRoot() << "/screens";
}

} // namespace

TEST(Display, ScreensMatchTheirReferences)
{
    const std::string normal = R"({"type":"ChargeStationStatusNotification","status":"Normal"})";
    auto connector = [](const char *errorCode) {
        return std::string(R"({"type":"StatusNotification","connectorId":1,"status":"Available","errorCode":")") +
               errorCode + R"(","vendorErrorCode":0})";
    };
    const std::vector<ScreenStep> screens = {
        {"ConnectCableScreen", "charging", {normal, connector("NoError")}},
        {"OnboardingMasterAdditionScreen", "onboarding",
         {R"({"type":"ChargeStationStatusNotification","status":"WaitingForMasterAddition"})"}},
        {"OutOfOrderScreen", "state", {normal, connector("GroundFailure")}},
    };
    const Look looks[] = {{"darkblue", "en"}, {"darkblue", "fr"}, {"orange", "en"}, {"orange", "fr"}};

    DisplayStation station;
    size_t step = station.logMark();
    station.startUi();
    ASSERT_TRUE(station.waitForScreen("ConnectCableScreen", step));
    for (const Look &look : looks) {
        step = station.logMark();
        station.webconfig->update({{Db::Webconfig, "generalSettings", "uiTheme", look.theme},
                                   {Db::Webconfig, "generalSettings", "displayLanguage", look.language}},
                                  "generalUpdate");
        ASSERT_TRUE(station.waitForLog(std::string("Loaded theme: ") + look.theme + "$", step));
        for (const ScreenStep &screen : screens) {
            step = station.logMark();
            for (const std::string &frame : screen.frames)
                station.agent.sendTo("UI", frame);
            ASSERT_TRUE(station.waitForScreen(screen.screen, step)) << screen.screen;
            expectLikeReference(station, std::string(screen.family) + "-" + look.theme + "-" + look.language);
        }
    }
}
