// The PEM text of a received certificate member: a string, or an array of
// strings joined, each decoded as JSON.
#pragma once

#include <string>

#include "frames/memberReader.h"

// False, logged, when the member is missing, of another type, empty, longer
// than maxLength once decoded, or badly escaped.
bool readCertificateText(MemberReader &members, const char *key, size_t maxLength, std::string &pem);
