// The one-second supervisor: completes or times out what other parts began.
#pragma once

// Thread body; never returns.
[[noreturn]] void supervisorTimer();
void startSupervisorThread();

// One pass of the supervisor's steps.
void supervisorStep();

// A BootNotification without answer is sent again every 31 s, five times;
// the next expiry closes the session.
void superviseBootResend();

// After a Pending or Rejected boot, BootNotification is sent again once
// HeartbeatInterval has passed.
void superviseBootRetry();

// A ping after WebSocketPingInterval idle seconds; two pings without a pong
// close the session.
void superviseWebSocketPing();

// An Authorize without answer is queued again every 16 s; with the second
// resend the session is closed so that it is opened again.
void superviseAuthorizeResend();

// Sends the Heartbeat due and resends an unanswered one every 31 s; the
// third send without answer closes the session.
void superviseHeartbeat();

// While disconnected no Heartbeat comes due.
void clearHeartbeatTimer();

// While the link is down the agent hears "ocppDisconnected" after 305 s,
// then at longer stages as the count of notices grows.
void superviseDisconnection();

// Ends the session: main opens a new one within 35 s.
void closeSupervisedSession();

// Charging as the meter counts it: a current limit of 0 to 5 A in an
// authorised session (with a vehicle present when vehicleRequired), or pilot 5
// in a transaction whose id is known or while the replay is idle. Caller holds stateLock.
bool chargingUnderWay(bool vehicleRequired);

// While charging: MeterValues when due and the power-loss record rewritten
// with it; with MeterValueSampleInterval 0 the record every 61 s.
void superviseMeterValues();

// After a firmware was installed with OCPP off, the agent is asked for a soft
// reset every second from the third on.
void superviseResetAfterFirmware();

// A new connection marks the replay running; with no stored row there is
// nothing to replay and it is idle again (MeterValues may go out).
void superviseEmptyReplay();

// The StartTransaction resends while a start is pending.
void superviseStartTransaction();

// An accepted Reset: the countdown starts from 6 for every reset.
void acceptReset(bool hard);
// The agent command 2 s after acceptance, "Unavailable" for connectors 0 and 1 after 6 s.
void superviseReset();

// The UnlockConnector answer 8 s after the unlock was sent.
void superviseUnlock();

// A reservation ends when its seconds run out.
void superviseReservation();

// Free mode starts a session for a plugged vehicle.
void superviseFreeMode();

// A ChangeAvailability Inoperative scheduled during a session applies once it ends.
void superviseScheduledInoperative();
