#pragma once
#include "fleet-server/FaultScript.h"

#include <filesystem>
#include <memory>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace fleet {

// The certificates the HTTPS server presents, made with OpenSSL at start-up: a test CA that
// clients trust through its PEM file, and server certificates for loopback (localhost,
// 127.0.0.1, ::1). Besides the good one: a self-signed one (untrusted), one for another host
// name and one that has expired, for the TLS refusals the app must treat as network errors.
class CertificateSet {
public:
    // Reuses the CA found in dir (ca.pem, ca-key.pem), otherwise makes one and writes it
    // there; the server certificates are made fresh and written as server.pem.
    static std::shared_ptr<const CertificateSet> loadOrCreate(const std::filesystem::path& dir);
    // One set per process in a temporary folder that is removed at exit; what tests use.
    static std::shared_ptr<const CertificateSet> shared();

    ~CertificateSet();
    CertificateSet(const CertificateSet&) = delete;
    CertificateSet& operator=(const CertificateSet&) = delete;

    const std::filesystem::path& caCertPath() const { return caPath_; }
    const std::filesystem::path& directory() const { return dir_; }
    X509* certificate(CertificateFault fault) const;
    EVP_PKEY* serverKey() const { return serverKey_; }

private:
    CertificateSet() = default;

    std::filesystem::path dir_;
    std::filesystem::path caPath_;
    X509* ca_ = nullptr;
    EVP_PKEY* caKey_ = nullptr;
    EVP_PKEY* serverKey_ = nullptr;
    X509* trusted_ = nullptr;
    X509* untrusted_ = nullptr;
    X509* wrongHost_ = nullptr;
    X509* expired_ = nullptr;
};

}  // namespace fleet
