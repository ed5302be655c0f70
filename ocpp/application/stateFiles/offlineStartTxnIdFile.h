// OfflineStartTxnIdFile.json: the transaction id the central system gave a
// StartTransaction replayed from the offline store.
#pragma once

void writeOfflineStartTxnId(int transactionId);
bool isOfflineStartTxnIdFileExist();
void readOfflineStartTxnId();
void removeOfflineStartTxnIdFile();
