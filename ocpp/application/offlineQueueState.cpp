/*
 * Defines the one queue state shared by replay and id file.
 */
#include "offlineQueueState.h"

OfflineQueueState offlineQueueState;
