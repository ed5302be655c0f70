// The smart-charging service as the request handlers reach it: its link lies
// above this layer and registers itself at start-up; without it nothing is
// forwarded.
#pragma once

// What the request handlers pass on to the service.
enum class SmartForward {
    ChargingProfile,       // a SetChargingProfile request object
    RemoteStartProfile,    // a RemoteStartTransaction request object with its profile
    ClearChargingProfile,  // the request object; the service's reply is the answer
    CompositeSchedule,     // the duration in seconds; the service's schedule is the answer
};

struct SmartChargeHooks {
    // Tells the service that sendLocalListFile.json holds a new list; 0 when sent.
    int (*localListWaiting)() = nullptr;
    // Whether the service has reported the local list as empty.
    bool (*localListEmpty)() = nullptr;
    // Passes text to the service; uniqueId is the request the service's reply
    // answers (kept with it until then). 0 when sent.
    int (*forward)(SmartForward what, const char *text, const char *uniqueId) = nullptr;
};

void setSmartChargeHooks(const SmartChargeHooks &hooks);
const SmartChargeHooks &smartChargeHooks();
