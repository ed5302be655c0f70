// OfflineStartTxnIdFile.json: the transaction id the central system gave a
// StartTransaction replayed from the offline store.
#pragma once

// Used by the StartTransaction answer during the offline replay.
void writeOfflineStartTxnId(int transactionId);
bool isOfflineStartTxnIdFileExist();
void readOfflineStartTxnId();
// Used by the offline replay once its transaction has ended.
void removeOfflineStartTxnIdFile();
