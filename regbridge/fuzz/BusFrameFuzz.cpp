// One frame from the message router on a fresh station hub with fixture
// databases, a fake bus and a fake runner.
#include <string>

#include "TestStation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FixtureDatabases databases;
    TestStation test(databases);
    test.receive(std::string(reinterpret_cast<const char *>(data), size));
    return 0;
}
