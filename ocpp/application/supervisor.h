// The one-second supervisor: completes or times out what other parts began.
#pragma once

// Thread body; never returns.
[[noreturn]] void supervisorTimer();
void startSupervisorThread();

// One pass of the supervisor's steps.
void supervisorStep();

// An Authorize without answer is queued again every 16 s; with the second
// resend the session is closed so that it is opened again.
void superviseAuthorizeResend();

// Ends the session: main opens a new one within 35 s.
void closeSupervisedSession();
