/*
 * Tests look at what programs wrote by rereading whole files: readFile() feeds readLines(), and
 * the line count and the timed wait are built on that. No position is kept between calls, so a
 * caller who wants later lines takes lineCount() first and passes it on as the start index. The
 * remaining functions build paths from the sandbox root, today's date or the build's directories.
 */
#include "station_files.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace harness {

std::string stationRoot()
{
    const char *root = std::getenv("STATION_ROOT");
    // An empty value counts as unset, otherwise the records path would become "/records".
    if (!root || !*root)
        throw std::runtime_error("STATION_ROOT is not set: run the test inside station-sim/sandbox");
    return root;
}

std::string recordsDirectory() { return stationRoot() + "/records"; }

std::string commandsLogFile() { return recordsDirectory() + "/commands.log"; }

std::vector<std::string> commandsLog() { return readLines(commandsLogFile()); }

std::string todayLogFile(const std::string &prefix)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char suffix[32];
    // tm_mon counts from 0 and tm_year from 1900: day 5 with tm_mon 2 and tm_year 124 gives
    // "-05-03-2024.log".
    std::snprintf(suffix, sizeof suffix, "-%02d-%02d-%d.log", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900);
    return prefix + suffix;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> readLines(const std::string &path)
{
    // Only whole lines: a line still being written is left for the next look.
    std::string content = readFile(path);
    // For "a\nbc" rfind gives 1 and two characters are kept. With no newline npos + 1 wraps to 0,
    // which leaves no lines.
    std::istringstream in(content.substr(0, content.rfind('\n') + 1));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

size_t lineCount(const std::string &path) { return readLines(path).size(); }

std::optional<std::string> waitForLine(const std::string &path, const std::regex &pattern,
                                       std::chrono::milliseconds timeout, size_t fromLine)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::vector<std::string> lines = readLines(path);
        for (size_t i = fromLine; i < lines.size(); ++i) {
            if (std::regex_search(lines[i], pattern))
                return lines[i];
        }
        // Checked after the search, so a timeout of zero still looks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string sourcePath(const std::string &relative) { return std::string(STATION_SOURCE_DIR) + "/" + relative; }

std::string binaryPath(const std::string &relative) { return std::string(STATION_BINARY_DIR) + "/" + relative; }

}  // namespace harness
