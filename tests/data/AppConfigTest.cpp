/*
 * Checks how a configuration file is read and applied: the key pair for stored preferences and the
 * picture source of the desktop camera. Each test writes a small file, passes it to Load() and
 * reads the result back through ConstVar or the camera. Load() answers with an empty text on
 * success and with a reason on refusal, and a refused file must leave the earlier settings in
 * force. Keys and camera source are shared by the whole process, so they are put back after use.
 */
#include <gtest/gtest.h>

#include "TempDataFolder.h"
#include "data/AppConfig.h"
#include "data/ConstVar.h"
#include "data/RsaTool.h"
#include "platform/Camera.h"

namespace {

// A well-formed public key that does not belong to the development private key. Only the public
// half is needed to make a mismatched pair.
const std::string kOtherPublicKey =
    "<RSAKeyValue><Modulus>0J15+Js7gLS21OxuJuYj5S9CGHAs1AKEqciJSJllNnmhICmOMJgLTE/ouccLaUBpTNtavUUZzOIgMoKW3uMrmNei"
    "cg0WkQztN74hJXwYpso3XS+WkmrkjS7AcaxrQAqAg918ILhhFxkiM7+7PS+9iq1KvgECMyFetwKPczKgpK0=</Modulus><Exponent>AQAB"
    "</Exponent></RSAKeyValue>";

}  // namespace

class AppConfigTest : public TempDataFolderTest {
protected:
    // Puts the development pair back, since a test may have left another one and the pair is
    // shared by later tests.
    void TearDown() override {
        AppConfig::setPreferenceKeyPair(AppConfig::developmentPublicKey(), AppConfig::developmentPrivateKey());
        TempDataFolderTest::TearDown();
    }
    std::string config(const std::string& text) {
        writeFile(root() + "conf/app.conf", text);
        return root() + "conf/app.conf";
    }
};

TEST_F(AppConfigTest, NamedKeyFilesReplaceTheDevelopmentPair) {
    // A pair of our own, made from the development pair's files under other names.
    writeFile(root() + "conf/keys/public.xml", AppConfig::developmentPublicKey() + "\n");
    writeFile(root() + "conf/keys/private.xml", AppConfig::developmentPrivateKey() + "\n");
    // Sets a useless pair first. Without it the test would pass even if Load() did nothing,
    // because the files hold the same keys as the default.
    AppConfig::setPreferenceKeyPair("stale", "stale");
    // The public key's path is relative and is looked up from the configuration's folder, conf.
    // The private key's path is absolute. The comment, the empty line and the blanks around the
    // second name and value must all be tolerated.
    const std::string path = config(
        "# deployment settings\n"
        "\n"
        "preference_public_key = keys/public.xml\n"
        "  preference_private_key=" + root() + "conf/keys/private.xml  \n");

    EXPECT_EQ(AppConfig::Load(path), "");
    EXPECT_EQ(ConstVar::PublicKey(), AppConfig::developmentPublicKey()) << "trailing line break trimmed";
    EXPECT_EQ(ConstVar::PrivateKey(), AppConfig::developmentPrivateKey());
}

TEST_F(AppConfigTest, RefusedConfigurationsChangeNothing) {
    writeFile(root() + "conf/dev-public.xml", AppConfig::developmentPublicKey());
    writeFile(root() + "conf/dev-private.xml", AppConfig::developmentPrivateKey());
    writeFile(root() + "conf/other-public.xml", kOtherPublicKey);
    // Each row breaks one rule and names a part of the reason expected for it. The key files
    // written above are shared by the rows.
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"keys of two pairs", "preference_public_key=other-public.xml\npreference_private_key=dev-private.xml\n",
         "not a matching RSA key pair"},
        {"only one key", "preference_public_key=dev-public.xml\n", "must be given together"},
        {"missing key file", "preference_public_key=none.xml\npreference_private_key=dev-private.xml\n",
         "cannot read the public key file"},
        {"public key as private key", "preference_public_key=dev-public.xml\npreference_private_key=dev-public.xml\n",
         "not a matching RSA key pair"},
        {"unknown setting", "preference_public_kye=dev-public.xml\n", "unknown setting preference_public_kye"},
        {"no separator", "preference_public_key dev-public.xml\n", "line 1"},
    };
    for (const auto& c : cases) {
        const std::string error = AppConfig::Load(config(c.text));
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // Checked after each row, so a file that was partly applied is caught at the row that did
        // it.
        EXPECT_EQ(ConstVar::PublicKey(), AppConfig::developmentPublicKey()) << c.what;
        EXPECT_EQ(error.find("<RSAKeyValue>"), std::string::npos) << "no key content in the reason";
    }
    // A configuration file that is not there is an error too, not a silent return to defaults.
    EXPECT_NE(AppConfig::Load(root() + "no-such.conf").find("cannot read the configuration file"), std::string::npos);
}

// What the desktop camera shows: the pattern, or a folder read from the configuration's
// folder; anything else is refused and leaves the camera as it was.
TEST_F(AppConfigTest, CameraSourceIsThePatternOrAFolder) {
    struct Case {
        const char* text;
        std::string source;  // after the load
        bool refused;
    };
    // The folder must exist before the second row, which names it. The third row names one that
    // does not exist.
    std::filesystem::create_directories(root() + "conf/pictures");
    // The rows build on each other. The second leaves the pictures folder as the source, and the
    // two refused rows must keep it. In the last row the camera line is valid by itself, but the
    // bad max_reply_bytes refuses the whole file.
    const Case cases[] = {
        {"camera_source = pattern\n", "pattern", false},
        {"camera_source = pictures\n", root() + "conf/pictures", false},
        {"camera_source = no-such-folder\n", root() + "conf/pictures", true},
        {"camera_source = pattern\nmax_reply_bytes = 0\n", root() + "conf/pictures", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string error = AppConfig::Load(config(c.text));
        EXPECT_EQ(error.empty(), !c.refused) << error;
        EXPECT_EQ(platform::desktopCameraSource(), c.source);
    }
    // The source is process-wide, so it is cleared for the tests that follow.
    platform::setDesktopCameraSource("");
}
