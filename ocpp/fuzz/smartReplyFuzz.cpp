// One message from the smart-charging service, with a request of the central
// system waiting for each reply that answers one.
#include <cstring>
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
        strcpy(smartChargeState.compositeScheduleRequestId, "fuzz-schedule");
        strcpy(smartChargeState.clearChargingProfileRequestId, "fuzz-clear");
        strcpy(smartChargeState.diagnosticsRequestId, "fuzz-diagnostics");
    }
    std::string text = fuzzText(data, size);
    parseSmartMessage(text.c_str());
    return 0;
}
