/*
 * Makes certificates and keys with OpenSSL for the tests and puts them where TLS code looks for
 * them. Certificates pass between the functions as PEM text and are parsed again at each use, so
 * no OpenSSL object outlives a call. A test usually makes a CA first, has server certificates
 * signed by it and written to a folder, and can have the whole machine trust that CA for as long
 * as a MachineWideTrust object lives.
 */
#include "testCertificates.h"

#include <openssl/bn.h>
#include <openssl/ocsp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Takes over the BIO and frees it. The text is copied first, because the data pointer leads into
// the BIO's own buffer.
std::string bioText(BIO *bio)
{
    char *data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(length));
    BIO_free(bio);
    return text;
}

// The caller frees the key. Text that isn't a readable private key gives null.
EVP_PKEY *readKey(const std::string &pem)
{
    BIO *bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return key;
}

X509 *readCertificate(const std::string &pem)
{
    BIO *bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return certificate;
}

std::string hex(const ASN1_STRING *bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < ASN1_STRING_length(bytes); i++) {
        // Two digits per byte with the leading zero kept, so a byte of 10 becomes 0A.
        unsigned char byte = ASN1_STRING_get0_data(bytes)[i];
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

void writeText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

const char machineCaFolder[] = "/etc/ssl/certs";

}  // namespace

TestCertificate makeCertificate(const CertificateOptions &options)
{
    // A given key is used again, which allows a second certificate for the same key; otherwise a
    // new one is generated.
    EVP_PKEY *key = options.keyPem.empty() ? EVP_RSA_gen(2048) : readKey(options.keyPem);
    X509 *certificate = X509_new();
    // Versions count from 0, so 2 means X.509 v3, the version that permits the extensions added
    // below.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), options.serial);
    // Days become seconds relative to now: -1 gives -86400, a start one day ago. An end in the
    // past makes an expired certificate.
    X509_gmtime_adj(X509_getm_notBefore(certificate), options.notBeforeDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate), options.notAfterDays * 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME *name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(options.commonName.c_str()), -1, -1, 0);
    X509 *issuer = options.issuer ? readCertificate(options.issuer->pem) : nullptr;
    // Without an issuer the certificate signs itself, and signer is then the same pointer as key.
    EVP_PKEY *signer = options.issuer ? readKey(options.issuer->keyPem) : key;
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *constraints =
        X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, options.ca ? "critical,CA:TRUE" : "CA:FALSE");
    // The certificate stores its own copy, so the extension is freed right after.
    X509_add_ext(certificate, constraints, -1);
    X509_EXTENSION_free(constraints);
    if (options.ca) {
        X509_EXTENSION *usage = X509V3_EXT_conf_nid(nullptr, &context, NID_key_usage, "critical,keyCertSign,cRLSign");
        X509_add_ext(certificate, usage, -1);
        X509_EXTENSION_free(usage);
    }
    if (!options.subjectAltName.empty()) {
        X509_EXTENSION *names =
            X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, options.subjectAltName.c_str());
        X509_add_ext(certificate, names, -1);
        X509_EXTENSION_free(names);
    }
    // Comes after all fields and extensions are set, since the signature covers them.
    X509_sign(certificate, signer, EVP_sha256());
    TestCertificate made;
    BIO *out = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(out, certificate);
    made.pem = bioText(out);
    out = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    made.keyPem = bioText(out);
    // For a self-signed certificate this would free the key a second time below.
    if (signer != key)
        EVP_PKEY_free(signer);
    X509_free(issuer);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return made;
}

void ocspIds(const std::string &pem, std::string &nameHash, std::string &keyHash, std::string &serial)
{
    X509 *certificate = readCertificate(pem);
    // The certificate is passed as its own issuer, so the hashes describe its own name and key;
    // that fits self-signed certificates.
    OCSP_CERTID *id = OCSP_cert_to_id(EVP_sha256(), certificate, certificate);
    ASN1_OCTET_STRING *name = nullptr;
    ASN1_OCTET_STRING *key = nullptr;
    ASN1_INTEGER *number = nullptr;
    // The pointers belong to id and must be turned into text before it is freed.
    OCSP_id_get0_info(&name, nullptr, &key, &number, id);
    nameHash = hex(name);
    keyHash = hex(key);
    serial = hex(number);
    OCSP_CERTID_free(id);
    X509_free(certificate);
}

TlsFiles writeServerCertificate(const std::string &folder, const std::string &name, const TestCertificate &issuer,
                                const std::string &altName, long serial)
{
    CertificateOptions options;
    options.commonName = name;
    options.ca = false;
    options.issuer = &issuer;
    options.subjectAltName = altName;
    options.serial = serial;
    TestCertificate made = makeCertificate(options);
    TlsFiles files = {folder + "/" + name + ".crt", folder + "/" + name + ".key"};
    writeText(files.certificate, made.pem);
    writeText(files.key, made.keyPem);
    return files;
}

MachineWideTrust::MachineWideTrust(const TestCertificate &ca, const std::string &folder)
{
    if (!std::getenv("STATION_ROOT"))
        return;
    std::string own = folder + "/machine-certs";
    mkdir(own.c_str(), 0755);
    X509 *certificate = readCertificate(ca.pem);
    char hashed[16];
    // OpenSSL looks up a CA in a folder by the hash of its subject name, as eight hex digits
    // followed by .0; ten characters and the terminator fit into 16.
    snprintf(hashed, sizeof hashed, "%08lx.0", X509_subject_name_hash(certificate));
    X509_free(certificate);
    writeText(own + "/" + hashed, ca.pem);
    writeText(own + "/ca-certificates.crt", ca.pem);
    // The bind mount covers the system folder without changing its files. If it fails, bound_ is
    // false and the destructor leaves the folder alone.
    bound_ = mount(own.c_str(), machineCaFolder, nullptr, MS_BIND, nullptr) == 0;
}

MachineWideTrust::~MachineWideTrust()
{
    if (bound_)
        umount(machineCaFolder);
}
