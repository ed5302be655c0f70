// SignCertificate: the station asks the central system to sign its key; the
// outcome arrives later as a CertificateSigned request.
#pragma once

// Used by the certificate renewal. csr is already JSON string content.
void signCertificateRequest(const char *csr);
