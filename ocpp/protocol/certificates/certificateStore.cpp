/*
 * Keeps root certificates as numbered slot files, with two text files per kind derived from them:
 * a list with the identifiers and a bundle input with the paths. scanCertificates rebuilds both
 * from the slots. isInstalled and deleteRootCertificate look at the list and not at the slots, so
 * a newly written slot counts for them only after a scan. A deletion rewrites the list alone; the
 * next scan brings the bundle input up to date.
 */
#include "certificates/certificateStore.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frames/ocppTime.h"
#include "logging.h"
#include "station/stationPaths.h"

namespace {

// Written as the first line of a list file. listedCertificates drops the first line whatever it
// says, so the header must stay exactly one line.
const char listHeader[] =
    "___________________ISSUER_NAME_HASH_____________________________ "
    "____________________ISSUER_KEY_HASH_____________________________ ___FILENAME___ SERIALNO";

bool exists(const std::string &path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// A directory that already exists is no error and keeps its mode. mkdir creates only the last
// component of the path.
void makeDirectory(const std::string &path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "SEC: cannot create %s: %s\n", path.c_str(), strerror(errno));
}

// 0a1f equals 0A1F, but 1F does not equal 001F because the lengths must agree. Checking the
// characters of a is enough, as b differs from it at most in case. The hyphen is allowed for
// negative serial numbers.
bool sameHex(const std::string &a, const std::string &b)
{
    return !a.empty() && a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0 &&
           a.find_first_not_of("0123456789abcdefABCDEF-") == std::string::npos;
}

// Written whole to a temporary file that replaces path, so a failure keeps the old file.
bool replaceFile(const std::string &path, const std::string &text)
{
    std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << text;
        // Flushing before the test brings out errors of data still in the buffer. Without it a
        // full disk could go unnoticed and a cut-off file would replace the good one.
        out.flush();
        if (!out) {
            logStandard(LOG_COLOUR_ERR, LOG_ERR, "SEC: cannot write %s\n", temporary.c_str());
            unlink(temporary.c_str());
            return false;
        }
    }
    return rename(temporary.c_str(), path.c_str()) == 0;
}

std::string listLines(const std::vector<ListedCertificate> &certificates)
{
    std::string text = std::string(listHeader) + "\n";
    for (const ListedCertificate &entry : certificates)
        text += entry.ids.issuerNameHash + " " + entry.ids.issuerKeyHash + " " + entry.path + " " +
                entry.ids.serialNumber + "\n";
    return text;
}

}  // namespace

const StoreFiles &storeFiles(CertificateKind kind)
{
    // The tables are static, so the returned reference stays valid after the call.
    static const StoreFiles central = {"rootcert_", "certificates.txt", "ca-certificates.conf", "ca-certificates.crt"};
    static const StoreFiles manufacturer = {"MFrootcert_", "mf-certificates.txt", "mf-ca-certificates.conf",
                                            "mf-ca-certificates.crt"};
    return kind == CertificateKind::CentralSystemRoot ? central : manufacturer;
}

// Slot 3 of CentralSystemRoot is rootcert_3.crt. deleteRootCertificate compares these paths as
// text with those in the list, so a changed format would no longer match older lists.
std::string certificateSlotPath(CertificateKind kind, int slot)
{
    return sslPath(storeFiles(kind).slotPrefix + std::to_string(slot) + ".crt");
}

void ensureCertificateDirectories()
{
    std::string store = stationPaths().sslDir;
    // The parent comes first, then the store, then its subfolders, since each mkdir needs the
    // level above.
    makeDirectory(store.substr(0, store.rfind('/')));
    makeDirectory(store);
    makeDirectory(sslPath("etcsslcerts"));
    makeDirectory(sslPath("localcerts"));
    if (!exists(certificateSlotPath(CertificateKind::CentralSystemRoot, 1)))
        securityLog("Root Cert Store Status Empty ");
    else
        securityLog("1 Root Certificate Found and default rootcert not added.");
}

