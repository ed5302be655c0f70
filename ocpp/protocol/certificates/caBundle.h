// The CA bundle of a kind in etcsslcerts/: its listed certificates and those
// of localcerts/, one after another, with a symbolic link per certificate.
// The new bundle replaces the old by a rename, so a failed rebuild keeps it.
#pragma once

#include <string>

#include "certificates/certificateStore.h"

// "<last component without .crt>.pem", spaces and commas as "_", parentheses as "=".
std::string bundleLinkName(const std::string &certificatePath);

void rebuildBundle(CertificateKind kind);
inline void rebuildCaBundle() { rebuildBundle(CertificateKind::CentralSystemRoot); }
inline void rebuildManufacturerCaBundle() { rebuildBundle(CertificateKind::ManufacturerRoot); }
