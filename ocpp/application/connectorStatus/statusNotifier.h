// The connector status notifier: StatusNotification for connector 0 and the
// own connector on a change of pilot state, availability or fault word, each
// reported once; it also ends a session the vehicle left without a transaction
// and stops charging on the two permanent faults.
#pragma once

// One step, once a second on the supervisor thread.
void statusNotificationStep();
