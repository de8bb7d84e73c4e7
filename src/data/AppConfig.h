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
// Back to the built-in bases and the system's store.
void resetServerSettings();

}  // namespace AppConfig
