/*
 * Holds the deployment's settings as process-wide state behind plain getters and setters, and
 * fills them from a configuration text. Load parses into local copies, checks them line by line
 * and then against one another, and writes the live values at the end; the setters write directly
 * and check nothing. The strings are not synchronised, so they must be set before other threads
 * read them, while the three input limits are atomics that workers can read at any moment.
 */
#include "data/AppConfig.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "data/RsaTool.h"
#include "platform/Camera.h"

namespace AppConfig {
namespace {

// The development pair of resources/keys/ (see the README there): public, for development
// and tests only. A deployment names its own pair in the configuration file.
const std::string kDevelopmentPublicKey =
    "<RSAKeyValue><Modulus>zUz4mdSWSzEZAmw2uYHwNNmbrhNzigSC3GrSUIS4QuTediscpIptDLmw3LeLpbVsCwFYsTtNDd"
    "lYyfm+3QrH9oHSaxVGNquvCVWWAtUvBaDSgkUL19+zNa1Riojr3UDKj5SOy89D5azsKmybDt5vNOkxvvkcXDhtv8Yga2qPZi"
    "M=</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>";
const std::string kDevelopmentPrivateKey =
    "<RSAKeyValue><Modulus>zUz4mdSWSzEZAmw2uYHwNNmbrhNzigSC3GrSUIS4QuTediscpIptDLmw3LeLpbVsCwFYsTtNDd"
    "lYyfm+3QrH9oHSaxVGNquvCVWWAtUvBaDSgkUL19+zNa1Riojr3UDKj5SOy89D5azsKmybDt5vNOkxvvkcXDhtv8Yga2qPZi"
    "M=</Modulus><Exponent>AQAB</Exponent><P>/3BXRCOgrFpMtBBWuRIKKM2yR5KWRFr96ja/yDaeWnVczpDtXj9nLOo6"
    "chAusMlNKmwMpj2rdayDioElog4sxw==</P><Q>zcButPD+gnYt06CNPNebgmcISqxUOBVyL649EXNon5O7xSiF35KpiS+rt"
    "QVNx48fomlR5QYTviMvquQmNaaHxQ==</Q><DP>iOt1y29xe5E3ljk/0xoJWg/QJS883s0LV9Ua/b3RKdnI8mya368Kpfezd"
    "lqYPGjatQePzDg4RO5A4CgTvQbuFw==</DP><DQ>iE2rCYN9l7/irAf4iQ3sn37SJ2XyhRTwCFZNbnoeHVkpU3t89JecaJ2E"
    "Cu/wjvtp4ZYUArz750I4GeX6yiAAYQ==</DQ><InverseQ>4esZK40Cp7qhDBbI/BgIg1rU8kE60PNEe9L8RIGryPUnSaTe5"
    "Ys+LewS3rtNRyIQPsDPUMFUj9RG1fMq26xDGw==</InverseQ><D>M1/flh8svQQ8Te7mguWRRqht3NHhR9h5Js9UcfHEanj"
    "7cna3ZDV/tH+DUrhbqcwMjXR4zWEZly2cmm505Lud7g6FpNu5TT9iMjoz69XTdn/wS9jij0UXoHmT4KDKyORL5Yu/17oN0k0"
    "xsQP0uP3zFYCDXV4fpqtRIbPWH8CQGYE=</D></RSAKeyValue>";

// The live pair starts as a copy of the constants above. Those must stay earlier in this file,
// since strings at namespace scope are initialised in order of definition.
std::string publicKey = kDevelopmentPublicKey;
std::string privateKey = kDevelopmentPrivateKey;

const char* const kDefaultProductionBase = "https://fleet.invalid";
const char* const kDefaultTestBase = "https://fleet-test.invalid";
const char* const kDefaultLocalBase = "https://127.0.0.1:8443";

// 256 shifted left by 20 is 268435456 bytes, or 256 MiB.
constexpr std::uint64_t kDefaultMaxReplyBytes = 256ull << 20;

// Kept as one copyable value: Load edits a copy and assigns it back whole, and a
// default-constructed one restores the defaults.
struct ServerSettings {
    std::string production = kDefaultProductionBase;
    std::string test = kDefaultTestBase;
    std::string local = kDefaultLocalBase;
    std::string caFile;
    std::uint64_t maxReplyBytes = kDefaultMaxReplyBytes;
    std::string serverSwitchAccount = "qa_switch_phone";
    std::string testAccount = "qaswitch";
    std::string pushAppId;
    std::string storePageIPhone;
    std::string storePageAndroid;
};

// Function-local, so that the endpoint table, which is built during static initialisation,
// never reads the bases before they exist.
ServerSettings& serverSettings() {
    static ServerSettings settings;
    return settings;
}

// "https://" and an authority: no path, query, blanks or trailing "/", since the endpoint
// paths are appended to it as they are.
bool isServerBase(const std::string& value) {
    const std::string scheme = "https://";
    if (value.rfind(scheme, 0) != 0 || value.size() == scheme.size()) return false;
    return value.find_first_of("/?#@ \t\\", scheme.size()) == std::string::npos;
}

std::string trim(const std::string& text) {
    // Text made of blanks alone has to leave early, since there is no first character to cut from.
    // For " a b " the first hit is 1 and the last 3, so 3 characters are kept, the inner blank
    // included.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool readFile(const std::filesystem::path& path, std::string& out) {
    // Binary mode keeps the bytes as they are, so "\r" from Windows line ends survives here and is
    // removed by trim. An empty file counts as read and gives "": copying nothing marks the buffer
    // as failed, but just the file stream's bad state is tested.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return !in.bad();
}

// The earlier product's account service and skins: nothing by default.
struct EarlierProductSettings {
    std::string accountBase;
    std::string updateBase;
    std::string skinUser;
    std::string skinUserSha256;
    std::string skinDefault;
    std::string skinDefaultSha256;
};

// The language makes the construction on the first call thread-safe, but not the reads and writes
// that follow.
EarlierProductSettings& earlierSettings() {
    static EarlierProductSettings settings;
    return settings;
}

// "https://" and an authority without user name or password, maybe a path; no blanks, query,
// fragment or trailing "/" (the relative paths are joined with one).
bool isEarlierBase(const std::string& value) {
    const std::string scheme = "https://";
    if (value.rfind(scheme, 0) != 0 || value.size() == scheme.size() || value.back() == '/') return false;
    if (value.find_first_of("?# \t\\", scheme.size()) != std::string::npos) return false;
    const auto authorityEnd = value.find('/', scheme.size());
    const std::string authority = value.substr(scheme.size(), authorityEnd - scheme.size());
    return !authority.empty() && authority.find('@') == std::string::npos;
}

bool isSha256Hex(const std::string& value) {
    if (value.size() != 64) return false;
    // The cast keeps bytes above 127 from becoming negative values, for which isxdigit is
    // undefined; lowerCase casts for the same reason with tolower.
    for (char c : value)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Read from any thread (the image helpers decode on workers), set at start-up.
constexpr std::uint64_t kDefaultMaxPicturePixels = 100'000'000;
// 1073741824 bytes, the default both for a whole extraction and for a single entry.
constexpr std::uint64_t kDefaultMaxUnzipBytes = 1ull << 30;
// Three independent atomics: each value is read whole, but a worker may see one new limit beside
// an old one while they are being changed.
std::atomic<std::uint64_t> maxPicturePixelsValue{kDefaultMaxPicturePixels};
std::atomic<std::uint64_t> maxUnzipBytesValue{kDefaultMaxUnzipBytes};
std::atomic<std::uint64_t> maxUnzipEntryBytesValue{kDefaultMaxUnzipBytes};

// The initialisers take the limits in force at construction, not the defaults, so a limit that the
// configuration does not name is written back unchanged by apply.
struct InputLimits {
    std::uint64_t picturePixels = maxPicturePixelsValue;
    std::uint64_t unzipBytes = maxUnzipBytesValue;
    std::uint64_t unzipEntryBytes = maxUnzipEntryBytesValue;
    void apply() const {
        maxPicturePixelsValue = picturePixels;
        maxUnzipBytesValue = unzipBytes;
        maxUnzipEntryBytesValue = unzipEntryBytes;
    }
};

// Digits only, at least 1.
bool parseLimit(const std::string& text, std::uint64_t& out) {
    // from_chars takes no blanks and no "+", and the end check refuses trailing text: "1e6" stops
    // at the "e" and fails. A number too large for 64 bits gives an error code. On failure out
    // keeps its value.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) return false;
    out = value;
    return true;
}

}  // namespace

std::string Load(const std::string& path) {
    std::string text;
    if (!readFile(path, text)) return "cannot read the configuration file " + path;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::string publicPath, privatePath;
    // The drafts start from the current settings, so a name left out of the file keeps its present
    // value, and of a name given twice the later line counts.
    ServerSettings servers = serverSettings();
    InputLimits limits;
    std::optional<std::string> cameraSource;
    EarlierProductSettings earlier = earlierSettings();
    std::istringstream lines(text);
    std::string line;
    // The counter advances on skipped lines too, so the number in a message matches what an editor
    // shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        line = trim(line);
        // A "#" starts a comment just at the beginning of a line; further on it belongs to the
        // value, as in "test_account = a#b".
        if (line.empty() || line[0] == '#') continue;
        const auto equals = line.find('=');
        const std::string where = path + " line " + std::to_string(number);
        if (equals == std::string::npos) return "expected name = value in " + where;
        const std::string name = trim(line.substr(0, equals));
        const std::string value = trim(line.substr(equals + 1));
        // An empty value is an error, so a setting cannot be cleared to "" from the file.
        if (value.empty()) return "no value for " + name + " in " + where;
        // Worked out for every setting but used just by those that name a file or folder. In
        // /etc/app/fleet.conf, "keys/pub.xml" becomes "/etc/app/keys/pub.xml"; if the
        // configuration was given as a bare file name, the folder is empty and paths are relative
        // to the working directory.
        const std::string resolved = (folder / value).string();  // an absolute value stays as it is
        if (name == "preference_public_key") publicPath = resolved;
        else if (name == "preference_private_key") privatePath = resolved;
        else if (name == "server_production" || name == "server_test" || name == "server_local") {
            if (!isServerBase(value))
                return name + " must be https:// and a host without a path or trailing / in " + where;
            (name == "server_production" ? servers.production : name == "server_test" ? servers.test : servers.local) =
                value;
        } else if (name == "server_ca_file") {
            // The content is read to prove that the file can be opened and is then dropped; the
            // path is what gets stored. Whether it is valid PEM is not examined here.
            std::string pem;
            if (!readFile(resolved, pem)) return "cannot read the certificate file " + resolved;
            servers.caFile = resolved;
        } else if (name == "max_reply_bytes") {
            if (!parseLimit(value, servers.maxReplyBytes))
                return name + " must be a whole number above 0 in " + where;
        } else if (name == "server_switch_account") {
            servers.serverSwitchAccount = value;
        } else if (name == "test_account") {
            servers.testAccount = value;
        } else if (name == "max_picture_pixels" || name == "max_unzip_bytes" || name == "max_unzip_entry_bytes") {
            // The reference points into the draft, so parseLimit fills the chosen limit without
            // touching the atomics.
            std::uint64_t& limit = name == "max_picture_pixels" ? limits.picturePixels
                                   : name == "max_unzip_bytes"  ? limits.unzipBytes
                                                                : limits.unzipEntryBytes;
            if (!parseLimit(value, limit))
                return name + " must be a whole number above 0 in " + where;
        } else if (name == "push_app_id") {
            servers.pushAppId = value;
        } else if (name == "store_page_iphone" || name == "store_page_android") {
            // Just the prefix is checked, so unlike a server base this address may have a path and
            // a query.
            if (value.rfind("https://", 0) != 0) return name + " must be an https:// address in " + where;
            (name == "store_page_iphone" ? servers.storePageIPhone : servers.storePageAndroid) = value;
        } else if (name == "camera_source") {
            // The word "pattern" is taken before any path, so a folder of that name has to be
            // written as "./pattern".
            if (value != "pattern" && !std::filesystem::is_directory(resolved))
                return name + " must be pattern or a folder of pictures in " + where;
            cameraSource = value == "pattern" ? value : resolved;
        } else if (name == "earlier_account_base" || name == "earlier_update_base") {
            if (!isEarlierBase(value))
                return name + " must be https:// and a host without user name, query or trailing / in " + where;
            (name == "earlier_account_base" ? earlier.accountBase : earlier.updateBase) = value;
        } else if (name == "skin_user" || name == "skin_default") {
            // A file is named by its path (relative to this file's folder) or as file://.
            const bool addressed = value.find("://") != std::string::npos;
            if (addressed && value.rfind("https://", 0) != 0 && value.rfind("file://", 0) != 0)
                return name + " must be a file or an https:// address in " + where;
            // The address is logged when it is fetched, so it may not carry a password.
            if (value.rfind("https://", 0) == 0 && value.substr(0, value.find('/', 8)).find('@') != std::string::npos)
                return name + " must not hold a user name or password in " + where;
            (name == "skin_user" ? earlier.skinUser : earlier.skinDefault) = addressed ? value : "file://" + resolved;
        } else if (name == "skin_user_sha256" || name == "skin_default_sha256") {
            // Lower case gives a digest one spelling, whichever case the file used.
            if (!isSha256Hex(value)) return name + " must be 64 hexadecimal digits in " + where;
            (name == "skin_user_sha256" ? earlier.skinUserSha256 : earlier.skinDefaultSha256) = lowerCase(value);
        } else return "unknown setting " + name + " in " + where;
    }
    // The comparison is true when exactly one of the two paths is missing; both or neither is
    // accepted.
    if (publicPath.empty() != privatePath.empty())
        return "preference_public_key and preference_private_key must be given together in " + path;
    for (const auto& [skin, hash] : {std::pair{&earlier.skinUser, &earlier.skinUserSha256},
                                     std::pair{&earlier.skinDefault, &earlier.skinDefaultSha256}})
        if (skin->rfind("https://", 0) == 0 && hash->empty())
            return "a skin at an https:// address needs its SHA-256 in " + path;
    // Without keys in the file the live pair stays what it is, which need not be the development
    // pair if another was set before.
    if (publicPath.empty()) {
        serverSettings() = servers;
        earlierSettings() = earlier;
        limits.apply();
        if (cameraSource) platform::setDesktopCameraSource(*cameraSource);
        return "";
    }

