#include "ModbusController.h"
#include "logging.h"

using namespace RegisterMap;

void ModbusController::handleRequest(const uint8_t *request, int length)
{
    std::vector<SettingWrite> settings;
    {
        // Checked and answered in one step, so the bound and the mapping
        // cannot change between the check and the write.
        std::lock_guard<std::mutex> lock(registerMutex_);
        RequestCheck check = checkRequest(request, length, {maximumCurrent_});
        if (check.exception != 0) {
            if (check.refusedAddress >= 0)
                logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "refused %d for register %d: out of bounds\n",
                            check.refusedValue, check.refusedAddress);
            else
                logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "refused a malformed write, function %d\n",
                            request[7]);
            modbus_reply_exception(context_, request, check.exception);
            return;
        }
        if (modbus_reply(context_, request, length, mapping_) < 0)
            return;
        settings = std::move(check.settings);
    }
    forwardClientWrite(settings);
}

void ModbusController::forwardClientWrite(const std::vector<SettingWrite> &settings)
{
    // Sent with the register lock released: no thread waits for the bus
    // while holding the registers.
    for (const SettingWrite &setting : settings) {
        if (setting.address == FAILSAFE_CURRENT)
            bus_.sendFailsafeCurrent(setting.value);
        else if (setting.address == FAILSAFE_TIMEOUT)
            bus_.sendFailsafeTimeout(setting.value);
        else
            bus_.sendRegbridgeCurrent(setting.value);
    }
}
