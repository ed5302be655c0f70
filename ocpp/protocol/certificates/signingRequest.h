// The charge point's certificate signing request: a new 2048-bit RSA key and
// a request made by the openssl tool in the store directory, sent to the
// central system with SignCertificate.
#pragma once

#include <string>

// Raised by ExtendedTriggerMessage SignChargePointCertificate; the worker
// below makes and sends one request per raising.
void signChargePointCertificate();

// "/C=../ST=../L=../O=<cpoName>/OU=IT/CN=<charge point>", every "/", "+", "="
// and "\" of the values escaped with a backslash.
std::string signingRequestSubject(const std::string &organisation, const std::string &commonName);

// One request when csrWanted is set: true when SignCertificate was queued.
// csrWanted is cleared either way, so a failure is not retried every second.
bool sendCsrToCs();

// Thread body: sendCsrToCs every second, for as long as the program runs.
void sendCsrToCsThread();
