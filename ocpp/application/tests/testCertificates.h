// Certificates made for the certificate tests: RSA keys and X.509
// certificates with chosen CA flag, validity and issuer, as PEM text.
#pragma once

#include <string>

struct TestCertificate {
    std::string pem;     // the certificate
    std::string keyPem;  // its private key, unencrypted
};

struct CertificateOptions {
    std::string commonName = "Test Root";
    bool ca = true;
    long notBeforeDays = -1;  // from now
    long notAfterDays = 365;
    long serial = 4097;
    const TestCertificate *issuer = nullptr;  // none: self-signed
    std::string keyPem;                       // empty: a new key
    std::string subjectAltName;               // such as "IP:127.0.0.1"; empty: none
};

TestCertificate makeCertificate(const CertificateOptions &options);

// The OCSP certificate id of pem as its own issuer, SHA-256: name hash, key
// hash and serial as upper-case hex.
void ocspIds(const std::string &pem, std::string &nameHash, std::string &keyHash, std::string &serial);
