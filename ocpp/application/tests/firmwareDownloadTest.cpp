#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "centralSystemDispatcher.h"
#include "certificates/caBundle.h"
#include "certificates/certificateStore.h"
#include "dispatchStation.h"
#include "firmware/firmwareDownload.h"
#include "firmware/firmwareRequest.h"
#include "loopbackFileServer.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "station/stationPaths.h"
#include "supervision/firmwareSupervision.h"
#include "testCertificates.h"
#include "testSupport.h"

namespace {

using nlohmann::json;

std::string imageBytes()
{
    std::string bytes;
    for (int i = 0; i < 5000; i++)
        bytes += static_cast<char>('a' + i % 26);
    return bytes;
}

class FirmwareDownload : public DispatchStation {
protected:
    void SetUp() override
    {
        DispatchStation::SetUp();
        startFirmwareAttempt = [] { downloadFirmware(); };
    }
    // The statuses of the FirmwareStatusNotifications queued, the answer to req-7 first when there is one.
    std::vector<std::string> statuses()
    {
        std::vector<std::string> seen;
        for (const std::string &frame : takeQueuedFrames()) {
            json message = json::parse(frame);
            if (message[0] == 3)
                seen.push_back("answer " + message[2].dump());
            else if (message[2] == "FirmwareStatusNotification")
                seen.push_back(message[3]["status"]);
        }
        return seen;
    }
    bool firmwareUpdateSent()
    {
        bool sent = false;
        for (const std::string &frame : takeRoutingFrames())
            sent = sent || frame.find("\"firmwareUpdate\"") != std::string::npos;
        return sent;
    }
    int update(const std::string &location, const std::string &extra = "")
    {
        std::string request = R"({"location":)" + location + R"(,"retrieveDate":"2020-01-01T00:00:00Z")" + extra + "}";
        std::string payload = "UpdateFirmware\"," + request;
        return dispatchCentralSystemCall("\"UpdateFirmware\"", payload.c_str(), "req-7");
    }
    PendingCommandState pending()
    {
        std::lock_guard<std::mutex> hold(stateLock);
        return pendingCommandState;
    }
};

TEST_F(FirmwareDownload, LocationFormsAndServerBehaviours)
{
    LoopbackFileServer server(imageBytes());
    std::string longQuery = "?X-Signature=" + std::string(200, 'f') + "&X-Expires=60";
    auto quoted = [](const std::string &text) { return json(text).dump(); };
    auto escapedSlashes = [](std::string text) {
        for (size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 2))
            text.replace(at, 1, "\\/");
        return "\"" + text + "\"";
    };
    struct Case {
        const char *name;
        std::string location;  // as written in the request
        bool downloaded;
    } cases[] = {
        {"plain", quoted(server.url("/image")), true},
        {"escaped slashes", escapedSlashes(server.url("/image")), true},
        {"escaped ampersand, long signed URL", quoted(server.url("/image")).substr(0, quoted(server.url("/image")).size() - 1) +
                                                   "?a=1\\u0026b=2" + longQuery + "\"", true},
        {"redirect on the same scheme", quoted(server.url("/toImage")), true},
        {"broken after 1000 bytes, resumed", quoted(server.url("/break")), true},
        {"ranges ignored", quoted(server.url("/norange")), true},
        {"404", quoted(server.url("/missing")), false},
        {"500", quoted(server.url("/error")), false},
        {"redirect to file://", quoted(server.url("/toFile")), false},
        {"file://", quoted("file:///etc/hostname"), false},
        {"other scheme", quoted("gopher://127.0.0.1/x"), false},
        {"nothing listening", quoted("http://127.0.0.1:1/image"), false},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(update(c.location), CALL_HANDLED) << c.name;
        EXPECT_EQ(statuses(), std::vector<std::string>({"answer {}", "Downloading"})) << c.name;
        EXPECT_EQ(pending().firmwareUpdatePending, 1) << c.name;
        superviseFirmwareDownload();
        EXPECT_EQ(statuses(), std::vector<std::string>({c.downloaded ? "Downloaded" : "DownloadFailed"})) << c.name;
        EXPECT_EQ(firmwareUpdateSent(), c.downloaded) << c.name;
        if (c.downloaded)
            EXPECT_EQ(readFile(firmwareImagePath()), imageBytes()) << c.name;
        else
            EXPECT_FALSE(fileExists(firmwareImagePath())) << c.name;
        EXPECT_EQ(pending().firmwareUpdatePending, c.downloaded ? 0 : 1) << c.name;
        EXPECT_EQ(pending().firmwareDownloadRunning, 0) << c.name;
        unlink(firmwareImagePath().c_str());
    }
    EXPECT_EQ(server.rangeRequests(), 1) << "only the broken transfer resumes";
    EXPECT_EQ(update("7"), CALL_MALFORMED);
    EXPECT_EQ(dispatchCentralSystemCall("\"UpdateFirmware\"", "UpdateFirmware\",{\"location\":\"http://x/\"}", "req-7"),
              CALL_MALFORMED);
}

