/*
 * Turns a raised csrWanted flag into a new key and a signing request for the central system.
 * Raising only sets the flag under stateLock; the worker loop looks at it, sleeps a second after
 * each look, and does the slow work itself. One run writes a pass phrase file, has the openssl
 * tool make key and request from it, reads the request file back and hands its text to
 * signCertificateRequest.
 */
#include "certificates/signingRequest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>

#include "certificates/certificateStore.h"
#include "config/centralSystemEndpoint.h"
#include "config/configStore.h"
#include "logging.h"
#include "records/records.h"
#include "signCertificate.h"
#include "station/seams.h"
#include "station/stationPaths.h"

namespace {

// The installation's place in the subject.
const char subjectCountry[] = "TR";
const char subjectState[] = "Istanbul";
const char subjectLocality[] = "Istanbul";

// In a -subj text "/" starts the next field, "=" ends a field's name and "+" joins fields, so a
// value holding them must be escaped: "A/B=C" becomes "A\/B\=C" and stays one value.
std::string escapedValue(const std::string &value)
{
    std::string escaped;
    for (char c : value) {
        if (c == '/' || c == '+' || c == '=' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Created empty and owner-only before the tool writes them, so the key and
// its pass phrase are never readable by others, whatever the umask.
bool createPrivateFile(const std::string &path)
{
    unlink(path.c_str());
    // O_EXCL makes open fail if a file has appeared at the path since the unlink, so the mode 0600
    // holds for whatever is written here.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "SEC: cannot create %s: %s\n", path.c_str(), strerror(errno));
        return false;
    }
    close(fd);
    return true;
}

// The pass phrase must be in its file before "openssl req" runs, which reads it there to encrypt
// the new key. The first failing step ends the run with false.
bool makeRequest(const std::string &subject)
{
    std::string password = sslPath("password.txt");
    std::string key = sslPath("cpcertpriv.key");
    std::string request = sslPath("cp.csr");
    // The old request goes first, so a failed run leaves no earlier cp.csr to be taken for the new
    // one.
    unlink(request.c_str());
    if (!createPrivateFile(password) || !createPrivateFile(key))
        return false;
    // 12 random bytes in hex give a pass phrase of 24 characters.
    const char *const rand[] = {"openssl", "rand", "-out", password.c_str(), "-hex", "12", nullptr};
    if (runCommand(rand) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "SEC: openssl rand failed\n");
        return false;
    }
    std::string passout = "file:" + password;
    const char *const req[] = {"openssl", "req", "-new", "-newkey", "rsa:2048", "-passout", passout.c_str(),
                               "-keyout", key.c_str(), "-out", request.c_str(), "-subj", subject.c_str(), nullptr};
    if (runCommand(req) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "SEC: openssl req failed\n");
        return false;
    }
    return true;
}

bool readRequest(std::string &csr)
{
    std::ifstream in(sslPath("cp.csr"), std::ios::binary);
    if (!in) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "cp.csr: %s\n", strerror(errno));
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    csr.clear();
    // Each line feed becomes a backslash and an "n", the form a line break needs inside a JSON
    // string.
    for (char c : text.str()) {
        if (c == '\n')
            csr += "\\n";
        else
            csr += c;
    }
    return !csr.empty();
}

}  // namespace

// Raising a flag that is already set changes nothing, so two calls before the worker's next look
// lead to one request.
void signChargePointCertificate()
{
    std::lock_guard<std::mutex> hold(stateLock);
    pendingCommandState.csrWanted = 1;
}

std::string signingRequestSubject(const std::string &organisation, const std::string &commonName)
{
    return "/C=" + escapedValue(subjectCountry) + "/ST=" + escapedValue(subjectState) + "/L=" +
           escapedValue(subjectLocality) + "/O=" + escapedValue(organisation) + "/OU=IT/CN=" + escapedValue(commonName);
}

bool sendCsrToCs()
{
    {
        // The lock covers only the look at the flag; holding it through key generation would block
        // every other user of stateLock.
        std::lock_guard<std::mutex> hold(stateLock);
        if (pendingCommandState.csrWanted != 1)
            return false;
    }
    printf("SEND CSR TO CS Thread\n");
    std::string organisation;
    {
        std::lock_guard<std::recursive_mutex> hold(configStoreLock());
        organisation = configValues.cpoName;
    }
    ensureCertificateDirectories();
    std::string csr;
    bool made = makeRequest(signingRequestSubject(organisation, chargePointIdInUse())) && readRequest(csr);
    if (made) {
        printf("Gonderilen CSR İçeriği \n");
        signCertificateRequest(csr.c_str());
    }
    std::lock_guard<std::mutex> hold(stateLock);
    pendingCommandState.csrWanted = 0;
    return made;
}

void sendCsrToCsThread()
{
    for (;;) {
        sendCsrToCs();
        sleepSeconds(1);
    }
}
