#pragma once

#include <string>

// webconfig.db ocppSettings: the central-system address and charge-point id.
// When OCPP is enabled the URL in use is built from them and parsed.
int readOcppSettings(int rowId);
// Writes "ocppVersion", "centralSystemAddress" or "chargePointId"; any other
// column writes nothing. Returns 0 on success, else 1.
int updateOcppSettings(const std::string &column, const std::string &value);

// Called with every BootNotification answer: makes an override URL from
// connectionURL.json permanent once the central system answered Accepted or
// Pending; the file goes only when all three settings were written.
void commitConnectionUrlOverride(bool bootAnswered);

