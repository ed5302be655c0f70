/*
 * Shell commands run one after another, each throwing on a non-zero exit, make a short-lived CA
 * and a server certificate signed by it, and copy a CA file to one fixed bundle path.
 */
#include "server_certificates.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace harness {

namespace {

const char caBundle[] = "/usr/lib/holmak/certs/ca-bundle.crt";

void run(const std::string &command)
{
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

}  // namespace

void makeServerCertificates(const std::string &dir, const std::string &caName)
{
    run("mkdir -p " + dir);
    run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=" + caName + "' -keyout " + dir +
        "/ca.key -out " + dir + "/ca.crt");
    run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + dir + "/server.key -out " + dir +
        "/server.csr");
    // The address goes into subjectAltName because TLS clients match an IP there. The temporary
    // stream closes at the end of this statement, so the file is complete before openssl reads it.
    std::ofstream(dir + "/san.ext") << "subjectAltName=IP:127.0.0.1\n";
    run("openssl x509 -req -days 2 -in " + dir + "/server.csr -CA " + dir + "/ca.crt -CAkey " + dir +
        "/ca.key -CAcreateserial -extfile " + dir + "/san.ext -out " + dir + "/server.crt");
}

std::string installCaBundle(const std::string &caFile)
{
    run("mkdir -p /usr/lib/holmak/certs");
    run("cp " + caFile + " " + caBundle);
    return caBundle;
}

}  // namespace harness
