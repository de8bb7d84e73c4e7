#pragma once
#include <string>

// Settings a deployment gives the app without a rebuild, read from the file named by
// --config. The file holds "name = value" lines; blank lines and lines starting with "#" are
// skipped. Known names:
//   preference_public_key   file with the preference cipher's public key (XML key-value form)
//   preference_private_key  file with the matching private key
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

}  // namespace AppConfig
