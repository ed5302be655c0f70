// The charge point's signing request end to end: asked for with
// ExtendedTriggerMessage, made by the openssl tool, sent as SignCertificate,
// answered with CertificateSigned; and a failing tool.
#include "remoteStation.h"
#include "station_files.h"
#include "testCertificates.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto answerTimeout = 20s;
const char *const realOpenssl = "/usr/bin/openssl";
const std::string storeDir = "/home/root/ssl";

void writeText(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

bool fileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The tool's exit status, run without a shell.
int runTool(const std::vector<std::string> &args)
{
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        // Only standard output is discarded; the tool's error messages still show up in the test's
        // output.
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit ends the child without running the test process's
        // exit handlers or flushing its copied buffers, and 127 is the shell's usual code for a
        // command that can't be run.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool killed by a signal gives -1, so it can't be mistaken for a success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string subjectField(X509_NAME *name, int nid)
{
    // Zeroed first, so a field the name lacks comes back as an empty string. Longer values are cut
    // to 255 characters.
    char text[256] = {};
    X509_NAME_get_text_by_NID(name, nid, text, sizeof text);
    return text;
}

// A certificate for the request's key and subject, issued by the CA.
std::string signRequest(const std::string &csrPem, const TestCertificate &ca)
{
    // The BIO reads the string's memory in place without copying it, so the string has to stay
    // alive until parsing is done.
    BIO *bio = BIO_new_mem_buf(csrPem.data(), static_cast<int>(csrPem.size()));
    X509_REQ *request = PEM_read_bio_X509_REQ(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    bio = BIO_new_mem_buf(ca.pem.data(), static_cast<int>(ca.pem.size()));
    X509 *caCertificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    bio = BIO_new_mem_buf(ca.keyPem.data(), static_cast<int>(ca.keyPem.size()));
    EVP_PKEY *caKey = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    // An empty result means one of the three inputs didn't parse. The test asserts that a chain
    // isn't empty before it sends it.
    if (!request || !caCertificate || !caKey)
        return "";
    X509 *certificate = X509_new();
    // Versions count from zero, so 2 means X.509 v3.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 77);
    // Valid from an hour ago, which leaves room for a small difference between clocks, until 30
    // days from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400L * 30);
    X509_set_subject_name(certificate, X509_REQ_get_subject_name(request));
    X509_set_issuer_name(certificate, X509_get_subject_name(caCertificate));
    // The request's public key is what ties the certificate to the private key the station kept.
    // Signing has to come last, since the signature covers all the fields set before it.
    X509_set_pubkey(certificate, X509_REQ_get0_pubkey(request));
    X509_sign(certificate, caKey, EVP_sha256());
    BIO *out = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(out, certificate);
    char *data = nullptr;
    // The pointer leads into the BIO's own buffer, so the text is copied into the string before
    // the BIO is freed.
    long length = BIO_get_mem_data(out, &data);
    std::string pem(data, static_cast<size_t>(length));
    BIO_free(out);
    X509_free(certificate);
    X509_free(caCertificate);
    EVP_PKEY_free(caKey);
    X509_REQ_free(request);
    return pem;
}

class SigningRequest : public RemoteStation {
protected:
    void TearDown() override
    {
        RemoteStation::TearDown();
        if (!savedPath.empty())
            setenv("PATH", savedPath.c_str(), 1);
    }
    // The openssl the program finds on its PATH becomes this script.
    void standInOpenssl(const std::string &script)
    {
        std::string dir = std::string(std::getenv("STATION_ROOT") ? std::getenv("STATION_ROOT") : "/tmp") +
                          "/openssl-stand-in";
        mkdir(dir.c_str(), 0755);
        writeText(dir + "/openssl", "#!/bin/sh\n" + script);
        // A file written through a stream isn't executable, and the search along PATH passes over
        // it until it is.
        chmod((dir + "/openssl").c_str(), 0755);
        if (savedPath.empty())
            savedPath = std::getenv("PATH");
        // Has to happen before the station is started, because a process takes its environment
        // over when it is launched.
        setenv("PATH", (dir + ":" + savedPath).c_str(), 1);
    }
    // The csr of the SignCertificate that follows an accepted trigger.
    std::string triggeredRequest()
    {
        size_t from = mark();
        EXPECT_EQ(status("ExtendedTriggerMessage", {{"requestedMessage", "SignChargePointCertificate"}}), "Accepted");
        auto call = central.waitForCall("SignCertificate", answerTimeout, from);
        if (!call) {
            // The ASSERT macros return without a value and can't be used in a function that
            // returns a string, so the failure is recorded by hand and an empty request returned.
            ADD_FAILURE() << "no SignCertificate";
            return "";
        }
        return (*call)["params"].value("csr", "");
    }
    // With the stand-in, each trigger is logged and sends nothing, an old cp.csr least of all.
    void expectNoOldRequest(const std::string &script, const char *logLine)
    {
        standInOpenssl(script);
        mkdir(storeDir.c_str(), 0700);
        // Left by an earlier run: never to be sent again.
        writeText(storeDir + "/cp.csr", "-----BEGIN CERTIFICATE REQUEST-----\nOLD\n-----END CERTIFICATE REQUEST-----\n");
        startOnline();
        // The second round shows that the program still takes triggers after a failure, and that
        // the first failed run left no request behind for it to send.
        for (int attempt = 0; attempt < 2; attempt++) {
            size_t from = mark();
            // Counted before the trigger, so the second round can't be satisfied by the line the
            // first one logged.
            size_t lines = harness::lineCount(station.logFile);
            EXPECT_EQ(status("ExtendedTriggerMessage", {{"requestedMessage", "SignChargePointCertificate"}}),
                      "Accepted");
            EXPECT_TRUE(harness::waitForLine(station.logFile, std::regex(logLine), answerTimeout, lines)) << attempt;
            // Comes after the logged failure, so a SignCertificate sent in spite of it would have
            // arrived before the check for none.
            heartbeatMark();
            EXPECT_TRUE(calls("SignCertificate", from).empty()) << attempt;
            EXPECT_FALSE(fileExists(storeDir + "/cp.csr")) << attempt;
        }
        EXPECT_TRUE(station.program.running());
        expectNoValidationFailures();
    }
    std::string savedPath;
};

}  // namespace

TEST_F(SigningRequest, RequestVerifiesAndItsCertificateIsKeptOnlyWhenItMatches)
{
    startOnline();
    // The slash, plus and equals signs all have a meaning in openssl's subject syntax, so an
    // unescaped name would be split or refused.
    change("CpoName", "A/B+C=D");
    std::string csr = triggeredRequest();
    ASSERT_FALSE(csr.empty());
    writeText(storeDir + "/test-request.csr", csr);
    EXPECT_EQ(runTool({realOpenssl, "req", "-verify", "-noout", "-in", storeDir + "/test-request.csr"}), 0)
        << csr;

    BIO *bio = BIO_new_mem_buf(csr.data(), static_cast<int>(csr.size()));
    X509_REQ *request = PEM_read_bio_X509_REQ(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_TRUE(request);
    X509_NAME *subject = X509_REQ_get_subject_name(request);
    EXPECT_EQ(subjectField(subject, NID_organizationName), "A/B+C=D") << "escaped for the tool, whole in the request";
    EXPECT_EQ(subjectField(subject, NID_commonName), "NQX36-AUTH");
    EXPECT_EQ(EVP_PKEY_bits(X509_REQ_get0_pubkey(request)), 2048);
    X509_REQ_free(request);
    struct stat key;
    ASSERT_EQ(stat((storeDir + "/cpcertpriv.key").c_str(), &key), 0);
    // The mask drops the file type bits and leaves the permissions: the private key may be read
    // and written by its owner only.
    EXPECT_EQ(key.st_mode & 0777, 0600u);

    CertificateOptions caOptions;
    caOptions.commonName = "Station CA";
    TestCertificate ca = makeCertificate(caOptions);
    // Stored before any certificate is offered, as this is the CA the chains below are judged
    // against.
    writeText(storeDir + "/RootCA_RSA.pem", ca.pem);
    caOptions.commonName = "Other CA";
    TestCertificate otherCa = makeCertificate(caOptions);
    CertificateOptions otherKey;
    otherKey.commonName = "NQX36-AUTH";
    otherKey.ca = false;
    // Only a pointer is kept, so the CA has to outlive the call that makes the certificate. This
    // certificate has the right issuer and name but a key of its own, while the "another CA" row
    // has the right key and the wrong issuer; each fails on one point alone.
    otherKey.issuer = &ca;
    struct Case {
        const char *name;
        std::string chain;
        const char *answer;
    } cases[] = {
        {"another key", makeCertificate(otherKey).pem, "Rejected"},
        {"another CA", signRequest(csr, otherCa), "Rejected"},
        {"not a certificate", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n", "Rejected"},
        {"signed by the CA for the request's key", signRequest(csr, ca), "Accepted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.chain.empty());
        EXPECT_EQ(status("CertificateSigned", {{"certificateChain", c.chain}}), c.answer);
        // The accepted row has to stay last: once it has stored the file, a rejected row after it
        // would find the file present and fail here.
        EXPECT_EQ(fileExists(storeDir + "/CP_RSA_new.pem"), std::string(c.answer) == "Accepted");
    }
    std::ifstream kept(storeDir + "/CP_RSA_new.pem");
    std::stringstream text;
    text << kept.rdbuf();
    // Index 3 is the accepted row, so it has to move along if rows are added or reordered. The
    // file must equal the chain that was sent, byte for byte.
    EXPECT_EQ(text.str(), cases[3].chain);
    expectNoValidationFailures();
}

TEST_F(SigningRequest, AFailingToolSendsNoOldRequestAndTheProgramRunsOn)
{
    // Every call of the tool fails here, so the station already stops at its rand step.
    expectNoOldRequest("exit 1\n", "SEC: openssl rand failed");
}

TEST_F(SigningRequest, AFailingRequestSendsNoOldRequestAndTheProgramRunsOn)
{
    // Only a call whose first argument is rand is passed on. There exec replaces the shell, so the
    // last line isn't reached; for "openssl req" the test is false, exec is skipped and the script
    // ends with 3. This gets the station past the rand step and fails it at the request.
    expectNoOldRequest(std::string("[ \"$1\" = rand ] && exec ") + realOpenssl + " \"$@\"\nexit 3\n",
                       "SEC: openssl req failed");
}
