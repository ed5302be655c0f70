// One Modbus TCP request as a client sends it: the header reader and the
// settings it finds written (the reply and the forwarding: RequestFuzz.cpp).
#include <cstdlib>

#include "RequestForwarding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto header = parseRequestHeader(data, static_cast<int>(size < 512 ? size : 512));
    if (!header)
        return 0;
    std::vector<int> written = writtenSettings(*header);
    for (int address : written)
        if (address < header->address)
            abort();
    return 0;
}
