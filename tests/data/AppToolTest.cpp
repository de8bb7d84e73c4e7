/*
 * Checks the app's stored preferences and its view of the network. Values go through AppTool into
 * a store in memory that counts its saves, and the tests look at both ends: what AppTool reads
 * back and what text was really stored. Encrypted values depend on the current key pair, which
 * some tests replace. Failures are looked for in the day's log, which may name the key but not the
 * value. The key pair, network flags and store are shared state, so teardown or the next setup has
 * to renew them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <optional>

#include "TempDataFolder.h"
#include "data/AppConfig.h"
#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/RsaTool.h"
#include "platform/EngineLog.h"
#include "platform/Reachability.h"

namespace {

// A second pair, so that values written under another key pair can be made.
const std::string kOtherPublicKey =
    "<RSAKeyValue><Modulus>0J15+Js7gLS21OxuJuYj5S9CGHAs1AKEqciJSJllNnmhICmOMJgLTE/ouccLaUBpTNtavUUZzOIgMoKW3uMrmNei"
    "cg0WkQztN74hJXwYpso3XS+WkmrkjS7AcaxrQAqAg918ILhhFxkiM7+7PS+9iq1KvgECMyFetwKPczKgpK0=</Modulus><Exponent>AQAB"
    "</Exponent></RSAKeyValue>";

// Counts the saves, to show that every write reaches storage at once.
class CountingStore : public platform::MemoryPreferenceStore {
public:
    // Reports success without writing anywhere and only counts, so a test can tell how often
    // storage was reached.
    bool save() override {
        ++saves;
        return true;
    }
    int saves = 0;
};

}  // namespace

class AppToolTest : public TempDataFolderTest {
protected:
    // The store is installed after the base setup, and counting_ keeps a second handle to it. That
    // lets a test read or plant stored text without going through AppTool.
    void SetUp() override {
        TempDataFolderTest::SetUp();
        counting_ = std::make_shared<CountingStore>();
        platform::setPreferences(counting_);
    }
    // Restores everything a test here may change in shared state: the key pair, the network flags,
    // the last status and the reachability. Left as they were, they would decide the outcome of
    // later tests.
    void TearDown() override {
        AppConfig::setPreferenceKeyPair(AppConfig::developmentPublicKey(), AppConfig::developmentPrivateKey());
        AppTool::WIFIEnabled = true;
        AppTool::NetWorkModelEnabled = true;
        AppTool::NetWorkEnabled = true;
        AppTool::_lastStatus = platform::NetworkReachability::NotReachable;
        platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        TempDataFolderTest::TearDown();
    }
    // Reads the raw text from the store. A missing key gives "<absent>", so it cannot be confused
    // with a key that holds an empty text.
    std::string stored(const std::string& key) const { return counting_->get(key).value_or("<absent>"); }
    // The day is part of the log's name, so this finds the entries only while the test clock
    // stands on that date.
    std::string todaysLog() const { return logText("2024_03_20"); }

    std::shared_ptr<CountingStore> counting_;
};

TEST_F(AppToolTest, EncryptedValueIsStoredDifferentlyEachTimeAndReadsBack) {
    AppTool::SetString("Account", "driver.one", true);
    const std::string first = stored("Account");
    AppTool::SetString("Account", "driver.one", true);
    const std::string second = stored("Account");

    // The encryption pads with random bytes, so equal values give different stored texts.
    // Comparing stored texts therefore says nothing about equal values.
    EXPECT_NE(first, second);
    // One encrypted block is 128 bytes, and base64 turns that into 4 * 43 = 172 characters.
    EXPECT_EQ(first.size(), 172u);
    EXPECT_EQ(first.find("driver"), std::string::npos);
    EXPECT_EQ(RsaTool::RsaDecrypt(ConstVar::PrivateKey(), first), "driver.one");
    EXPECT_EQ(AppTool::GetString("Account", true), "driver.one");
    EXPECT_EQ(AppTool::GetString("Account", false), second) << "read plain, the stored text itself";
}

TEST_F(AppToolTest, ValuesLongerThanOneBlockAreStoredInSeveralAndReadBackWhole) {
    // "é" is two bytes; at 116 it straddles the end of the first 117-byte block.
    const std::string straddling = std::string(116, 'a') + "\xC3\xA9" + "tail";
    // A block takes 117 bytes of text, so 117 fits in one and 118 needs two. The straddling text
    // has 116 + 2 + 4 = 122 bytes, also two. The address has 29 + 300 = 329 bytes, which is more
    // than 234 and at most 351, so three. An empty value still takes one block.
    const struct {
        std::string value;
        size_t blocks;
    } cases[] = {
        {"", 1},
        {std::string(117, 'x'), 1},
        {std::string(118, 'x'), 2},
        {straddling, 2},
        {"https://fleet.example/safety?" + std::string(300, 'q'), 3},
    };
    for (const auto& c : cases) {
        AppTool::SetString("SafetyIncidentUrl", c.value, true);
        const std::string text = stored("SafetyIncidentUrl");
        // Separators stand only between blocks, so the number of blocks is one more than the
        // number of separators.
        EXPECT_EQ(std::count(text.begin(), text.end(), RsaTool::BlockSeparator) + 1, static_cast<long>(c.blocks));
        // The straddling row would come back damaged if each block were turned into text by
        // itself, since the two bytes of its accented letter lie in different blocks.
        EXPECT_EQ(AppTool::GetString("SafetyIncidentUrl", true), c.value);
    }
}

TEST_F(AppToolTest, NumbersAreWrittenWithAPointAndReadInSinglePrecision) {
    AppTool::SetInt("IsAsync", -1);
    EXPECT_EQ(AppTool::GetInt("IsAsync"), -1);
    // INT_MAX has no exact single-precision form (it would become 2147483648), so this shows that
    // whole numbers are not read that way.
    AppTool::SetInt("IsAsync", INT_MAX);
    EXPECT_EQ(AppTool::GetInt("IsAsync"), INT_MAX);

    // The text keeps the full double, but reading goes through a float. Near 123456 floats lie
    // 1/128 apart, so 123456.789 comes back as 123456.7890625.
    const struct {
        double value;
        const char* text;
        double readBack;
    } doubles[] = {
        {0.1, "0.1", static_cast<double>(0.1f)},
        {123456.789, "123456.789", 123456.7890625},
        {-2.5, "-2.5", -2.5},
        {1500, "1500", 1500},
    };
    for (const auto& c : doubles) {
        AppTool::SetDouble("OdometerHugeHeight", c.value);
        EXPECT_EQ(AppTool::GetString("OdometerHugeHeight", true), c.text);
        EXPECT_EQ(AppTool::GetDouble("OdometerHugeHeight"), c.readBack) << c.text;
    }

    AppTool::SetFloat("HourHugeHeight", 2.5f);
    // Floats are written with three decimals, unlike doubles, which are written as short as they
    // can be.
    EXPECT_EQ(AppTool::GetString("HourHugeHeight", true), "2.500");
    EXPECT_EQ(AppTool::GetFloat("HourHugeHeight"), 2.5f);
}

TEST_F(AppToolTest, UnreadableValuesReadAsAbsentAndTheLogNamesOnlyTheKey) {
    // With the echo on, log entries also go to the error stream, which is captured so that it can
    // be searched for the secret as well.
    platform::setConsoleEcho(true);
    ::testing::internal::CaptureStderr();

    const std::string secret = "s3cret-value";
    // Each row is a text that cannot be read as a number, for a different reason: it fails to
    // decode, to decrypt or to parse, or it is empty.
    const struct {
        const char* what;
        std::string storedText;
    } cases[] = {
        {"not base64", "%%" + secret + "%%"},
        {"plain text under an encrypted key", secret},
        {"another key pair", RsaTool::RsaEncrypt(kOtherPublicKey, secret)},
        {"encrypted, not a number", RsaTool::RsaEncrypt(ConstVar::PublicKey(), secret)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        // Planted straight into the store, because AppTool would encrypt the text properly on the
        // way in.
        counting_->set("UserDataCacheDays", c.storedText);
        // An unreadable whole number reads as -1, while the other two number types read as no
        // value. A caller cannot tell a stored -1 from a failure.
        EXPECT_EQ(AppTool::GetInt("UserDataCacheDays"), -1) << c.what;
        EXPECT_EQ(AppTool::GetDouble("UserDataCacheDays"), std::nullopt) << c.what;
        EXPECT_EQ(AppTool::GetFloat("UserDataCacheDays"), std::nullopt) << c.what;
        // This row decrypts without trouble and only fails as a number, so reading it as text
        // rightly gives the secret and is left out here.
        if (std::string(c.what) != "encrypted, not a number") {
            EXPECT_EQ(AppTool::GetString("UserDataCacheDays", true), "") << c.what;
        }
    }

    // Ends the capture before the checks, so that their own failure messages still reach the
    // console.
    const std::string console = ::testing::internal::GetCapturedStderr();
    platform::setConsoleEcho(false);
    const std::string log = todaysLog();
    EXPECT_NE(log.find(":Error\r\n      message => preference \"UserDataCacheDays\""), std::string::npos);
    EXPECT_EQ(log.find(secret), std::string::npos);
    EXPECT_EQ(console.find(secret), std::string::npos);
}

TEST_F(AppToolTest, AbsentKeysReadAsTheirAbsentValuesWithoutAnError) {
    EXPECT_FALSE(AppTool::HasKey("Password"));
    EXPECT_EQ(AppTool::GetString("Password", true), "");
    EXPECT_EQ(AppTool::GetString("LastAsyncTime"), "");
    EXPECT_EQ(AppTool::GetInt("GlobalStartingSync"), -1);
    EXPECT_EQ(AppTool::GetDouble("HourHugeHeight"), std::nullopt);
    // No log folder means that nothing was logged: an absent key is a normal state, unlike an
    // unreadable one.
    EXPECT_FALSE(std::filesystem::exists(root() + "Log"));
}

TEST_F(AppToolTest, NoValueIsStoredAsTheEmptyText) {
    AppTool::SetString("LastLoginTime", std::nullopt, false);
    // The key now exists with an empty text; an absent key would give "<absent>" here.
    EXPECT_EQ(stored("LastLoginTime"), "");
    AppTool::SetString("UserName", std::nullopt, true);
    // With encryption, no value still becomes one full block of 172 characters, so the stored text
    // does not look empty.
    EXPECT_EQ(stored("UserName").size(), 172u);
    EXPECT_EQ(AppTool::GetString("UserName", true), "");
}

TEST_F(AppToolTest, EveryWriteSavesTheStore) {
    AppTool::SetString("LastAsyncTime", "2024-03-20 10:00:00");
    AppTool::SetString("Account", "a", true);
    AppTool::SetInt("IsAsync", 1);
    AppTool::SetDouble("OdometerHugeHeight", 1.5);
    AppTool::SetFloat("HourHugeHeight", 1.5f);
    // Five writes, five saves: none is held back to be saved together with a later one.
    EXPECT_EQ(counting_->saves, 5);

    AppTool::DeleteKey("never-stored");
    // Deleting a key that is not there changes nothing and so does not save.
    EXPECT_EQ(counting_->saves, 5);
    AppTool::DeleteKey("IsAsync");
    EXPECT_FALSE(AppTool::HasKey("IsAsync"));
    EXPECT_EQ(counting_->saves, 6);
    AppTool::DeleteAll();
    EXPECT_FALSE(AppTool::HasKey("Account"));
    // Clearing the store costs one save, however many keys it held.
    EXPECT_EQ(counting_->saves, 7);
}

TEST_F(AppToolTest, FailedEncryptionKeepsThePreviousValue) {
    AppTool::SetString("Password", "old password", true);
    const std::string before = stored("Password");
    // Only the public key is broken, so writing fails while the private key stays the one that
    // matches the old value.
    AppConfig::setPreferenceKeyPair("<RSAKeyValue>broken</RSAKeyValue>", AppConfig::developmentPrivateKey());
    AppTool::SetString("Password", "new password", true);
    // The new text must be encrypted before the store is touched; otherwise a failure would lose
    // the old password.
    EXPECT_EQ(stored("Password"), before);
    const std::string log = todaysLog();
    EXPECT_NE(log.find("preference \"Password\": cannot be encrypted"), std::string::npos);
    EXPECT_EQ(log.find("new password"), std::string::npos);
}

// A store that cannot be written (here its folder is a regular file, which stops root as well
// as anyone): each change is logged at Error by its key, the value never.
TEST_F(AppToolTest, AFailedSaveIsLoggedByTheKeyAlone) {
    writeFile(root() + "blocked", "not a folder");
    // Takes the place of the counting store, so stored() and the save count do not see the writes
    // of this test.
    platform::setPreferences(std::make_shared<platform::FilePreferenceStore>(root() + "blocked/preferences"));
    const std::string secret = "s3cret-value";
    AppTool::SetString("LastAsyncTime", secret);
    AppTool::SetString("Password", secret, true);
    // An unusual number, so that finding it in the log could only mean that the value was written
    // there.
    AppTool::SetInt("UserDataCacheDays", 421337);
    AppTool::DeleteKey("LastAsyncTime");
    AppTool::DeleteAll();
    EXPECT_EQ(AppTool::GetString("Password", true), "");  // the store in memory still changed

    const std::string log = todaysLog();
    // Covers a plain, an encrypted and a numeric write, each with its own entry under its key.
    for (const char* key : {"LastAsyncTime", "Password", "UserDataCacheDays"}) {
        EXPECT_NE(log.find(std::string(":Error\r\n      message => preference \"") + key + "\": could not be saved"),
                  std::string::npos)
            << key;
    }
    // DeleteAll concerns no single key, so its entry names none.
    EXPECT_NE(log.find(":Error\r\n      message => the preferences could not be saved"), std::string::npos);
    EXPECT_EQ(log.find(secret), std::string::npos);
    EXPECT_EQ(log.find("421337"), std::string::npos);
}

TEST_F(AppToolTest, OnlineVerdictCombinesReachabilityAndTheLatestProbe) {
    using R = platform::NetworkReachability;
    // Over a carrier network the probe does not count: the second row is online although the probe
    // failed. Over a local network it decides, as the last two rows show. Without any network a
    // good probe does not help.
    const struct {
        R reachability;
        bool probeReachedServer, wifiModel, online;
    } cases[] = {
        {R::NotReachable, true, false, false},
        {R::ReachableViaCarrierDataNetwork, false, false, true},
        {R::ReachableViaCarrierDataNetwork, true, false, true},
        {R::ReachableViaLocalAreaNetwork, false, true, false},
        {R::ReachableViaLocalAreaNetwork, true, true, true},
    };
    for (const auto& c : cases) {
        platform::setReachability(c.reachability);
        AppTool::WIFIEnabled = c.probeReachedServer;
        // The refresh takes in the new reachability; the answers below are built on it and on the
        // probe flag.
        AppTool::RefreshNetConnectionStatus();
        EXPECT_EQ(AppTool::IsWifiModel(), c.wifiModel);
        EXPECT_EQ(AppTool::LocalNetConnectionStatus(), c.online);
        EXPECT_EQ(AppTool::NetWorkEnabled.load(), c.online);
    }
    // The verdict uses the last refresh, not the device's state of this moment.
    platform::setReachability(R::NotReachable);
    // The last row left the verdict at online, and without a refresh it stays so although the
    // device has just lost its network.
    EXPECT_TRUE(AppTool::LocalNetConnectionStatus());
}

TEST_F(AppToolTest, ResultMarkersAreComparedAfterTrimming) {
    // The whole trimmed text must be the marker: "2" for an HTTP error, "3" for a network error.
    // So "23" and a reply that merely contains a 2 are neither, and the same goes for an empty or
    // absent text.
    const struct {
        std::optional<std::string> text;
        bool network, http;
    } cases[] = {
        {" 2", false, true}, {"3 ", true, false}, {"\t3\r\n", true, false}, {"", false, false},
        {std::nullopt, false, false}, {"23", false, false}, {"{\"code\":2}", false, false},
    };
    for (const auto& c : cases) {
        const std::string shown = c.text.value_or("<none>");
        EXPECT_EQ(AppTool::IsNetworkError(c.text), c.network) << shown;
        EXPECT_EQ(AppTool::IsHttpError(c.text), c.http) << shown;
        // True for either marker, so a caller that does not care which error it was needs one
        // check.
        EXPECT_EQ(AppTool::IsWWWError(c.text), c.network || c.http) << shown;
    }
}
