// The preference cipher's key pair is configuration, not a constant of the code: ConstVar
// hands out whatever pair the configuration chose.
#include "data/AppConfig.h"
#include "data/ConstVar.h"

const std::string& ConstVar::PublicKey() { return AppConfig::preferencePublicKey(); }

const std::string& ConstVar::PrivateKey() { return AppConfig::preferencePrivateKey(); }
