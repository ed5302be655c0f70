// Downloads over https. The station trusts the CA bundle of its system folder
// and nothing else: a CA made in the test signs the good server certificates;
// another CA is trusted only by the machine-wide folder, which the test
// replaces inside the sandbox, so a station that fell back on it would download.
#include "firmwareStation.h"
#include "loopbackFileServer.h"
#include "station_files.h"
#include "testCertificates.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const char caBundle[] = "/usr/lib/holmak/certs/ca-bundle.crt";
const char machineCaFolder[] = "/etc/ssl/certs";

void writeText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The name under which OpenSSL looks a CA up in a folder of hashed links.
std::string hashedName(const std::string &pem)
{
    BIO *bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    char name[16];
    snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(certificate));
    X509_free(certificate);
    return name;
}

class FirmwareHttps : public FirmwareStation {
protected:
    void SetUp() override
    {
        harness::stationRoot();  // throws outside the sandbox: the files below are the station's
        char pattern[] = "/tmp/firmware-tls.XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override
    {
        FirmwareStation::TearDown();
        if (machineFolderReplaced)
            umount(machineCaFolder);
        std::remove(caBundle);
    }
    // A server certificate and key for the subject alternative name, signed by issuer, as files.
    std::pair<std::string, std::string> serverFiles(const std::string &name, const TestCertificate &issuer,
                                                    const std::string &altName, long serial)
    {
        CertificateOptions options;
        options.commonName = name;
        options.ca = false;
        options.issuer = &issuer;
        options.subjectAltName = altName;
        options.serial = serial;
        TestCertificate made = makeCertificate(options);
        std::string certificate = folder + "/" + name + ".crt", key = folder + "/" + name + ".key";
        writeText(certificate, made.pem);
        writeText(key, made.keyPem);
        return {certificate, key};
    }
    void trustOnlyMachineWide(const TestCertificate &ca)
    {
        std::string machine = folder + "/machine-certs";
        ASSERT_EQ(mkdir(machine.c_str(), 0755), 0);
        writeText(machine + "/" + hashedName(ca.pem), ca.pem);
        writeText(machine + "/ca-certificates.crt", ca.pem);
        ASSERT_EQ(mount(machine.c_str(), machineCaFolder, nullptr, MS_BIND, nullptr), 0) << "cannot bind "
                                                                                           << machineCaFolder;
        machineFolderReplaced = true;
    }
    void trustInTheBundle(const TestCertificate &ca)
    {
        ASSERT_EQ(system("mkdir -p /usr/lib/holmak/certs"), 0);
        writeText(caBundle, ca.pem);
    }

    std::string folder;
    bool machineFolderReplaced = false;
};

}  // namespace

TEST_F(FirmwareHttps, OnlyTheStationBundleAndTheRightHostAreTrusted)
{
    CertificateOptions caOptions;
    caOptions.commonName = "Station Firmware Test CA";
    caOptions.serial = 1;
    TestCertificate stationCa = makeCertificate(caOptions);
    caOptions.commonName = "Machine-wide Test CA";
    caOptions.serial = 2;
    TestCertificate machineCa = makeCertificate(caOptions);
    trustInTheBundle(stationCa);
    trustOnlyMachineWide(machineCa);

    const std::string bytes = image(300000);
    auto good = serverFiles("trusted", stationCa, "IP:127.0.0.1", 10);
    auto stranger = serverFiles("stranger", machineCa, "IP:127.0.0.1", 11);
    auto elsewhere = serverFiles("elsewhere", stationCa, "DNS:firmware.example.com", 12);
    LoopbackFileServer trusted(bytes, good.first, good.second);
    LoopbackFileServer untrusted(bytes, stranger.first, stranger.second);
    LoopbackFileServer otherHost(bytes, elsewhere.first, elsewhere.second);
    LoopbackFileServer plain(bytes);
    plain.redirect("/toHttps", trusted.url("/image"));
    startOnline();

    struct Case {
        const char *name;
        std::string location;
        bool downloaded;
        const LoopbackFileServer *heardOf;  // a server that must see no request, or none
    } cases[] = {
        {"signed by the bundle's CA", trusted.url("/image"), true, nullptr},
        {"another CA, trusted machine-wide only", untrusted.url("/image"), false, &untrusted},
        {"the bundle's CA, another host name", otherHost.url("/image"), false, &otherHost},
        {"https redirected to file://", trusted.url("/toFile"), false, nullptr},
        {"broken after 1000 bytes, resumed over https", trusted.url("/break"), true, nullptr},
        {"http redirected to https", plain.url("/toHttps"), true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectOutcome(updateFirmware(json(c.location).dump()), c.downloaded, bytes);
        if (c.heardOf)
            EXPECT_EQ(c.heardOf->requests(), 0) << "the image was asked for over an untrusted session";
    }
    EXPECT_EQ(trusted.lastTarget(), "/image") << "the redirect did not lead to the https server";
    expectFirmwareUpdatesOnlyForDownloads();
    expectNoValidationFailures();
}
