// The root certificates the central system installs: nine slots per kind
// under the store directory, a list file per kind with the hash identifiers,
// and the bundle inputs. Used by the certificate requests on the WebSocket
// service thread, one at a time.
#pragma once

#include <string>
#include <vector>

#include "certificates/certificateChecks.h"

enum class CertificateKind { CentralSystemRoot, ManufacturerRoot };

enum { CERTIFICATE_SLOTS = 9 };

struct StoreFiles {
    const char *slotPrefix;  // slot n is <prefix><n>.crt
    const char *listFile;
    const char *bundleInput;
    const char *bundle;      // in etcsslcerts/
};
const StoreFiles &storeFiles(CertificateKind kind);

// The full path of slot n (1..9) of the kind.
std::string certificateSlotPath(CertificateKind kind, int slot);

// Creates the store, etcsslcerts/ and localcerts/ (0700) when missing and
// notes in the security log whether a central-system root is present.
void ensureCertificateDirectories();

// The first free slot 1..9, 0 when all nine are taken.
int nextFreeCertificateSlot(CertificateKind kind);
inline int nextFreeRootCertificateSlot() { return nextFreeCertificateSlot(CertificateKind::CentralSystemRoot); }
inline int nextFreeManufacturerRootCertificateSlot() { return nextFreeCertificateSlot(CertificateKind::ManufacturerRoot); }

// 0 when the PEM certificate's issuerKeyHash already stands in the kind's list, else 1.
int isInstalled(CertificateKind kind, const std::string &pem);
inline int isCertificateInstalled(const std::string &pem) { return isInstalled(CertificateKind::CentralSystemRoot, pem); }
inline int isManufacturerCertificateInstalled(const std::string &pem) { return isInstalled(CertificateKind::ManufacturerRoot, pem); }

// Rewrites the kind's list file and bundle input from the readable slots.
void scanCertificates(CertificateKind kind);
inline void scanRootCertificates() { scanCertificates(CertificateKind::CentralSystemRoot); }
inline void scanManufacturerRootCertificates() { scanCertificates(CertificateKind::ManufacturerRoot); }

struct ListedCertificate {
    CertificateIds ids;
    std::string path;
};
// The certificates of the kind's list file, header left out.
std::vector<ListedCertificate> listedCertificates(CertificateKind kind);

// Removes the central-system roots whose three identifiers equal the given
// ones exactly (hex digits in either case; empty ones match nothing) and
// drops their lines. Returns how many were removed.
int deleteRootCertificate(const std::string &issuerNameHash, const std::string &issuerKeyHash,
                          const std::string &serialNumber);

// Appends "[<timestamp>] <message> " to the security log and prints it.
void securityLog(const char *message);
