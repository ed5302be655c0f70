/*
 * Loads PEM files into owned X509 objects and uses OpenSSL to derive their identifiers and to
 * check dates, chains, private keys and file signatures. The public functions share readFile and
 * readCertificates for input, and the two chain checks meet in verifies. Where a check can return
 * -1, the input could not be read or decoded, while 0 means the check itself failed. Callers
 * therefore have to compare with 1, since -1 also counts as true.
 */
#include "certificates/certificateChecks.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "logging.h"

namespace {

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

// Reads certificates in file order until the text ends or a block cannot be parsed, so a damaged
// certificate also hides those after it. Each result owns its certificate.
std::vector<X509Ptr> readCertificates(const std::string &pem)
{
    std::vector<X509Ptr> certificates;
    // The BIO reads the memory of pem without copying it. The parsed certificates do not depend on
    // it and outlive BIO_free.
    BIO *bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio)
        return certificates;
    while (X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
        certificates.emplace_back(certificate, X509_free);
    BIO_free(bio);
    return certificates;
}

// Only a file that cannot be opened gives false; an empty file gives true and an empty text.
bool readFile(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

// An unreadable file and one without a certificate both give an empty vector, so callers cannot
// tell the two apart.
std::vector<X509Ptr> readCertificateFile(const std::string &path)
{
    std::string text;
    if (!readFile(path, text))
        return {};
    return readCertificates(text);
}

// The high half of each byte comes first and leading zeros stay: the bytes 0A F3 give 0AF3.
std::string upperHex(const unsigned char *bytes, size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < length; i++) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0x0f];
    }
    return hex;
}

bool sha256Hex(const unsigned char *bytes, size_t length, std::string &hex)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(bytes, length, digest, &digestLength, EVP_sha256(), nullptr) != 1)
        return false;
    hex = upperHex(digest, digestLength);
    return true;
}

// A self-signed root has the same name as subject and issuer, so hashing its subject gives the
// issuer name hash. ids may be partly filled when this returns false.
bool idsOf(X509 *certificate, CertificateIds &ids)
{
    unsigned char *name = nullptr;
    // Because name starts as null, OpenSSL allocates the buffer for the encoded name. The hash
    // result is kept in named so that the buffer is freed before any return.
    int nameLength = i2d_X509_NAME(X509_get_subject_name(certificate), &name);
    if (nameLength <= 0)
        return false;
    bool named = sha256Hex(name, static_cast<size_t>(nameLength), ids.issuerNameHash);
    OPENSSL_free(name);
    const ASN1_BIT_STRING *key = X509_get0_pubkey_bitstr(certificate);
    // key->data holds the bare key bits, without the ASN.1 tag and length or the algorithm
    // identifier around them.
    if (!named || !key || !sha256Hex(key->data, static_cast<size_t>(key->length), ids.issuerKeyHash))
        return false;
    const ASN1_INTEGER *serial = X509_get0_serialNumber(certificate);
    std::string hex = upperHex(serial->data, static_cast<size_t>(serial->length));
    // OpenSSL keeps the sign in the type and the magnitude in the data: the bytes 01 A2 give 01A2,
    // or -01A2 when negative. Empty data is written as 00.
    ids.serialNumber = (serial->type == V_ASN1_NEG_INTEGER ? "-" : "") + (hex.empty() ? std::string("00") : hex);
    return true;
}

// Verifies leaf against the trusted certificates; time is checked on its own.
bool verifies(X509 *leaf, const std::vector<X509Ptr> &trusted, const std::vector<X509 *> &intermediates,
              bool checkTime)
{
    // A failed step turns ok false and the later ones are skipped, yet the code always reaches the
    // three free calls at the end, which accept null.
    X509_STORE *store = X509_STORE_new();
    X509_STORE_CTX *context = X509_STORE_CTX_new();
    STACK_OF(X509) *chain = sk_X509_new_null();
    bool ok = store && context && chain;
    for (const X509Ptr &root : trusted)
        ok = ok && X509_STORE_add_cert(store, root.get()) == 1;
    for (X509 *certificate : intermediates)
        ok = ok && sk_X509_push(chain, certificate) > 0;
    if (ok && X509_STORE_CTX_init(context, store, leaf, chain) == 1) {
        // The flag has to be set after the init and before the verification; without it a
        // certificate outside its dates would fail here.
        if (!checkTime)
            X509_STORE_CTX_set_flags(context, X509_V_FLAG_NO_CHECK_TIME);
        ok = X509_verify_cert(context) == 1;
        if (!ok)
            logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "SEC: verify failed: %s\n",
                        X509_verify_cert_error_string(X509_STORE_CTX_get_error(context)));
    } else {
        ok = false;
    }
    // This frees the stack but not the certificates in it, which still belong to the caller. The
    // context goes before the store it refers to.
    sk_X509_free(chain);
    X509_STORE_CTX_free(context);
    X509_STORE_free(store);
    return ok;
}

}  // namespace

bool certificateIdsOfText(const std::string &pem, CertificateIds &ids)
{
    std::vector<X509Ptr> certificates = readCertificates(pem);
    return !certificates.empty() && idsOf(certificates[0].get(), ids);
}

