#include "net/AcceptAllCertificatesSignedWithASpecificKeyPublicKey.h"

#include <curl/curl.h>

#include "data/AppConfig.h"

AcceptAllCertificatesSignedWithASpecificKeyPublicKey::AcceptAllCertificatesSignedWithASpecificKeyPublicKey()
    : caFile_(AppConfig::serverCaFile()) {}

void AcceptAllCertificatesSignedWithASpecificKeyPublicKey::apply(void* curlEasy) const {
    CURL* curl = static_cast<CURL*>(curlEasy);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A private authority replaces the system's store rather than joining it: a deployment
    // that names one means "trust this server's authority", not "trust it as well".
    if (!caFile_.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
}