TEST_F(FirmwareDownload, RetriesAfterTheIntervalThenGivesUp)
{
    LoopbackFileServer server(imageBytes());
    ASSERT_EQ(update(json(server.url("/missing")).dump(), R"(,"retries":2,"retryInterval":3)"), CALL_HANDLED);
    statuses();
    std::vector<std::string> perStep;
    for (int step = 0; step < 14; step++) {
        superviseFirmwareDownload();
        std::vector<std::string> seen = statuses();
        std::string joined;
        for (const std::string &status : seen)
            joined += (joined.empty() ? "" : "+") + status;
        perStep.push_back(joined);
    }
    EXPECT_EQ(perStep, std::vector<std::string>({"DownloadFailed", "", "", "", "Downloading+DownloadFailed", "", "", "",
                                                 "Downloading+DownloadFailed", "", "", "", "", ""}));
    EXPECT_EQ(pending().firmwareUpdatePending, 0);
    EXPECT_EQ(pending().firmwareAttempts, 0);
}

TEST_F(FirmwareDownload, WaitsForTheRetrieveDate)
{
    LoopbackFileServer server(imageBytes());
    std::string request = R"({"location":)" + json(server.url("/image")).dump() + R"(,"retrieveDate":"2037-12-01T00:00:00Z"})";
    ASSERT_EQ(dispatchCentralSystemCall("\"UpdateFirmware\"", ("UpdateFirmware\"," + request).c_str(), "req-7"),
              CALL_HANDLED);
    statuses();
    for (int step = 0; step < 5; step++)
        superviseFirmwareDownload();
    EXPECT_TRUE(statuses().empty());
    EXPECT_EQ(pending().firmwareAttempts, 0);
}

TEST_F(FirmwareDownload, HttpsTrustsTheStationBundleAlone)
{
    CertificateOptions caOptions;
    caOptions.commonName = "Station CA";
    TestCertificate stationCa = makeCertificate(caOptions);
    caOptions.commonName = "Machine CA";
    TestCertificate machineCa = makeCertificate(caOptions);
    ASSERT_EQ(mkdir(systemPath("certs").c_str(), 0755), 0);
    writeFile(systemPath("certs/ca-bundle.crt"), stationCa.pem);
    MachineWideTrust machineWide(machineCa, root);
    ASSERT_TRUE(machineWide.bound());
    TlsFiles good = writeServerCertificate(root, "good", stationCa, "IP:127.0.0.1", 10);
    TlsFiles stranger = writeServerCertificate(root, "stranger", machineCa, "IP:127.0.0.1", 11);
    LoopbackFileServer trusted(imageBytes(), good.certificate, good.key);
    LoopbackFileServer untrusted(imageBytes(), stranger.certificate, stranger.key);
    for (const LoopbackFileServer *server : {&trusted, &untrusted}) {
        bool downloads = server == &trusted;
        ASSERT_EQ(update(json(server->url("/image")).dump()), CALL_HANDLED);
        statuses();
        superviseFirmwareDownload();
        EXPECT_EQ(statuses(), std::vector<std::string>({downloads ? "Downloaded" : "DownloadFailed"}))
            << server->url("/image");
        EXPECT_EQ(fileExists(firmwareImagePath()), downloads);
        unlink(firmwareImagePath().c_str());
    }
    EXPECT_EQ(untrusted.requests(), 0);
}

