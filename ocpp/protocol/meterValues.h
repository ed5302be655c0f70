// MeterValues: the periodic readings of a charging session.
#pragma once

#include "meterSample.h"

// Queues MeterValues for the connector with the entries the flags choose;
// "transactionId" only when the id is above 0 (a transaction whose id is known).
void meterValuesRequest(int connectorId, int transactionId, const char *timestamp, const MeterSample &sample,
                        const SampledMeasurands &measurands);

// Its answer is only logged.
void parseMeterValuesResponse(const char *payload);
