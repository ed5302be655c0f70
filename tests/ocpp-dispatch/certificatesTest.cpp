// The central system installs, lists and deletes root certificates: every
// answer must pass the strict schema, and a rejected root is reported as a
// security event.
#include "requestStation.h"
#include "testCertificates.h"

using namespace std::chrono_literals;

namespace {

class Certificates : public RequestStation {};

}  // namespace

// The steps build on each other: the store is empty, takes one root, refuses a second, lists the
// first, and is empty again after the deletion.
TEST_F(Certificates, CentralSystemInstallsListsAndDeletesRoots)
{
    startAndBoot();

    const nlohmann::json central_roots = {{"certificateType", "CentralSystemRootCertificate"}};
    EXPECT_EQ(result("GetInstalledCertificateIds", central_roots, "empty"), nlohmann::json({{"status", "NotFound"}}));

    TestCertificate root = makeCertificate(CertificateOptions());
    EXPECT_EQ(result("InstallCertificate", {{"certificateType", "CentralSystemRootCertificate"}, {"certificate", root.pem}},
                     "install"),
              nlohmann::json({{"status", "Accepted"}}));
    // Both ends of the validity lie in the past, from ten days ago to yesterday, so the
    // certificate is well formed but no longer valid.
    CertificateOptions expired;
    expired.notBeforeDays = -10;
    expired.notAfterDays = -1;
    // Marked before the request, since the security event may reach the central system before or
    // after the answer.
    size_t before = central.records().size();
    EXPECT_EQ(result("InstallCertificate",
                     {{"certificateType", "CentralSystemRootCertificate"}, {"certificate", makeCertificate(expired).pem}},
                     "expired"),
              nlohmann::json({{"status", "Rejected"}}));
    auto event = central.waitForCall("SecurityEventNotification", 10s, before);
    ASSERT_TRUE(event) << logText();
    EXPECT_EQ((*event)["params"]["type"], "InvalidCentralSystemCertificate") << event->dump();
    EXPECT_EQ((*event)["params"]["techInfo"], "NoInfo");

    std::string nameHash, keyHash, serial;
    // The expected ids are worked out here from the PEM and not copied from the station's listing,
    // so listing and deletion are both checked against a separate calculation.
    ocspIds(root.pem, nameHash, keyHash, serial);
    nlohmann::json hashData = {{"hashAlgorithm", "SHA256"}, {"issuerNameHash", nameHash}, {"issuerKeyHash", keyHash},
                               {"serialNumber", serial}};
    // Exactly one entry is expected, which also shows that the expired root was not stored.
    EXPECT_EQ(result("GetInstalledCertificateIds", central_roots, "listed"),
              nlohmann::json({{"status", "Accepted"}, {"certificateHashData", {hashData}}}));
    // Both hashes still match here and only the serial number differs, so the deletion must
    // compare the serial too. The next request, with the true serial, shows that the miss left the
    // root in place.
    nlohmann::json wrongSerial = hashData;
    wrongSerial["serialNumber"] = "01";
    EXPECT_EQ(result("DeleteCertificate", {{"certificateHashData", wrongSerial}}, "miss"),
              nlohmann::json({{"status", "NotFound"}}));
    EXPECT_EQ(result("DeleteCertificate", {{"certificateHashData", hashData}}, "delete"),
              nlohmann::json({{"status", "Accepted"}}));
    EXPECT_EQ(result("GetInstalledCertificateIds", central_roots, "gone"), nlohmann::json({{"status", "NotFound"}}));
    EXPECT_EQ(result("CertificateSigned", {{"certificateChain", root.pem}}, "signed"),
              nlohmann::json({{"status", "Rejected"}}));
    expectNoValidationFailures();
}
