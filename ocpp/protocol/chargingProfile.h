// A charging profile that comes with a central-system request (SetChargingProfile,
// or the TxProfile of a RemoteStartTransaction). Both follow one rule: the
// station decides on the profile first and passes on only what it accepts,
// and only an accepted profile in amperes sets the connector's current limit.
#pragma once

#include <string>

#include "frames/memberReader.h"
#include "smartChargeHooks.h"

struct ChargingProfile {
    std::string purpose;  // chargingProfilePurpose as written
    bool transactionIdGiven = false;
    int transactionId = 0;
    std::string rateUnit;  // "A" or "W"
    bool limitGiven = false;
    double limit = 0;  // of the last schedule period, in the rate unit
};

// Reads the profile in the request object's member (csChargingProfiles,
// chargingProfile): its purpose, transaction id, rate unit and the limit of its
// last period. request must be tokenized whole (tokenizeWholeObject): a
// profile's periods do not fit the handlers' token room. False, with the first
// missing or wrong member in error, when the profile cannot be decided on.
bool readChargingProfile(const RequestObject &request, const char *member, ChargingProfile &profile,
                         std::string &error);

// For a profile the station has accepted, never for a refused one: the request
// object goes to the smart-charging service as `message` and, for a profile in
// A, its limit in whole amperes becomes the connector's current limit, read by
// MeterValues, Power.Offered and the status notifier. False, nothing changed,
// when the service did not get it: the caller answers Rejected.
bool forwardAcceptedProfile(SmartForward message, const char *requestText, const ChargingProfile &profile);
