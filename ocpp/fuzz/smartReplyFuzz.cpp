// One message from the smart-charging service, with a request of the central
// system waiting for each reply that answers one.
#include <mutex>

#include "fuzzStation.h"
#include "records/records.h"
#include "smartCharge/smartChargeLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    resetFuzzStation();
    {
        std::lock_guard<std::mutex> hold(stateLock);
        smartChargeState = SmartChargeState();
        smartChargeState.compositeScheduleRequests.push_back("fuzz-schedule");
        smartChargeState.clearChargingProfileRequests.push_back("fuzz-clear");
        smartChargeState.diagnosticsRequests.push_back("fuzz-diagnostics");
    }
    std::string text = fuzzText(data, size);
    parseSmartMessage(text.c_str());
    return 0;
}
