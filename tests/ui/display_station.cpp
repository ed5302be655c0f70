#include "display_station.h"

#include <QColor>
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "station_files.h"

namespace {

const char display[] = ":42";
// The number must agree with display above: ":42" belongs to the socket X42.
const char xSocket[] = "/tmp/.X11-unix/X42";

// Looks every 20 ms for the path to exist. The steady clock keeps a change of the system time from
// stretching or cutting the wait.
bool waitForFile(const std::string &path, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

DisplayStation::DisplayStation(const std::vector<fixtures::Override> &overrides)
{
    fixtures::writeAll(overrides);
    agent.start();
    webconfig = std::make_unique<standins::WebConfigPublisher>();
    // startUi passes no display argument, so ui has to learn the display from the environment.
    setenv("DISPLAY", display, 1);
    harness::ChildProcess::Options options;
    options.outputFile = harness::recordsDirectory() + "/xvfb.out";
    // The tests rely on this size: they expect 480 by 272 screenshots and read single pixels at
    // fixed places.
    xvfb.start({"Xvfb", display, "-nolisten", "tcp", "-screen", "0", "480x272x24"}, options);
    // A started process is not yet a listening server; ui could come too early without this wait.
    if (!waitForFile(xSocket, std::chrono::seconds(10)))
        throw std::runtime_error("Xvfb did not start");
}

DisplayStation::~DisplayStation()
{
    stopUi();
    xvfb.stop();
    agent.stop();
}

void DisplayStation::startUi()
{
    // Taken before the start, so that a request from an earlier ui in the same station does not
    // count.
    const size_t from = agent.frameCount();
    ui.start({harness::binaryPath("ui/ui")});
    if (!agent.waitFor(standins::receivedFrom("UI", "GeneralStatus"), std::chrono::seconds(10), from))
        throw std::runtime_error("ui sent no GeneralStatus");
    if (!webconfig->waitForSubscribers(1, std::chrono::seconds(10)))
        throw std::runtime_error("ui did not subscribe to the web-configuration feed");
}

void DisplayStation::stopUi()
{
    if (ui.running())
        ui.stop();
}

std::string DisplayStation::logFile() const
{
    return harness::todayLogFile("/var/log/ui");
}

size_t DisplayStation::logMark() const
{
    return harness::lineCount(logFile());
}

bool DisplayStation::waitForLog(const std::string &pattern, size_t fromLine, std::chrono::milliseconds timeout)
{
    return harness::waitForLine(logFile(), std::regex(pattern), timeout, fromLine).has_value();
}

bool DisplayStation::waitForScreen(const std::string &name, size_t fromLine, std::chrono::milliseconds timeout)
{
    // The text before the name and the "$" after it pin the whole name: "ChargeScreen" does not
    // match a line for "DelayChargeScreen".
    return waitForLog("\\[NOTICE\\] " + name + "$", fromLine, timeout);
}

std::vector<std::string> DisplayStation::screensSince(size_t fromLine) const
{
    static const std::regex screenLine("\\[NOTICE\\] ([A-Za-z]+Screen)$");
    std::vector<std::string> screens;
    const std::vector<std::string> lines = harness::readLines(logFile());
    for (size_t i = fromLine; i < lines.size(); ++i) {
        std::smatch match;
        if (std::regex_search(lines[i], match, screenLine))
            screens.push_back(match[1]);
    }
    return screens;
}

std::string DisplayStation::runTool(const std::vector<std::string> &argv)
{
    harness::ChildProcess tool;
    harness::ChildProcess::Options options;
    options.outputFile = harness::recordsDirectory() + "/" + std::filesystem::path(argv[0]).filename().string() + ".out";
    tool.start(argv, options);
    if (!tool.waitForExit(std::chrono::seconds(10)))
        throw std::runtime_error("tool did not finish: " + argv[0]);
    return tool.output();
}

QImage DisplayStation::screenshot(const std::string &name)
{
    const std::string dir = harness::stationRoot() + "/screens";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name + ".png";
    // Let the event loop paint what the last NOTICE line announced.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    runTool({"import", "-display", display, "-window", "root", path});
    return QImage(QString::fromStdString(path));
}

bool looksDrawn(const QImage &image)
{
    if (image.isNull())
        return false;
    std::map<QRgb, int> colours;
    int samples = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            ++colours[image.pixel(x, y)];
            ++samples;
        }
    }
    int largest = 0;
    for (const auto &colour : colours)
        largest = std::max(largest, colour.second);
    // A full screen gives 240 * 136 = 32640 samples, so the commonest colour must stay below 31660
    // of them, and at least nine colours must occur.
    return colours.size() > 8 && largest < samples * 97 / 100;
}