bool certificateIdsOfFile(const std::string &path, CertificateIds &ids)
{
    std::string text;
    return readFile(path, text) && certificateIdsOfText(text, ids);
}

int checkValiditySingleCertificate(const std::string &path)
{
    std::vector<X509Ptr> certificates = readCertificateFile(path);
    if (certificates.empty()) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "OPENSSL command : Fail\n");
        return -1;
    }
    X509 *root = certificates[0].get();
    // X509_check_ca also returns other non-zero values, for example for an old version 1
    // self-signed certificate, so only 1 is accepted as CA:TRUE.
    if (X509_check_ca(root) != 1 || !(X509_get_extension_flags(root) & EXFLAG_CA)) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "NULL \n \n");
        return 0;
    }
    // The move leaves certificates[0] null, but root still points at the same object, now owned by
    // self. It serves as both the certificate under test and the only trusted one. Dates are left
    // out here; checkCertificateValidityPeriod looks at them.
    std::vector<X509Ptr> self;
    self.push_back(std::move(certificates[0]));
    if (!verifies(root, self, {}, false)) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "NULL \n \n");
        return 0;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "VERIFIED\n\n\n");
    return 1;
}

int checkCertificateValidityPeriod(const std::string &path)
{
    std::string text;
    if (!readFile(path, text)) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "unable to open: %s\n", path.c_str());
        return 0;
    }
    std::vector<X509Ptr> certificates = readCertificates(text);
    if (certificates.empty()) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "unable to open certificate in: %s\n", path.c_str());
        return 0;
    }
    X509 *certificate = certificates[0].get();
    // X509_cmp_current_time is negative for a past time, positive for a future one and 0 on an
    // error. Both date tests include 0, so a date that cannot be read fails too.
    if (X509_cmp_current_time(X509_get0_notBefore(certificate)) >= 0) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "\nSEC: Certificate not valid yet ");
        return 0;
    }
    if (X509_cmp_current_time(X509_get0_notAfter(certificate)) <= 0) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "\nSEC: Certificate expired ");
        return 0;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "\nSEC: Certificate verified ");
    return 1;
}

int verifyCertificateWithCa(const std::string &caFile, const std::string &certFile)
{
    std::vector<X509Ptr> roots = readCertificateFile(caFile);
    std::vector<X509Ptr> chain = readCertificateFile(certFile);
    if (roots.empty() || chain.empty()) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "OPENSSL command : Fail\n");
        return -1;
    }
    std::vector<X509 *> intermediates;
    // The certificates after the first only help to build the path. They are not trusted
    // themselves, so the path still has to lead to a certificate of caFile.
    for (size_t i = 1; i < chain.size(); i++)
        intermediates.push_back(chain[i].get());
    return verifies(chain[0].get(), roots, intermediates, true) ? 1 : 0;
}

int certificateMatchesKey(const std::string &certFile, const std::string &keyFile, const std::string &passwordFile)
{
    std::vector<X509Ptr> chain = readCertificateFile(certFile);
    std::string keyText;
    std::string password;
    // An empty passwordFile means no pass phrase is read, while a named file that cannot be opened
    // is an error.
    if (chain.empty() || !readFile(keyFile, keyText) || (!passwordFile.empty() && !readFile(passwordFile, password)))
        return -1;
    // A line break at the end of the file is not part of the pass phrase.
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
        password.pop_back();
    BIO *bio = BIO_new_mem_buf(keyText.data(), static_cast<int>(keyText.size()));
    // With a null callback OpenSSL takes the last argument as the pass phrase. As it is never null
    // here, OpenSSL does not prompt for one on the terminal.
    EVP_PKEY *key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, const_cast<char *>(password.c_str()))
                        : nullptr;
    BIO_free(bio);
    if (!key)
        return -1;
    int matches = X509_check_private_key(chain[0].get(), key) == 1 ? 1 : 0;
    EVP_PKEY_free(key);
    return matches;
}

int verifyFileSignature(const std::string &file, const std::string &certFile, const std::string &signatureBase64)
{
    std::vector<X509Ptr> chain = readCertificateFile(certFile);
    std::string bytes;
    if (chain.empty() || !readFile(file, bytes) || signatureBase64.empty())
        return -1;
    // Four Base64 characters decode to three bytes, so a buffer as long as the text has room for
    // the result.
    std::vector<unsigned char> signature(signatureBase64.size());
    // For a 256-byte signature the text has 344 characters, which count as 258 bytes here; the two
    // padding signs then bring length down to 256.
    int length = EVP_DecodeBlock(signature.data(), reinterpret_cast<const unsigned char *>(signatureBase64.data()),
                                 static_cast<int>(signatureBase64.size()));
    if (length < 0)
        return -1;
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (size_t i = signatureBase64.size(); i > 0 && signatureBase64[i - 1] == '='; i--)
        length--;
    // The key is only lent by the certificate and must not be freed; the context is owned here and
    // is.
    EVP_PKEY *key = X509_get0_pubkey(chain[0].get());
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    // OpenSSL can report a mismatch and an internal error with different values; both become 0.
    int verified = context && key && EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                           EVP_DigestVerify(context, signature.data(), static_cast<size_t>(length),
                                            reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()) == 1
                       ? 1
                       : 0;
    EVP_MD_CTX_free(context);
    return verified;
}
