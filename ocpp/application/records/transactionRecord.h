// The power-loss record of the running transaction (powerOffParametersFile1.json)
// and what it is written from.
#pragma once

#include <string>

// True while a transaction runs whose id the central system gave (above 0).
// Caller holds stateLock.
bool transactionIdKnown();

// The idTag the transaction runs under: the remote-start idTag when it was
// started remotely, else the card's. Caller holds stateLock.
std::string runningIdTag();

// Writes the record of the running transaction with the present energy,
// unless no transaction with a known id runs. Checked again under the
// state-file lock, so a transaction that ended meanwhile is not revived.
void writeTransactionRecord(const std::string &idTag, const char *timestamp);

// The transaction is over: its id becomes -1 and its record and the
// power-off store's rows are removed, all under the state-file lock.
void endTransactionRecord();
