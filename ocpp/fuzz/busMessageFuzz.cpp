// One message from the message router, and one from the web-configuration feed.
#include "bus/busInbound.h"
#include "fuzzStation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    resetFuzzStation();
    std::string text = fuzzText(data, size);
    handleBusMessage(text.c_str());
    resetFuzzStation();
    handleWebconfigMessage(text.c_str());
    return 0;
}
