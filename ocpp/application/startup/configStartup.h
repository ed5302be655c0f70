// Start-up steps of the configuration, state files and stores, in the order
// main runs them.
#pragma once

// The program's own stores and the state files read before the threads start.
void openLocalStoresAndFiles();
// The URL in use: connectionURL.json when it exists, else webconfig.db's
// OCPP settings; only while OCPP is enabled.
void readCentralSystemAddress();
// agent.db belongs to the station agent, which may still be creating it.
void waitForChargePointsRow();
void waitForChargeStationRow();
