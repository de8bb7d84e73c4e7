/*
 * Decides with OpenSSL whether one DER certificate is acceptable for host_. ValidateCertificate
 * parses the bytes, loads the authorities, sets purpose and host on a verification context and
 * leaves the verdict to X509_verify_cert; a failed step ends in false. The OpenSSL objects it
 * creates sit in unique_ptrs, so each early return frees what was built so far.
 */
#include "unreferenced/CertHandler.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

template <class T, void (*Free)(T*)>
struct Freed {
    void operator()(T* p) const { Free(p); }
};
using Certificate = std::unique_ptr<X509, Freed<X509, X509_free>>;
using Store = std::unique_ptr<X509_STORE, Freed<X509_STORE, X509_STORE_free>>;
using StoreContext = std::unique_ptr<X509_STORE_CTX, Freed<X509_STORE_CTX, X509_STORE_CTX_free>>;

bool isIpAddress(const std::string& host) {
    ASN1_OCTET_STRING* ip = a2i_IPADDRESS(host.c_str());
    const bool is = ip != nullptr;
    ASN1_OCTET_STRING_free(ip);
    return is;
}

}  // namespace

bool CertHandler::ValidateCertificate(const std::string& certificateData) const {
    if (certificateData.empty() || host_.empty()) return false;
    const auto* der = reinterpret_cast<const unsigned char*>(certificateData.data());
    Certificate certificate(d2i_X509(nullptr, &der, static_cast<long>(certificateData.size())));
    // d2i_X509 moves der past the bytes it parsed, so a pointer short of the end means trailing
    // data, which is refused.
    if (!certificate || der != reinterpret_cast<const unsigned char*>(certificateData.data()) + certificateData.size())
        return false;
    Store store(X509_STORE_new());
    if (!store) return false;
    const bool loaded = caFile().empty() ? X509_STORE_set_default_paths(store.get()) == 1
                                         : X509_STORE_load_file(store.get(), caFile().c_str()) == 1;
    if (!loaded) return false;
    // Declared after the store and the certificate so that it is destroyed first: the context only
    // borrows both.
    StoreContext context(X509_STORE_CTX_new());
    // The null last argument passes no intermediate certificates, so the chain has to be completed
    // from the store.
    if (!context || X509_STORE_CTX_init(context.get(), store.get(), certificate.get(), nullptr) != 1) return false;
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // Addresses and names are matched against different certificate entries, hence two setters.
    // Either must run before X509_verify_cert, which reads the expected host from param.
    const bool hostSet = isIpAddress(host_) ? X509_VERIFY_PARAM_set1_ip_asc(param, host_.c_str()) == 1
                                            : X509_VERIFY_PARAM_set1_host(param, host_.c_str(), host_.size()) == 1;
    if (!hostSet) return false;
    return X509_verify_cert(context.get()) == 1;
}
