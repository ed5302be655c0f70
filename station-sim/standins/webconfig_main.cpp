// station-webconfig: the stand-in web-configuration service for the run command.
// Records to $STATION_ROOT/records/webconfig.jsonl; commands on the FIFO
// $STATION_ROOT/control/webconfig:
//   publish NOTICE | set NOTICE db.table.column=value... | send JSON
#include "control.h"
#include "webconfig_publisher.h"

#include <cstdio>
#include <exception>
#include <sstream>

namespace {

// Turns one control line into one publisher call. Bad input leaves by exception, so the
// confirmation at the end is printed only after the call has returned.
void command(standins::WebConfigPublisher &publisher, const std::string &line)
{
    std::vector<std::string> words = standins::splitCommand(line, 2);
    // Each command takes an argument, so this one check covers every use of words[1] below.
    if (words.size() < 2)
        throw std::invalid_argument("missing argument");
    if (words[0] == "publish") {
        publisher.publish(words[1]);
    } else if (words[0] == "send") {
        publisher.publishFrame(words[1]);
    } else if (words[0] == "set") {
        // If words[1] is "logoUpdate a.b.c=1 a.b.d=2", the notice is logoUpdate and two overrides
        // follow. With no overrides the notice is still published.
        std::istringstream in(words[1]);
        std::string notice;
        in >> notice;
        // Collected in full before update(), so an exception while parsing a later one leaves the
        // earlier ones unwritten.
        std::vector<fixtures::Override> changes;
        for (std::string change; in >> change;)
            changes.push_back(fixtures::parseOverride(change));
        publisher.update(changes, notice);
    } else {
        throw std::invalid_argument("unknown command " + words[0]);
    }
    std::printf("webconfig: published\n");
    std::fflush(stdout);
}

}  // namespace

int main()
{
    try {
        standins::WebConfigPublisher publisher;
        // Set before commands are served, so the record holds every frame they publish.
        publisher.log().setFile(standins::recordFile("webconfig"));
        std::printf("webconfig: publisher bound at %s\n", standins::kWebConfigEndpoint);
        standins::serveControlFifo("webconfig", [&](const std::string &line) { command(publisher, line); });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "station-webconfig: %s\n", error.what());
        return 1;
    }
}
