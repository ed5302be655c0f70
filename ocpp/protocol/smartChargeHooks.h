// The smart-charging service as the request handlers reach it: its link lies
// above this layer and registers itself at start-up; without it nothing is
// forwarded.
#pragma once

struct SmartChargeHooks {
    // Tells the service that sendLocalListFile.json holds a new list; 0 when sent.
    int (*localListWaiting)() = nullptr;
    // Whether the service has reported the local list as empty.
    bool (*localListEmpty)() = nullptr;
};

void setSmartChargeHooks(const SmartChargeHooks &hooks);
const SmartChargeHooks &smartChargeHooks();
