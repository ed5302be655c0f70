// One Modbus TCP request through the gateway's request handling, the input's
// first byte the station's maximum current. The check alone reads an exact
// copy of the frame, so any read past its end is caught; the handling gets
// the frame in a buffer of the largest request, as the server's loop hands
// it over, and answers on a socket pair drained after each input. A refused
// request must leave the settings as they were and forward nothing; an
// accepted one forwards only values the bounds allow.
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ModbusController.h"
#include "TestStation.h"

using namespace RegisterMap;

namespace {

void checkVerdict(const RequestCheck &check, const SettingBounds &bounds)
{
    if (check.exception != 0) {
        if (!check.settings.empty())
            abort();
        return;
    }
    int previous = -1;
    for (const SettingWrite &setting : check.settings) {
        if (setting.address <= previous || !settingAllowed(setting.address, setting.value, bounds))
            abort();
        previous = setting.address;
    }
}

std::vector<uint16_t> settings(ModbusController &modbus)
{
    return {modbus.holdingRegister(FAILSAFE_CURRENT), modbus.holdingRegister(FAILSAFE_TIMEOUT),
            modbus.holdingRegister(REGBRIDGE_CURRENT)};
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FakeBus bus;
    static ModbusController modbus{bus, ModbusEndpoint{"127.0.0.1", 0}};
    static int sockets[2] = {-1, -1};
    if (sockets[0] < 0) {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0)
            abort();
        modbus.setClientSocket(sockets[0]);
        // An unknown function would otherwise cost each input half a second.
        modbus.setResponseTimeout(0, 1);
    }
    if (size == 0)
        return 0;
    const SettingBounds bounds{data[0] % 64};
    std::vector<uint8_t> frame(data + 1, data + size);
    if (frame.size() > MODBUS_TCP_MAX_ADU_LENGTH)
        frame.resize(MODBUS_TCP_MAX_ADU_LENGTH);
    const int length = static_cast<int>(frame.size());
    const RequestCheck check = checkRequest(frame.data(), length, bounds);
    checkVerdict(check, bounds);

    // The server's loop hands over nothing shorter than the header and function.
    if (length < 8)
        return 0;
    modbus.setMaximumCurrent(bounds.maximumCurrent);
    modbus.setFailsafeCurrent(10);
    modbus.setFailsafeTimeout(40);
    modbus.setRegbridgeCurrent(12);
    bus.clear();
    const std::vector<uint16_t> before = settings(modbus);
    uint8_t request[MODBUS_TCP_MAX_ADU_LENGTH] = {};
    std::memcpy(request, frame.data(), frame.size());
    modbus.handleRequest(request, length);
    if (check.exception != 0 && (!bus.frames().empty() || settings(modbus) != before))
        abort();
    if (bus.frames().size() > check.settings.size())
        abort();
    uint8_t reply[MODBUS_TCP_MAX_ADU_LENGTH];
    while (recv(sockets[1], reply, sizeof reply, MSG_DONTWAIT) > 0) {
    }
    return 0;
}
