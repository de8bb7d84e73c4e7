/*
 * Makes the certificates a test server presents: one good one and three that are each wrong in one
 * way, so clients can be tested for refusing them. loadOrCreate reads the CA from a folder or
 * makes and stores a new one, then issues fresh server certificates which share one key. shared()
 * does this once per process in a temporary folder that is removed at exit. The set owns the
 * OpenSSL objects and frees them in its destructor, so pointers from certificate() last only as
 * long as the set.
 */
#include "fleet-server/Certificates.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>

namespace fleet {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("certificates: " + what); }

EVP_PKEY* newKey() {
    // P-256 keys are made in a millisecond; RSA keys would slow every test start-up.
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (!key) fail("key generation failed");
    return key;
}

// The context tells OpenSSL where to take derived values from: "hash" uses the subject's public
// key, "keyid" the issuer's key identifier. The certificate must therefore have its key before
// this is called. X509_add_ext stores a copy, so the extension is freed here.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) fail("bad extension " + std::string(value));
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// The validity is in days from now, and negative values lie in the past. The default start of -1
// allows for a client whose clock runs up to a day behind.
struct CertificateRequest {
    std::string commonName;
    const char* subjectAltName = nullptr;  // nullptr for a CA
    long validFromDays = -1;
    long validToDays = 825;
};

// Signs with issuerKey; issuer null means self-signed.
X509* makeCertificate(const CertificateRequest& request, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
    X509* cert = X509_new();
    if (!cert) fail("X509_new failed");
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(cert, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clears the top bit, so 0xFF becomes 0x7F. DER integers are signed, and a set top bit would
    // need an extra leading zero byte.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert), request.validFromDays * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(cert), request.validToDays * 86400L);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Fleet stand-in"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(request.commonName.c_str()), -1, -1, 0);
    // A self-signed certificate names itself as issuer, so its subject must be complete before the
    // issuer name is copied.
    X509* signer = issuer ? issuer : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
    // Copied from the issuer's subject key identifier, which the CA gets from the line above when
    // it is made.
    if (issuer) addExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
    if (request.subjectAltName) {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert, signer, NID_subject_alt_name, request.subjectAltName);
    } else {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Must come last: the signature covers all fields and extensions set before it.
    if (!X509_sign(cert, issuerKey, EVP_sha256())) fail("signing failed");
    return cert;
}

void writeCertificate(const std::filesystem::path& path, X509* cert) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f || !PEM_write_X509(f, cert)) fail("cannot write " + path.string());
    std::fclose(f);
}

void writeKey(const std::filesystem::path& path, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f || !PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr)) fail("cannot write " + path.string());
    std::fclose(f);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Returns null both for a missing file and for one that does not parse, and loadOrCreate answers
// either by making a new CA. The caller owns the result.
X509* readCertificate(const std::filesystem::path& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return nullptr;
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return cert;
}

EVP_PKEY* readKey(const std::filesystem::path& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return nullptr;
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return key;
}

// Covers the ways a client can address the local machine: by name, by IPv4 and by IPv6.
const char* kLoopbackNames = "DNS:localhost,IP:127.0.0.1,IP:::1";

}  // namespace

std::shared_ptr<const CertificateSet> CertificateSet::loadOrCreate(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    std::shared_ptr<CertificateSet> set(new CertificateSet());
    set->dir_ = dir;
    set->caPath_ = dir / "ca.pem";
    set->ca_ = readCertificate(set->caPath_);
    set->caKey_ = readKey(dir / "ca-key.pem");
    // The CA is reused only if both files were read and the key belongs to the certificate.
    // Otherwise both are replaced together, since a new key would not match an old certificate.
    // Freeing a null pointer does nothing, so half a pair is fine here.
    if (!set->ca_ || !set->caKey_ || X509_check_private_key(set->ca_, set->caKey_) != 1) {
        X509_free(set->ca_);
        EVP_PKEY_free(set->caKey_);
        set->caKey_ = newKey();
        set->ca_ = makeCertificate({"Fleet stand-in test CA", nullptr, -1, 3650}, set->caKey_, nullptr, set->caKey_);
        writeKey(dir / "ca-key.pem", set->caKey_);
        writeCertificate(set->caPath_, set->ca_);
    }
    // Made anew on each call, so server.pem and server-key.pem are overwritten. A client that
    // trusts ca.pem still accepts the new certificate as long as the CA was reused.
    set->serverKey_ = newKey();
    set->trusted_ = makeCertificate({"localhost", kLoopbackNames}, set->serverKey_, set->ca_, set->caKey_);
    // Right name and dates, but signed with its own key, so no chain leads to the CA.
    set->untrusted_ = makeCertificate({"localhost", kLoopbackNames}, set->serverKey_, nullptr, set->serverKey_);
    set->wrongHost_ =
        makeCertificate({"wrong-host.invalid", "DNS:wrong-host.invalid"}, set->serverKey_, set->ca_, set->caKey_);
    // Valid from 30 days ago until yesterday; the name and the issuer are right.
    set->expired_ = makeCertificate({"localhost", kLoopbackNames, -30, -1}, set->serverKey_, set->ca_, set->caKey_);
    writeCertificate(dir / "server.pem", set->trusted_);
    writeKey(dir / "server-key.pem", set->serverKey_);
    return set;
}

std::shared_ptr<const CertificateSet> CertificateSet::shared() {
    // Removes the folder at exit even when a server that still holds the set outlives this
    // function's statics (a test fixture kept in a static, say).
    struct TemporaryFolder {
        std::filesystem::path path;
        ~TemporaryFolder() {
            // With an error code remove_all reports failure without throwing, which a destructor
            // must not do.
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static std::mutex mutex;
    // Declared before set, so it is destroyed after it.
    static TemporaryFolder folder;
    static std::shared_ptr<const CertificateSet> set;
    std::lock_guard lock(mutex);
    if (!set) {
        // mkdtemp replaces the six X in place, so it needs a writable string, and pattern then
        // holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "fleet-server-certs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) fail("cannot make a temporary folder");
        folder.path = pattern;
        set = loadOrCreate(pattern);
    }
    return set;
}

CertificateSet::~CertificateSet() {
    X509_free(ca_);
    EVP_PKEY_free(caKey_);
    EVP_PKEY_free(serverKey_);
    X509_free(trusted_);
    X509_free(untrusted_);
    X509_free(wrongHost_);
    X509_free(expired_);
}

// The caller borrows the pointer and must not free it. None, like a value outside the enumeration,
// yields the good certificate.
X509* CertificateSet::certificate(CertificateFault fault) const {
    switch (fault) {
        case CertificateFault::Untrusted: return untrusted_;
        case CertificateFault::WrongHost: return wrongHost_;
        case CertificateFault::Expired: return expired_;
        case CertificateFault::None: break;
    }
    return trusted_;
}

}  // namespace fleet
