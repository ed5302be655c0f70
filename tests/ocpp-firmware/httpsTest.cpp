// Downloads over https. The station trusts the CA bundle of its system folder
// and nothing else: a CA made in the test signs the good server certificates;
// another CA is trusted only by the machine-wide folder, which the test
// replaces inside the sandbox, so a station that fell back on it would download.
#include "firmwareStation.h"
#include "loopbackFileServer.h"
#include "station_files.h"
#include "testCertificates.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const char caBundle[] = "/usr/lib/holmak/certs/ca-bundle.crt";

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
        std::remove(caBundle);
        std::filesystem::remove_all(folder);
    }
    void trustInTheBundle(const TestCertificate &ca)
    {
        ASSERT_TRUE(mkdir("/usr/lib/holmak/certs", 0755) == 0 || errno == EEXIST);
        std::ofstream(caBundle, std::ios::trunc) << ca.pem;
    }

    std::string folder;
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
    MachineWideTrust machineWide(machineCa, folder);
    ASSERT_TRUE(machineWide.bound()) << "cannot bind over the machine-wide CA folder";

    const std::string bytes = image(300000);
    TlsFiles good = writeServerCertificate(folder, "trusted", stationCa, "IP:127.0.0.1", 10);
    TlsFiles stranger = writeServerCertificate(folder, "stranger", machineCa, "IP:127.0.0.1", 11);
    TlsFiles elsewhere = writeServerCertificate(folder, "elsewhere", stationCa, "DNS:firmware.example.com", 12);
    LoopbackFileServer trusted(bytes, good.certificate, good.key);
    LoopbackFileServer untrusted(bytes, stranger.certificate, stranger.key);
    LoopbackFileServer otherHost(bytes, elsewhere.certificate, elsewhere.key);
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
