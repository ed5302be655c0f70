// station-smartcharge: the stand-in smart-charging service for the run command.
// Records to $STATION_ROOT/records/smartcharge.jsonl; commands on the FIFO
// $STATION_ROOT/control/smartcharge:   send JSON   (a frame to "Smart")
#include "control.h"
#include "smartcharge_service.h"

#include <cstdio>
#include <exception>

int main()
{
    try {
        standins::SmartChargeService service;
        service.router().log().setFile(standins::recordFile("smartcharge"));
        service.router().setVerbose(true);
        service.start();
        std::printf("smartcharge: router bound at %s\n", standins::kSmartChargeEndpoint);
        standins::serveControlFifo("smartcharge", [&](const std::string &line) {
            std::vector<std::string> words = standins::splitCommand(line, 2);
            if (words[0] != "send" || words.size() != 2)
                throw std::invalid_argument("usage: send JSON");
            service.sendToSmart(words[1]);
        });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "station-smartcharge: %s\n", error.what());
        return 1;
    }
}
