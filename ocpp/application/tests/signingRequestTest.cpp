#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "certificates/signingRequest.h"
#include "config/centralSystemEndpoint.h"
#include "config/configStore.h"
#include "dispatchStation.h"
#include "records/records.h"
#include "station/seams.h"
#include "station/stationPaths.h"

namespace {

class SigningRequest : public DispatchStation {
protected:
    void SetUp() override
    {
        DispatchStation::SetUp();
        std::lock_guard<std::recursive_mutex> hold(configStoreLock());
        centralSystemEndpoint.chargePointId = "CP/7";
        centralSystemEndpoint.urlFromFile = 0;
    }
    void TearDown() override
    {
        runCommand = runProcess;
        DispatchStation::TearDown();
    }
    int csrWanted()
    {
        std::lock_guard<std::mutex> hold(stateLock);
        return pendingCommandState.csrWanted;
    }
};

std::string subjectField(X509_NAME *name, int nid)
{
    char text[256] = {};
    X509_NAME_get_text_by_NID(name, nid, text, sizeof text);
    return text;
}

int failingOpenssl(const char *const argv[])
{
    return std::string(argv[1]) == "req" ? 1 : runProcess(argv);
}

TEST_F(SigningRequest, SubjectEscapesEveryValue)
{
    EXPECT_EQ(signingRequestSubject("A/B+C=D\\E", "CP1"), "/C=TR/ST=Istanbul/L=Istanbul/O=A\\/B\\+C\\=D\\\\E/OU=IT/CN=CP1");
    EXPECT_EQ(signingRequestSubject("", "CP1"), "/C=TR/ST=Istanbul/L=Istanbul/O=/OU=IT/CN=CP1");
}

TEST_F(SigningRequest, TriggeredRequestIsSignedByItsNewKey)
{
    runCommand = runProcess;
    {
        std::lock_guard<std::recursive_mutex> hold(configStoreLock());
        configValues.cpoName = "Holmak/Ops+1=x";
    }
    EXPECT_FALSE(sendCsrToCs()) << "nothing wanted";
    signChargePointCertificate();
    ASSERT_TRUE(sendCsrToCs());
    EXPECT_EQ(csrWanted(), 0);
    std::vector<std::string> frames = takeQueuedFrames();
    ASSERT_EQ(frames.size(), 1u);
    nlohmann::json call = nlohmann::json::parse(frames[0]);
    EXPECT_EQ(call[2], "SignCertificate");
    std::string csr = call[3]["csr"];
    EXPECT_EQ(csr.rfind("-----BEGIN CERTIFICATE REQUEST-----\n", 0), 0u);
    EXPECT_EQ(frames[0].find('\n'), std::string::npos);

    BIO *bio = BIO_new_mem_buf(csr.data(), static_cast<int>(csr.size()));
    X509_REQ *request = PEM_read_bio_X509_REQ(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_NE(request, nullptr);
    EVP_PKEY *key = X509_REQ_get0_pubkey(request);
    EXPECT_EQ(X509_REQ_verify(request, key), 1);
    EXPECT_EQ(EVP_PKEY_get_bits(key), 2048);
    X509_NAME *subject = X509_REQ_get_subject_name(request);
    EXPECT_EQ(subjectField(subject, NID_organizationName), "Holmak/Ops+1=x");
    EXPECT_EQ(subjectField(subject, NID_commonName), "CP/7");
    EXPECT_EQ(subjectField(subject, NID_organizationalUnitName), "IT");
    EXPECT_EQ(X509_NAME_entry_count(subject), 6);
    X509_REQ_free(request);
    for (const char *name : {"password.txt", "cpcertpriv.key"}) {
        struct stat info;
        ASSERT_EQ(stat(sslPath(name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    EXPECT_EQ(readFile(sslPath("password.txt")).size(), 25u);
}

TEST_F(SigningRequest, FailedToolSendsNoOldRequest)
{
    runCommand = runProcess;
    signChargePointCertificate();
    ASSERT_TRUE(sendCsrToCs());
    takeQueuedFrames();
    runCommand = failingOpenssl;
    signChargePointCertificate();
    EXPECT_FALSE(sendCsrToCs());
    EXPECT_EQ(csrWanted(), 0);
    EXPECT_TRUE(takeQueuedFrames().empty());
    EXPECT_FALSE(fileExists(sslPath("cp.csr")));
}

}  // namespace
