// Certificates for a TLS central system on 127.0.0.1, made with the openssl
// command, and the station's CA bundle that trusts them.
#pragma once

#include <string>

namespace harness {

// A CA (dir/ca.crt, dir/ca.key) and a server certificate for 127.0.0.1 signed
// by it (dir/server.crt, dir/server.key); throws std::runtime_error.
void makeServerCertificates(const std::string &dir, const std::string &caName);
// Installs caFile as the station's CA bundle; returns the bundle's path.
std::string installCaBundle(const std::string &caFile);

}  // namespace harness
