#pragma once
#include <string>

// The certificate policy that every request of the app carries. The server's certificate must
// pass the standard TLS validation, done by the TLS library during the handshake: a chain to
// a trusted authority, the host name, the validity period. A certificate it refuses ends the
// handshake, and the request ends as a network error ("3"); nothing can switch the checks off.
class AcceptAllCertificatesSignedWithASpecificKeyPublicKey {
public:
    // Trusts the authorities of AppConfig::serverCaFile() as it is now, or the system's store
    // when that is empty.
    AcceptAllCertificatesSignedWithASpecificKeyPublicKey();

    // The PEM file of the trusted authorities; "" for the system's store.
    const std::string& caFile() const { return caFile_; }

    // Applies the policy to a libcurl easy handle (a CURL*) before it is sent.
    void apply(void* curlEasy) const;

private:
    std::string caFile_;
};
