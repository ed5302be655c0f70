// CALLRESULT answers to central-system requests: one member each. Every
// builder takes the unique id of the request it answers, which its handler
// keeps with the pending work, so overlapping requests each get their answer.
#pragma once

void cancelReservationResponse(const char *uniqueId, const char *status);
void certificateSignedResponse(const char *uniqueId, const char *status);
void changeAvailabilityResponse(const char *uniqueId, const char *status);
void changeConfigurationResponse(const char *uniqueId, const char *status);
void clearCacheResponse(const char *uniqueId, const char *status);
void clearChargingProfileResponse(const char *uniqueId, const char *status);
// Always Rejected: no vendor data is understood.
void dataTransferResponse(const char *uniqueId);
void deleteCertificateResponse(const char *uniqueId, const char *status);
void extendedTriggerMessageResponse(const char *uniqueId, const char *status);
void getDiagnosticsResponse(const char *uniqueId, const char *fileName);
void getLocalListVersionResponse(const char *uniqueId, int listVersion);
void installCertificateResponse(const char *uniqueId, const char *status);
// Ends the count of remote starts in progress when AuthorizeRemoteTxRequests is false.
void remoteStartTransactionResponse(const char *uniqueId, const char *status);
void remoteStopTransactionResponse(const char *uniqueId, const char *status);
void reserveNowResponse(const char *uniqueId, const char *status);
void resetResponse(const char *uniqueId, const char *status);
void sendLocalListResponse(const char *uniqueId, const char *status);
void setChargingProfileResponse(const char *uniqueId, const char *status);
void triggerMessageResponse(const char *uniqueId, const char *status);
void unlockConnectorResponse(const char *uniqueId, const char *status);
// The payload is an empty object (UpdateFirmware, SignedUpdateFirmware).
void sendEmptyCallResult(const char *uniqueId);
