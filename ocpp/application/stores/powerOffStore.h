#pragma once

// powerOff.db and rfid.db: kept for stations in the field; no rows are written.
void createPowerOffTable();
void deletePowerOffRecords();
void createRfidTable();

