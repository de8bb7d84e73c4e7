#pragma once
#include <cstdint>
#include <string>

// Settings a deployment gives the app without a rebuild, read from the file named by
// --config. The file holds "name = value" lines; blank lines and lines starting with "#" are
// skipped. Known names:
//   preference_public_key   file with the preference cipher's public key (XML key-value form)
//   preference_private_key  file with the matching private key
//   max_picture_pixels      most pixels (width x height) a PNG or JPEG may claim; 100000000
//   max_unzip_bytes         most bytes one extraction writes, all entries together; 1073741824
//   max_unzip_entry_bytes   most bytes of one extracted entry; 1073741824
//   max_reply_bytes         most bytes a gzip reply of the server may inflate to; 268435456
//   server_switch_account   the sign-in account that switches to the test server; qa_switch_phone
//   test_account            the account of the test server's merge test mode; qaswitch
//   camera_source           what the desktop's camera shows (demos): pattern, or a folder of
//                           pictures; none by default
//   push_app_id             the push service's application id; none by default (no push)
//   store_page_iphone       the app's store page offered by the version check, one per
//   store_page_android      phone platform (https://); none by default
// Relative paths are read from the configuration file's folder. The two keys come together.
namespace AppConfig {

// Reads the file and applies it. Returns "" on success, otherwise why the file was refused
// (naming the file and the line, never a key's content); nothing is applied then.
std::string Load(const std::string& path);

// The preference cipher's key pair: the development pair compiled into the app unless a
// configuration named another.
const std::string& preferencePublicKey();
const std::string& preferencePrivateKey();
// Replaces the pair. Start-up and tests only: nothing may read the keys meanwhile.
void setPreferenceKeyPair(const std::string& publicKeyXml, const std::string& privateKeyXml);
// The development pair (resources/keys/), for going back to it.
const std::string& developmentPublicKey();
const std::string& developmentPrivateKey();

// The fleet server's base addresses. Until a configuration names them, production and test
// are placeholders that never resolve (a build that was not configured must not talk to
// anybody's server), and the local base is the stand-in fleet server on its conventional
// loopback port (fleet-server --port 8443).
const std::string& productionServerBase();
const std::string& testServerBase();
const std::string& localServerBase();
// Start-up and tests only, like the key pair. The values are taken as given.
void setServerBases(const std::string& production, const std::string& test, const std::string& local);
// The PEM file of trusted certificate authorities; "" trusts the system's store.
const std::string& serverCaFile();
void setServerCaFile(const std::string& path);
// The most bytes a gzip reply may inflate to (max_reply_bytes): far above the largest table
// download, so it only ever stops a reply that would inflate without end. Start-up and tests
// only, like the bases.
std::uint64_t maxReplyBytes();
void setMaxReplyBytes(std::uint64_t bytes);
// The hidden accounts, compared ignoring letter case: the one that switches the app to the test
// server at sign-in, and the test account of the test server's merge test mode. Start-up and
// tests only, like the bases.
const std::string& serverSwitchAccount();
const std::string& testAccount();
void setHiddenAccounts(const std::string& serverSwitch, const std::string& test);
// The push service's application id and the store pages of the version check; "" when not
// configured. Start-up and tests only, like the bases.
const std::string& pushAppId();
const std::string& storePageIPhone();
const std::string& storePageAndroid();
void setPushAndStore(const std::string& appId, const std::string& iphoneStorePage, const std::string& androidStorePage);
// Back to the built-in bases, the system's store, the default reply cap, hidden accounts, push
// id and store pages.
void resetServerSettings();

// The earlier product's account service: the base addresses of the service and its update
// host; "" (the default) keeps the service off, so nothing is ever sent to it.
const std::string& earlierAccountBase();
const std::string& earlierUpdateBase();
// The skin archives' locations as configured ("" for the default file) and the SHA-256 each
// must have (lower-case hex; "" for none).
const std::string& skinUser();
const std::string& skinDefault();
const std::string& skinUserSha256();
const std::string& skinDefaultSha256();
// Start-up and tests only, like the bases; taken as given.
void setEarlierProduct(const std::string& accountBase, const std::string& updateBase);
void setSkins(const std::string& user, const std::string& userSha256, const std::string& defaultSkin,
              const std::string& defaultSha256);
// Back to the defaults: the service off, the default skin files, no hashes.
void resetEarlierProduct();

// What bytes from outside (a downloaded picture, an archive, a picture text) may make the app
// allocate or write: a picture claiming more pixels is refused before it is decoded, an
// extraction stops at the byte limits. The defaults are far above any real photo or archive
// (a phone camera's 50 megapixels), so they only ever stop a hostile or broken file.
std::uint64_t maxPicturePixels();
std::uint64_t maxUnzipBytes();
std::uint64_t maxUnzipEntryBytes();
// Start-up and tests only, like the key pair; each value at least 1.
void setMaxPicturePixels(std::uint64_t pixels);
void setUnzipLimits(std::uint64_t totalBytes, std::uint64_t entryBytes);
// Back to the defaults.
void resetInputLimits();

}  // namespace AppConfig
