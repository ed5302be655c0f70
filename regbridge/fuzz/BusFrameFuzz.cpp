// One frame from the message router on a station hub with fixture databases,
// a fake bus and a fake runner. The hub lives across inputs: making one per
// input reads four databases and would hold the target to a few hundred runs
// a second.
#include <string>

#include "TestStation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FixtureDatabases databases;
    static TestStation test(databases);
    test.bus->clear();
    test.runner->commands.clear();
    test.receive(std::string(reinterpret_cast<const char *>(data), size));
    return 0;
}
