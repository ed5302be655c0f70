// What the store asks of a certificate, answered with OpenSSL: its hash
// identifiers, whether a root vouches for itself, its validity period, a chain
// against a CA file and a certificate against its private key.
#pragma once

#include <string>

struct CertificateIds {
    std::string issuerNameHash;  // SHA-256 of the subject name, 64 upper-case hex digits
    std::string issuerKeyHash;   // SHA-256 of the public key
    std::string serialNumber;    // upper-case hex pairs, "-" first when negative
};

// The ids of the first PEM certificate in text; false when there is none.
bool certificateIdsOfText(const std::string &pem, CertificateIds &ids);
bool certificateIdsOfFile(const std::string &path, CertificateIds &ids);

// A root: 1 when it is a CA (CA:TRUE) and verifies against itself alone,
// 0 when it does not, -1 when the file holds no certificate.
int checkValiditySingleCertificate(const std::string &path);
// 1 when now lies within the certificate's validity, else 0 (logged).
int checkCertificateValidityPeriod(const std::string &path);
// 1 when the first certificate of certFile verifies against the roots of
// caFile (further certificates of certFile serve as intermediates), 0 when it
// does not, -1 when either file cannot be read.
int verifyCertificateWithCa(const std::string &caFile, const std::string &certFile);
// 1 when the first certificate of certFile belongs to the private key of
// keyFile (opened with the pass phrase of passwordFile when given), 0 when
// not, -1 when a file cannot be read.
int certificateMatchesKey(const std::string &certFile, const std::string &keyFile, const std::string &passwordFile);
// 1 when the Base64 signature is a SHA-256 signature over the bytes of file
// by the key of the first certificate of certFile, 0 when not, -1 when a
// file or the signature cannot be read.
int verifyFileSignature(const std::string &file, const std::string &certFile, const std::string &signatureBase64);