TEST_F(FirmwareDownload, LocationsAreLoggedWithoutTheirUserInfo)
{
    EXPECT_EQ(locationForLog("ftp://user:secret@host:21/a@b"), "ftp://***@host:21/a@b");
    EXPECT_EQ(locationForLog("https://host/path?x=y@z"), "https://host/path?x=y@z");
    EXPECT_EQ(locationForLog("no scheme"), "no scheme");
}

std::string signImage(const std::string &keyPem, const std::string &bytes)
{
    BIO *bio = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    size_t length = 0;
    EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key);
    EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    std::vector<unsigned char> signature(length);
    EVP_DigestSign(context, signature.data(), &length, reinterpret_cast<const unsigned char *>(bytes.data()),
                   bytes.size());
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    std::vector<unsigned char> text(4 * ((length + 2) / 3) + 1);
    EVP_EncodeBlock(text.data(), signature.data(), static_cast<int>(length));
    return reinterpret_cast<const char *>(text.data());
}

TEST_F(FirmwareDownload, SignedImageMustVerifyAgainstAManufacturerRoot)
{
    LoopbackFileServer server(imageBytes());
    CertificateOptions rootOptions;
    rootOptions.commonName = "Manufacturer Root";
    TestCertificate root = makeCertificate(rootOptions);
    CertificateOptions signerOptions;
    signerOptions.commonName = "Firmware Signer";
    signerOptions.ca = false;
    signerOptions.issuer = &root;
    TestCertificate signer = makeCertificate(signerOptions);
    CertificateOptions strangerOptions;
    strangerOptions.commonName = "Stranger";
    TestCertificate stranger = makeCertificate(strangerOptions);
    std::string goodSignature = signImage(signer.keyPem, imageBytes());
    auto request = [&](const std::string &certificate, const std::string &signature) {
        json firmware = {{"location", server.url("/image")}, {"retrieveDateTime", "2020-01-01T00:00:00Z"},
                         {"signingCertificate", certificate}, {"signature", signature}};
        std::string text = json({{"requestId", 1}, {"firmware", firmware}}).dump();
        EXPECT_EQ(dispatchCentralSystemCall("\"SignedUpdateFirmware\"", ("SignedUpdateFirmware\"," + text).c_str(),
                                            "req-7"),
                  CALL_HANDLED);
        return statuses();
    };
    EXPECT_EQ(request(signer.pem, goodSignature), std::vector<std::string>({"answer {\"status\":\"InvalidCertificate\"}"}))
        << "no manufacturer root";
    ensureCertificateDirectories();
    writeFile(sslPath("MFrootcert_1.crt"), root.pem);
    scanManufacturerRootCertificates();
    rebuildManufacturerCaBundle();
    EXPECT_EQ(request(stranger.pem, goodSignature), std::vector<std::string>({"answer {\"status\":\"InvalidCertificate\"}"}));
    EXPECT_EQ(request(signer.pem, ""), std::vector<std::string>({"answer {\"status\":\"Rejected\"}"}));

    EXPECT_EQ(request(signer.pem, signImage(stranger.keyPem, imageBytes())),
              std::vector<std::string>({"answer {\"status\":\"Accepted\"}", "Downloading"}));
    superviseFirmwareDownload();
    EXPECT_EQ(statuses(), std::vector<std::string>({"DownloadFailed"})) << "wrong signature";
    EXPECT_FALSE(firmwareUpdateSent());
    EXPECT_FALSE(fileExists(firmwareImagePath()));

    EXPECT_EQ(request(signer.pem, goodSignature),
              std::vector<std::string>({"answer {\"status\":\"Accepted\"}", "Downloading"}));
    superviseFirmwareDownload();
    EXPECT_EQ(statuses(), std::vector<std::string>({"Downloaded"}));
    EXPECT_TRUE(firmwareUpdateSent());
    EXPECT_EQ(readFile(firmwareImagePath()), imageBytes());
}

}  // namespace
