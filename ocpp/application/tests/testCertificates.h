// Certificates made for the certificate and download tests: RSA keys and
// X.509 certificates with chosen CA flag, validity and issuer, as PEM text.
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

// A server certificate for altName (such as "IP:127.0.0.1") signed by issuer,
// written as folder/name.crt with its key as folder/name.key.
struct TlsFiles {
    std::string certificate;
    std::string key;
};
TlsFiles writeServerCertificate(const std::string &folder, const std::string &name, const TestCertificate &issuer,
                                const std::string &altName, long serial);

// While it lives, the machine-wide CA folder (/etc/ssl/certs) trusts ca alone,
// as a hashed name and as the bundle file beside it: a folder of its own made
// in folder is bound over it. Only inside the station sandbox (STATION_ROOT
// set), whose mounts are its own; elsewhere nothing is bound.
class MachineWideTrust {
public:
    MachineWideTrust(const TestCertificate &ca, const std::string &folder);
    ~MachineWideTrust();
    MachineWideTrust(const MachineWideTrust &) = delete;
    MachineWideTrust &operator=(const MachineWideTrust &) = delete;
    bool bound() const { return bound_; }

private:
    bool bound_ = false;
};
