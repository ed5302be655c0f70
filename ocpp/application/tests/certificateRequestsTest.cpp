/*
 * Sends certificate requests through the central system dispatcher and checks both the answer and
 * what happened in the certificate store on disk. Each test builds a request, dispatches it under
 * one fixed message id, then drains the queued frames to separate the answer from other messages
 * such as security events. The store holds numbered root files per kind, a text list with their
 * hashes, and a bundle with links, and these have to stay in step after each install or delete.
 * Certificates are generated on the spot, so expiry, issuer and key can be varied one at a time.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "centralSystemDispatcher.h"
#include "certificates/caBundle.h"
#include "certificates/certificateStore.h"
#include "dispatchStation.h"
#include "ocppJFrameParser.h"
#include "station/stationPaths.h"
#include "testCertificates.h"

namespace {

using nlohmann::json;

CertificateOptions named(const char *commonName, bool ca = true)
{
    CertificateOptions options;
    options.commonName = commonName;
    options.ca = ca;
    return options;
}

// One root for the whole suite: RSA keys take a while to make.
const TestCertificate &validRoot()
{
    // Being static, it outlives the tests, so its address can be used as the issuer of other
    // certificates.
    static TestCertificate root = makeCertificate(CertificateOptions());
    return root;
}

class CertificateRequests : public DispatchStation {
protected:
    // The dispatcher gets the action in quotes, but the payload starts just behind the action's
    // opening quote, for example DeleteCertificate",{...}. The fixed id req-7 is what status()
    // looks for.
    int dispatch(const std::string &action, const std::string &request)
    {
        std::string payload = action + "\"," + request;
        return dispatchCentralSystemCall(("\"" + action + "\"").c_str(), payload.c_str(), "req-7");
    }
    // The status answered to req-7 and the actions of the other frames queued.
    std::string status(std::vector<std::string> *others = nullptr)
    {
        // The markers in angle brackets cannot be mistaken for a real status: one means no answer
        // was queued, the other an answer without a status. Index 2 holds the payload in a result
        // frame but the action name in a call frame. Taking the frames empties the queue, so this
        // can be asked once per request.
        std::string answered = "<none>";
        for (const std::string &frame : takeQueuedFrames()) {
            json message = json::parse(frame);
            if (message[0] == 3 && message[1] == "req-7")
                answered = message[2].value("status", "<no status>");
            else if (others)
                others->push_back(message[2].get<std::string>());
        }
        return answered;
    }
    std::string install(const std::string &pem, const char *type = "CentralSystemRootCertificate",
                        std::vector<std::string> *others = nullptr)
    {
        // Dumping through the JSON library escapes the line breaks of the PEM text, which may not
        // stand raw inside a JSON string. Names of other frames are appended to the caller's list,
        // which is not cleared.
        EXPECT_EQ(dispatch("InstallCertificate", json({{"certificateType", type}, {"certificate", pem}}).dump()),
                  CALL_HANDLED);
        return status(others);
    }
    std::string store(const std::string &name) { return sslPath(name); }
};

TEST_F(CertificateRequests, InstallKeepsOnlyAValidSelfSignedRoot)
{
    TestCertificate otherCa = makeCertificate(named("Other CA"));
    CertificateOptions expired;
    expired.notBeforeDays = -20;
    expired.notAfterDays = -10;
    CertificateOptions notYetValid;
    notYetValid.notBeforeDays = 1;
    CertificateOptions notCa;
    notCa.ca = false;
    // The key is borrowed, but the certificate is still self-signed, so the CA flag is what must
    // get it refused.
    notCa.keyPem = otherCa.keyPem;
    CertificateOptions signedByOther;
    signedByOther.commonName = "Child";
    // Only a pointer is kept, so the issuing certificate has to live until makeCertificate has
    // run.
    signedByOther.issuer = &otherCa;
    struct Case {
        const char *name;
        std::string pem;
    } cases[] = {
        {"expired", makeCertificate(expired).pem},
        {"not yet valid", makeCertificate(notYetValid).pem},
        {"not a CA", makeCertificate(notCa).pem},
        {"issued by another CA", makeCertificate(signedByOther).pem},
        {"not PEM", "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n"},
        {"oversized", std::string(5500, 'A')},
    };
    // Each refusal must raise exactly one security event and write nothing, so slot 1 is still
    // free for the valid root that follows.
    for (const Case &c : cases) {
        std::vector<std::string> others;
        EXPECT_EQ(install(c.pem, "CentralSystemRootCertificate", &others), "Rejected") << c.name;
        EXPECT_EQ(others, std::vector<std::string>({"SecurityEventNotification"})) << c.name;
        EXPECT_FALSE(fileExists(store("rootcert_1.crt"))) << c.name;
    }
    EXPECT_EQ(install(validRoot().pem), "Accepted");
    EXPECT_EQ(readFile(store("rootcert_1.crt")), validRoot().pem);
    std::vector<std::string> others;
    // Slot 2 is free, so it is the repeated content that gets this refused, with a security event
    // like the invalid ones.
    EXPECT_EQ(install(validRoot().pem, "CentralSystemRootCertificate", &others), "Rejected") << "duplicate";
    EXPECT_EQ(others, std::vector<std::string>({"SecurityEventNotification"}));
    EXPECT_FALSE(fileExists(store("rootcert_2.crt")));
    EXPECT_EQ(install(validRoot().pem, "SomeOtherCertificate"), "Rejected");
    // The bracket in front of the count stops a larger number ending in 1, such as 11, from
    // matching.
    EXPECT_TRUE(readFile(holmakPath("security.log")).find("] 1 Root Certificate Found") != std::string::npos);
}

TEST_F(CertificateRequests, InstalledRootIsListedWithItsOcspIdsAndBundled)
{
    ASSERT_EQ(install(validRoot().pem), "Accepted");
    std::string nameHash, keyHash, serial;
    ocspIds(validRoot().pem, nameHash, keyHash, serial);
    std::string list = readFile(store("certificates.txt"));
    // The first line of the list is a header and is skipped. Each entry then holds name hash, key
    // hash, file path and serial number, separated by single spaces.
    EXPECT_EQ(list.substr(list.find('\n') + 1),
              nameHash + " " + keyHash + " " + store("rootcert_1.crt") + " " + serial + "\n");
    EXPECT_EQ(readFile(store("etcsslcerts/ca-certificates.crt")), validRoot().pem + "\n");
    // readlink adds no terminator; the zeroed buffer and the size reduced by one guarantee that
    // the text ends.
    char target[512] = {};
    ASSERT_GT(readlink(store("etcsslcerts/rootcert_1.pem").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), store("rootcert_1.crt"));
    struct stat info;
    ASSERT_EQ(stat(store("etcsslcerts/ca-certificates.crt").c_str(), &info), 0);
    // The mask removes the file type bits. The bundle is readable for everyone, while the store
    // directory itself admits only its owner.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_EQ(stat(store("").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ASSERT_EQ(dispatch("GetInstalledCertificateIds", R"({"certificateType":"CentralSystemRootCertificate"})"),
              CALL_HANDLED);
    std::vector<std::string> frames = takeQueuedFrames();
    ASSERT_EQ(frames.size(), 1u);
    // Comparing parsed values makes member order and spacing irrelevant.
    EXPECT_EQ(json::parse(frames[0])[2],
              json::parse(R"({"status":"Accepted","certificateHashData":[{"hashAlgorithm":"SHA256",)"
                          R"("issuerNameHash":")" + nameHash + R"(","issuerKeyHash":")" + keyHash +
                          R"(","serialNumber":")" + serial + R"("}]})"));
    // The two kinds are looked up separately: the installed central system root must not turn up
    // as a manufacturer root.
    ASSERT_EQ(dispatch("GetInstalledCertificateIds", R"({"certificateType":"ManufacturerRootCertificate"})"),
              CALL_HANDLED);
    EXPECT_EQ(status(), "NotFound");
}

TEST_F(CertificateRequests, EscapedCertificateFormsAreDecoded)
{
    std::string escaped = json(validRoot().pem).dump();  // "\n" escapes
    // The search resumes behind the inserted text. Each replacement for "/" contains "/" again, so
    // starting over at the same place would never end.
    auto replaceAll = [](std::string text, const std::string &from, const std::string &to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        const char *name;
        std::string value;
    } cases[] = {
        {"array", "[" + escaped + "]"},
        {"escaped slash", replaceAll(escaped, "/", "\\/")},
        {"CR LF", replaceAll(escaped, "\\n", "\\r\\n")},
        {"unicode plus", replaceAll(escaped, "+", "\\u002B")},
    };
    for (const Case &c : cases) {
        std::string request = R"({"certificateType":"CentralSystemRootCertificate","certificate":)" + c.value + "}";
        ASSERT_EQ(dispatch("InstallCertificate", request), CALL_HANDLED) << c.name;
        EXPECT_EQ(status(), "Accepted") << c.name;
        // Each row carries the same certificate, so the stored file has to go and the store has to
        // be scanned again, or the next row would be refused as a duplicate.
        unlink(store("rootcert_1.crt").c_str());
        scanRootCertificates();
    }
    // A certificate that is no string, or a string with an escape JSON does not know, counts as a
    // malformed call and not as a rejected certificate.
    EXPECT_EQ(dispatch("InstallCertificate", R"({"certificateType":"CentralSystemRootCertificate","certificate":7})"),
              CALL_MALFORMED);
    EXPECT_EQ(dispatch("InstallCertificate", R"({"certificateType":"CentralSystemRootCertificate","certificate":"\q"})"),
              CALL_MALFORMED);
}

TEST_F(CertificateRequests, StoreTakesNineRootsOfEachKind)
{
    ensureCertificateDirectories();
    // The files are written directly, because installing the same root nine times would fail as a
    // duplicate from the second one on.
    for (int slot = 1; slot <= 9; slot++)
        writeFile(store("rootcert_" + std::to_string(slot) + ".crt"), validRoot().pem);
    // Zero means full, as slots count from 1. Once file 3 is gone the gap is reused, so the lowest
    // free number is given out and not the one after the last.
    EXPECT_EQ(nextFreeRootCertificateSlot(), 0);
    unlink(store("rootcert_3.crt").c_str());
    EXPECT_EQ(nextFreeRootCertificateSlot(), 3);
    writeFile(store("rootcert_3.crt"), validRoot().pem);
    std::vector<std::string> others;
    // A new certificate, so it can only fail for lack of space. Unlike an invalid root, a full
    // store raises no security event.
    TestCertificate tenth = makeCertificate(named("Tenth"));
    EXPECT_EQ(install(tenth.pem, "CentralSystemRootCertificate", &others), "Rejected");
    EXPECT_TRUE(others.empty());

    std::vector<std::string> manufacturerOthers;
    // The manufacturer kind has its own slots, its own duplicate check and its own bundle: the
    // store is full of this very root for the other kind, yet it is accepted here.
    EXPECT_EQ(install(validRoot().pem, "ManufacturerRootCertificate", &manufacturerOthers), "Accepted");
    EXPECT_TRUE(fileExists(store("MFrootcert_1.crt")));
    EXPECT_EQ(readFile(store("etcsslcerts/mf-ca-certificates.crt")), validRoot().pem + "\n");
    CertificateOptions expired;
    expired.notAfterDays = -1;
    expired.notBeforeDays = -5;
    EXPECT_EQ(install(makeCertificate(expired).pem, "ManufacturerRootCertificate", &manufacturerOthers), "Rejected");
    EXPECT_TRUE(manufacturerOthers.empty()) << "only central-system roots raise a security event";
}

TEST_F(CertificateRequests, DeleteMatchesAllThreeIdsExactly)
{
    ASSERT_EQ(install(validRoot().pem), "Accepted");
    // A second root is present throughout, so a delete that matches too widely would show up as
    // its loss.
    TestCertificate second = makeCertificate(named("Second Root"));
    ASSERT_EQ(install(second.pem), "Accepted");
    std::string nameHash, keyHash, serial;
    ocspIds(validRoot().pem, nameHash, keyHash, serial);
    auto request = [](const std::string &algorithm, const std::string &name, const std::string &key,
                      const std::string &number) {
        return json({{"certificateHashData",
                      {{"hashAlgorithm", algorithm}, {"issuerNameHash", name}, {"issuerKeyHash", key},
                       {"serialNumber", number}}}})
            .dump();
    };
    struct Case {
        const char *name;
        // Most rows spoil one part of an otherwise right request. The short hashes are true
        // prefixes and must not match, which rules out comparing by the length given. The last row
        // repeats the words of the list's header line, which must not be taken for an entry.
        std::string request;
    } misses[] = {
        {"wrong serial", request("SHA256", nameHash, keyHash, "1002")},
        {"empty hashes", request("SHA256", "", "", "")},
        {"short hashes", request("SHA256", nameHash.substr(0, 8), keyHash.substr(0, 8), serial)},
        {"non-hex", request("SHA256", std::string(64, 'Z'), keyHash, serial)},
        {"other algorithm", request("SHA384", nameHash, keyHash, serial)},
        {"header words", request("SHA256", "___________________ISSUER_NAME_HASH_____________________________",
                                 "____________________ISSUER_KEY_HASH_____________________________", "SERIALNO")},
    };
    for (const Case &c : misses) {
        ASSERT_EQ(dispatch("DeleteCertificate", c.request), CALL_HANDLED) << c.name;
        EXPECT_EQ(status(), "NotFound") << c.name;
        EXPECT_TRUE(fileExists(store("rootcert_1.crt"))) << c.name;
        EXPECT_TRUE(fileExists(store("rootcert_2.crt"))) << c.name;
    }
    EXPECT_EQ(dispatch("DeleteCertificate", R"({"certificateHashData":{"hashAlgorithm":"SHA256"}})"), CALL_MALFORMED);

    // Hex digits are compared without regard to case, so the lower-case form has to find the same
    // root.
    std::string lower = nameHash;
    for (char &ch : lower)
        ch = static_cast<char>(tolower(ch));
    ASSERT_EQ(dispatch("DeleteCertificate", request("SHA256", lower, keyHash, serial)), CALL_HANDLED);
    EXPECT_EQ(status(), "Accepted");
    EXPECT_FALSE(fileExists(store("rootcert_1.crt")));
    EXPECT_TRUE(fileExists(store("rootcert_2.crt")));
    EXPECT_EQ(readFile(store("etcsslcerts/ca-certificates.crt")), second.pem + "\n") << "the deleted root left the bundle";
    EXPECT_FALSE(fileExists(store("etcsslcerts/rootcert_1.pem")));
    std::string list = readFile(store("certificates.txt"));
    EXPECT_EQ(list.find(keyHash), std::string::npos);
    // The search may only start at position 0, so this asks whether the list begins with its
    // header. Rewriting it after a delete must keep that line.
    EXPECT_EQ(list.rfind("___________________ISSUER_NAME_HASH", 0), 0u);
}

TEST_F(CertificateRequests, BundleLinksAndInputs)
{
    // The directory and a final .crt are dropped and .pem is added. Spaces and commas become
    // underscores and brackets become equals signs, so the comma and space after Root give two
    // underscores. Another extension is kept, hence plain.pem.pem.
    EXPECT_EQ(bundleLinkName("/x/My Root, v2 (old).crt"), "My_Root__v2_=old=.pem");
    EXPECT_EQ(bundleLinkName("plain.pem"), "plain.pem.pem");
    ensureCertificateDirectories();
    writeFile(store("a.crt"), "A");
    writeFile(store("b.crt"), "B");
    writeFile(store("localcerts/c.crt"), "C");
    // Only a plain line selects a file; the lines starting with # and ! both leave b.crt out.
    // c.crt is not listed at all and still gets in, because it lies in localcerts.
    writeFile(store("ca-certificates.conf"), store("a.crt") + "\n#" + store("b.crt") + "\n!" + store("b.crt") + "\n");
    // Two stale links are planted: one leads nowhere and must be removed, the other has the right
    // name but the wrong target and must be pointed at a.crt.
    ASSERT_EQ(symlink("/nowhere", store("etcsslcerts/gone.pem").c_str()), 0);
    ASSERT_EQ(symlink(store("b.crt").c_str(), store("etcsslcerts/a.pem").c_str()), 0);
    rebuildCaBundle();
    EXPECT_EQ(readFile(store("etcsslcerts/ca-certificates.crt")), "A\nC\n");
    char target[512] = {};
    ASSERT_GT(readlink(store("etcsslcerts/a.pem").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), store("a.crt"));
    EXPECT_TRUE(fileExists(store("etcsslcerts/c.pem")));
    struct stat info;
    // lstat looks at the link itself. A check that follows links would report a dangling one as
    // absent even if it were still there.
    EXPECT_NE(lstat(store("etcsslcerts/gone.pem").c_str(), &info), 0);
}

TEST_F(CertificateRequests, SignedCertificateMustChainToOurCaAndCarryOurKey)
{
    ensureCertificateDirectories();
    writeFile(store("RootCA_RSA.pem"), validRoot().pem);
    TestCertificate own = makeCertificate(named("Own Key", false));
    // The station's private key; a signed certificate has to match it as well as lead back to the
    // root written above.
    writeFile(store("cpcertpriv.key"), own.keyPem);
    writeFile(store("password.txt"), "");
    CertificateOptions signedOwn;
    signedOwn.commonName = "CP1";
    signedOwn.ca = false;
    signedOwn.issuer = &validRoot();
    signedOwn.keyPem = own.keyPem;
    CertificateOptions otherKey = signedOwn;
    // The copy would otherwise keep the station's key; with it cleared the certificate is made
    // with a different one, while the issuer stays right.
    otherKey.keyPem.clear();
    CertificateOptions otherIssuer = signedOwn;
    TestCertificate stranger = makeCertificate(named("Stranger CA"));
    otherIssuer.issuer = &stranger;
    struct Case {
        const char *name;
        std::string chain;
        const char *status;
    } cases[] = {
        {"ours", makeCertificate(signedOwn).pem, "Accepted"},
        {"another key", makeCertificate(otherKey).pem, "Rejected"},
        {"another CA", makeCertificate(otherIssuer).pem, "Rejected"},
        {"empty", "", "Rejected"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(dispatch("CertificateSigned", json({{"certificateChain", c.chain}}).dump()), CALL_HANDLED) << c.name;
        EXPECT_EQ(status(), c.status) << c.name;
        // The order of the rows matters: the first is accepted and leaves the new certificate
        // file, so the rejected rows also show that no such file remains after a refusal.
        EXPECT_EQ(fileExists(store("CP_RSA_new.pem")), std::string(c.status) == "Accepted") << c.name;
    }
    // A missing certificateChain member makes the call malformed, whereas an empty chain is a
    // proper request and is answered with Rejected.
    EXPECT_EQ(dispatch("CertificateSigned", R"({"certificate":"x"})"), CALL_MALFORMED);
}

}  // namespace
