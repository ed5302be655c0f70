/*
 * Defines the one queue position that storing and replaying share.
 */
#include "stores/offlineQueueState.h"

OfflineQueueState offlineQueueState;