    std::string publicXml, privateXml;
    if (!readFile(publicPath, publicXml)) return "cannot read the public key file " + publicPath;
    if (!readFile(privatePath, privateXml)) return "cannot read the private key file " + privatePath;
    // Key files often end in a line break; trimming leaves just the XML text to be used as the
    // key.
    publicXml = trim(publicXml);
    privateXml = trim(privateXml);
    // A pair that does not belong together would make every encrypted preference
    // unreadable; refuse it before anything is stored under it.
    bool matching = false;
    // The probe is encrypted with the new public key and decrypted with the new private one.
    // Malformed XML may throw and mismatched keys may throw or give other text; either way
    // matching stays false and the same message is returned.
    try {
        const std::string probe = "key pair check";
        matching = RsaTool::RsaDecrypt(privateXml, RsaTool::RsaEncrypt(publicXml, probe)) == probe;
    } catch (const std::exception&) {
    }
    if (!matching)
        return "the keys in " + publicPath + " and " + privatePath + " are not a matching RSA key pair in XML form";
    // From here on nothing is refused any more, so the drafts can go live together.
    setPreferenceKeyPair(publicXml, privateXml);
    serverSettings() = servers;
    earlierSettings() = earlier;
    limits.apply();
    if (cameraSource) platform::setDesktopCameraSource(*cameraSource);
    return "";
}

// These return references to the live strings, so a caller who needs the old key after a change of
// pair must copy it first.
const std::string& preferencePublicKey() { return publicKey; }
const std::string& preferencePrivateKey() { return privateKey; }

// The two texts are not tested against each other here; Load does that before it calls this.
void setPreferenceKeyPair(const std::string& publicKeyXml, const std::string& privateKeyXml) {
    publicKey = publicKeyXml;
    privateKey = privateKeyXml;
}

const std::string& developmentPublicKey() { return kDevelopmentPublicKey; }
const std::string& developmentPrivateKey() { return kDevelopmentPrivateKey; }

const std::string& productionServerBase() { return serverSettings().production; }
const std::string& testServerBase() { return serverSettings().test; }
const std::string& localServerBase() { return serverSettings().local; }

// Replaces the three bases alone and skips the isServerBase check; the certificate file, reply
// limit and accounts keep their values.
void setServerBases(const std::string& production, const std::string& test, const std::string& local) {
    auto& s = serverSettings();
    s.production = production;
    s.test = test;
    s.local = local;
}

const std::string& serverCaFile() { return serverSettings().caFile; }
void setServerCaFile(const std::string& path) { serverSettings().caFile = path; }

std::uint64_t maxReplyBytes() { return serverSettings().maxReplyBytes; }
void setMaxReplyBytes(std::uint64_t bytes) { serverSettings().maxReplyBytes = bytes; }

const std::string& serverSwitchAccount() { return serverSettings().serverSwitchAccount; }
const std::string& testAccount() { return serverSettings().testAccount; }

void setHiddenAccounts(const std::string& serverSwitch, const std::string& test) {
    auto& s = serverSettings();
    s.serverSwitchAccount = serverSwitch;
    s.testAccount = test;
}

const std::string& pushAppId() { return serverSettings().pushAppId; }
const std::string& storePageIPhone() { return serverSettings().storePageIPhone; }
const std::string& storePageAndroid() { return serverSettings().storePageAndroid; }

void setPushAndStore(const std::string& appId, const std::string& iphoneStorePage, const std::string& androidStorePage) {
    auto& s = serverSettings();
    s.pushAppId = appId;
    s.storePageIPhone = iphoneStorePage;
    s.storePageAndroid = androidStorePage;
}

// A fresh struct takes its member initialisers, so a field added to ServerSettings is reset here
// without further work.
void resetServerSettings() { serverSettings() = ServerSettings{}; }

const std::string& earlierAccountBase() { return earlierSettings().accountBase; }
const std::string& earlierUpdateBase() { return earlierSettings().updateBase; }
const std::string& skinUser() { return earlierSettings().skinUser; }
const std::string& skinDefault() { return earlierSettings().skinDefault; }
const std::string& skinUserSha256() { return earlierSettings().skinUserSha256; }
const std::string& skinDefaultSha256() { return earlierSettings().skinDefaultSha256; }

// The skins share the same struct but are left as they are, just as setSkins leaves these two
// addresses.
void setEarlierProduct(const std::string& accountBase, const std::string& updateBase) {
    earlierSettings().accountBase = accountBase;
    earlierSettings().updateBase = updateBase;
}

void setSkins(const std::string& user, const std::string& userSha256, const std::string& defaultSkin,
              const std::string& defaultSha256) {
    auto& s = earlierSettings();
    s.skinUser = user;
    s.skinUserSha256 = userSha256;
    s.skinDefault = defaultSkin;
    s.skinDefaultSha256 = defaultSha256;
}

void resetEarlierProduct() { earlierSettings() = EarlierProductSettings{}; }

std::uint64_t maxPicturePixels() { return maxPicturePixelsValue; }
std::uint64_t maxUnzipBytes() { return maxUnzipBytesValue; }
std::uint64_t maxUnzipEntryBytes() { return maxUnzipEntryBytesValue; }

void setMaxPicturePixels(std::uint64_t pixels) { maxPicturePixelsValue = pixels; }

// The total comes first and the single entry second. The two are independent: an entry limit above
// the total is stored as given.
void setUnzipLimits(std::uint64_t totalBytes, std::uint64_t entryBytes) {
    maxUnzipBytesValue = totalBytes;
    maxUnzipEntryBytesValue = entryBytes;
}

// The constants are stored one by one because a default-constructed InputLimits would read the
// current limits and change nothing.
void resetInputLimits() {
    maxPicturePixelsValue = kDefaultMaxPicturePixels;
    maxUnzipBytesValue = kDefaultMaxUnzipBytes;
    maxUnzipEntryBytesValue = kDefaultMaxUnzipBytes;
}

}  // namespace AppConfig
