#pragma once
#include <string>

#include "net/AcceptAllCertificatesSignedWithASpecificKeyPublicKey.h"

// A certificate check for one server host: the standard validation of a server certificate
// against the authorities the transport trusts (AppConfig::serverCaFile(), else the system's
// store). No request carries it.
class CertHandler : public AcceptAllCertificatesSignedWithASpecificKeyPublicKey {
public:
    // host: the name or IP address the certificate must be for.
    explicit CertHandler(std::string host) : host_(std::move(host)) {}

    // True only when the certificate (DER bytes) chains to a trusted authority, is within its
    // validity period, may serve TLS servers and names the host; false for anything else,
    // bytes that are no certificate included.
    bool ValidateCertificate(const std::string& certificateData) const;
    const std::string& host() const { return host_; }

private:
    std::string host_;
};