// Gaps are filled first: with slots 1, 2 and 4 taken the result is 3.
int nextFreeCertificateSlot(CertificateKind kind)
{
    for (int slot = 1; slot <= CERTIFICATE_SLOTS; slot++) {
        if (!exists(certificateSlotPath(kind, slot)))
            return slot;
    }
    return 0;
}

// Only the key hash counts, so a renewed certificate with the same key is taken as installed. A
// text without a readable certificate also gives 1, so 1 does not show that the text is usable.
int isInstalled(CertificateKind kind, const std::string &pem)
{
    CertificateIds ids;
    if (!certificateIdsOfText(pem, ids))
        return 1;
    for (const ListedCertificate &entry : listedCertificates(kind)) {
        if (entry.ids.issuerKeyHash == ids.issuerKeyHash)
            return 0;
    }
    return 1;
}

void scanCertificates(CertificateKind kind)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "\nSEC: SCANNING ROOT CERTIFICATES \n");
    std::vector<ListedCertificate> found;
    std::string inputs;
    for (int slot = 1; slot <= CERTIFICATE_SLOTS; slot++) {
        ListedCertificate entry;
        entry.path = certificateSlotPath(kind, slot);
        // An empty or unreadable slot is skipped without ending the scan, as later slots may still
        // be filled.
        if (!certificateIdsOfFile(entry.path, entry.ids))
            continue;
        found.push_back(entry);
        inputs += entry.path + "\n";
    }
    // Both files are written even when nothing was found, so that entries of vanished slots
    // disappear. The list then holds only its header.
    replaceFile(sslPath(storeFiles(kind).listFile), listLines(found));
    replaceFile(sslPath(storeFiles(kind).bundleInput), inputs);
}

std::vector<ListedCertificate> listedCertificates(CertificateKind kind)
{
    std::vector<ListedCertificate> certificates;
    std::ifstream in(sslPath(storeFiles(kind).listFile));
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (header) {
            header = false;
            continue;
        }
        std::istringstream words(line);
        ListedCertificate entry;
        // The fields are split at white space in the order listLines writes them; a line with
        // fewer than four is dropped.
        if (words >> entry.ids.issuerNameHash >> entry.ids.issuerKeyHash >> entry.path >> entry.ids.serialNumber)
            certificates.push_back(entry);
    }
    return certificates;
}

int deleteRootCertificate(const std::string &issuerNameHash, const std::string &issuerKeyHash,
                          const std::string &serialNumber)
{
    std::vector<ListedCertificate> kept;
    int removed = 0;
    for (const ListedCertificate &entry : listedCertificates(CertificateKind::CentralSystemRoot)) {
        // The path comes from a text file, so it must equal one of the kind's own slot paths
        // before it is unlinked. A line with another path is kept as it is.
        bool ownSlot = false;
        for (int slot = 1; slot <= CERTIFICATE_SLOTS; slot++)
            ownSlot = ownSlot || entry.path == certificateSlotPath(CertificateKind::CentralSystemRoot, slot);
        if (ownSlot && sameHex(entry.ids.issuerNameHash, issuerNameHash) &&
            sameHex(entry.ids.issuerKeyHash, issuerKeyHash) && sameHex(entry.ids.serialNumber, serialNumber)) {
            unlink(entry.path.c_str());
            removed++;
            continue;
        }
        kept.push_back(entry);
    }
    // Without a match the list file is not touched.
    if (removed > 0) {
        replaceFile(sslPath(storeFiles(CertificateKind::CentralSystemRoot).listFile), listLines(kept));
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "\nSEC: Cert deleted...\n");
    }
    return removed;
}

void securityLog(const char *message)
{
    char timestamp[TIMESTAMP_TEXT];
    copyCurrentTimestamp(timestamp, sizeof timestamp);
    printf("[%s] %s \n", timestamp, message);
    // The log is opened and closed for each message, so no line waits in a buffer between calls.
    // If it cannot be opened, the message has still been printed.
    FILE *log = fopen(holmakPath("security.log").c_str(), "a");
    if (!log)
        return;
    fprintf(log, "[%s] %s \n", timestamp, message);
    fclose(log);
}
