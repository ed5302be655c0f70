// CALLRESULT answers to central-system requests that carry one member. One
// row per answer holds its member and layout; each named answer below is the
// one sender instantiated for its row. Every answer takes the unique id of the
// request it answers, which its handler keeps with the pending work, so
// overlapping requests each get their answer.
#pragma once

enum class OneMemberAnswer {
    CancelReservation,
    CertificateSigned,
    ChangeAvailability,
    ChangeConfiguration,
    ClearCache,
    ClearChargingProfile,
    DataTransfer,
    DeleteCertificate,
    ExtendedTriggerMessage,
    GetCompositeSchedule,
    GetDiagnostics,
    InstallCertificate,
    RemoteStartTransaction,
    RemoteStopTransaction,
    ReserveNow,
    Reset,
    SendLocalList,
    SetChargingProfile,
    SignedUpdateFirmware,
    TriggerMessage,
    UnlockConnector,
};

// [3,"<uniqueId>",{"<member>":"<text>"}] in the row's layout; 0 when queued.
int sendOneMemberAnswer(OneMemberAnswer answer, const char *uniqueId, const char *text);

template <OneMemberAnswer answer>
void oneMemberAnswer(const char *uniqueId, const char *text)
{
    sendOneMemberAnswer(answer, uniqueId, text);
}

// Used by the reservation requests.
constexpr auto cancelReservationResponse = oneMemberAnswer<OneMemberAnswer::CancelReservation>;
// Used by the certificate requests.
constexpr auto certificateSignedResponse = oneMemberAnswer<OneMemberAnswer::CertificateSigned>;
// Used by ChangeAvailability.
constexpr auto changeAvailabilityResponse = oneMemberAnswer<OneMemberAnswer::ChangeAvailability>;
constexpr auto changeConfigurationResponse = oneMemberAnswer<OneMemberAnswer::ChangeConfiguration>;
// Used by ClearCache.
constexpr auto clearCacheResponse = oneMemberAnswer<OneMemberAnswer::ClearCache>;
constexpr auto clearChargingProfileResponse = oneMemberAnswer<OneMemberAnswer::ClearChargingProfile>;
// Used by the certificate requests.
constexpr auto deleteCertificateResponse = oneMemberAnswer<OneMemberAnswer::DeleteCertificate>;
// Used by ExtendedTriggerMessage; the frame is also logged.
constexpr auto extendedTriggerMessageResponse = oneMemberAnswer<OneMemberAnswer::ExtendedTriggerMessage>;
// Used by GetCompositeSchedule when the service cannot be asked.
constexpr auto getCompositeScheduleResponse = oneMemberAnswer<OneMemberAnswer::GetCompositeSchedule>;
// The member is fileName.
constexpr auto getDiagnosticsResponse = oneMemberAnswer<OneMemberAnswer::GetDiagnostics>;
// Used by the certificate requests.
constexpr auto installCertificateResponse = oneMemberAnswer<OneMemberAnswer::InstallCertificate>;
// Used by RemoteStopTransaction.
constexpr auto remoteStopTransactionResponse = oneMemberAnswer<OneMemberAnswer::RemoteStopTransaction>;
// Used by the reservation requests.
constexpr auto reserveNowResponse = oneMemberAnswer<OneMemberAnswer::ReserveNow>;
// Used by Reset.
constexpr auto resetResponse = oneMemberAnswer<OneMemberAnswer::Reset>;
constexpr auto sendLocalListResponse = oneMemberAnswer<OneMemberAnswer::SendLocalList>;
// Used by SetChargingProfile from the central system.
constexpr auto setChargingProfileResponse = oneMemberAnswer<OneMemberAnswer::SetChargingProfile>;
// Used by SignedUpdateFirmware.
constexpr auto signedUpdateFirmwareResponse = oneMemberAnswer<OneMemberAnswer::SignedUpdateFirmware>;
// Used by TriggerMessage.
constexpr auto triggerMessageResponse = oneMemberAnswer<OneMemberAnswer::TriggerMessage>;
// Used by UnlockConnector.
constexpr auto unlockConnectorResponse = oneMemberAnswer<OneMemberAnswer::UnlockConnector>;

// Used by RemoteStartTransaction. Also ends the count of remote starts in
// progress when AuthorizeRemoteTxRequests is false.
void remoteStartTransactionResponse(const char *uniqueId, const char *status);
// Used by GetLocalListVersion: {"listVersion":<n>}, also printed.
void getLocalListVersionResponse(const char *uniqueId, int listVersion);
// Used by UpdateFirmware and SignedUpdateFirmware: the payload is an empty object.
void sendEmptyCallResult(const char *uniqueId);
