// The skin archives: the archive requests and the host's user and default skins with their
// locations and hashes.
#include <zip.h>

#include "net/WwwTool.h"
#include "unreferenced/ResourceArchive.h"
#include "unreferenced/earlier/EarlierTestSupport.h"

using earlier_fixture::EarlierHostTest;
namespace fs = std::filesystem;

namespace {

// A zip archive holding one entry.
std::string zipBytes(const std::string& folder, const std::string& entry, const std::string& content) {
    // The temporary file is named after the entry, so "user.txt" gives "archive-user.txt.zip". The
    // folder has to exist already.
    const std::string path = folder + "/archive-" + entry + ".zip";
    int error = 0;
    // Truncating starts from an empty archive even if a file of that name is there, so the result
    // holds the one entry and nothing older.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees it.
    // It reads the bytes only in zip_close, so content has to live until then.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    zip_file_add(archive, entry.c_str(), source, ZIP_FL_OVERWRITE);
    // Closing is what writes the file, so the bytes can be read back only after this line.
    zip_close(archive);
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    fs::remove(path);
    return buffer.str();
}

}  // namespace

// Fixture with two one-entry archives whose entry names differ, so a test can tell from the name
// alone which skin the host has loaded.
class SkinArchiveTest : public EarlierHostTest {
protected:
    void SetUp() override {
        EarlierHostTest::SetUp();
        // Built after the base SetUp because zipBytes writes its temporary file into data().
        userZip_ = zipBytes(data(), "user.txt", "the user's skin");
        defaultZip_ = zipBytes(data(), "default.txt", "the default skin");
    }
    void TearDown() override {
        // The skins are set through static calls on AppConfig and not on the fixture, so they are
        // reset here before the base fixture goes.
        AppConfig::resetEarlierProduct();
        EarlierHostTest::TearDown();
    }
    // The tests put the user skin under "14" and the default skin under "00", both without an
    // extension.
    std::string skinFile(const std::string& number) const { return data() + "/Export/Windows/" + number; }
    // Loads the user skin and runs frames until its callback has run (and a little longer).
    int loadUserSkin() {
        int calls = 0;
        host().LoadUserAsset([&calls] { ++calls; });
        // On a timeout this records a failure and goes on, since an ASSERT cannot be used in a
        // function that returns a value. The caller then gets 0.
        EXPECT_TRUE(runUntil([&] { return calls > 0; }));
        // The extra frames give a second call of the callback the chance to show up, so a result
        // of 1 means once and not merely at least once.
        step().frames(3);
        return calls;
    }
    // Gives the first entry's name, or an empty text both for no archive and for an archive
    // without entries. Tests that must tell these apart check SkinArchive itself.
    std::string loadedEntry() {
        return host().SkinArchive && !host().SkinArchive->names().empty() ? host().SkinArchive->names().front() : "";
    }

    std::string userZip_, defaultZip_;
};

TEST_F(SkinArchiveTest, UserSkinFromItsDefaultFileAndNoSecondRequest) {
    writeFile(skinFile("14"), userZip_);
    writeFile(skinFile("00"), defaultZip_);
    EXPECT_EQ(loadUserSkin(), 1);
    EXPECT_EQ(loadedEntry(), "user.txt");
    EXPECT_EQ(host().SkinArchive->read("user.txt"), "the user's skin");

    // Over https with its hash: the first load asks the service, a second asks nobody.
    host().SkinArchive.reset();
    service().serveFile("14.zip", userZip_);
    // The hash is taken over the bytes of the whole zip file, the same bytes the service hands
    // out, and not over the entry inside.
    AppConfig::setSkins(service().fileUrl("14.zip"), Sha256Hex(userZip_), "", "");
    EXPECT_EQ(loadUserSkin(), 1);
    EXPECT_EQ(loadedEntry(), "user.txt");
    EXPECT_EQ(service().count(), 1u);
    // No frame runs between the call and the check, so the flag proves that the callback runs
    // inside LoadUserAsset once the archive is there.
    bool ranAtOnce = false;
    host().LoadUserAsset([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);
    // Leaves time for a late request to reach the service; the count has to stay at 1 from the
    // first load.
    runFor(std::chrono::milliseconds(30));
    EXPECT_EQ(service().count(), 1u);
    // A null callback has to be accepted while an archive is loaded; the next test does the same
    // with none.
    host().LoadUserAsset(nullptr);
}

// Neither skin file is written here, so the user skin and then the default both fail, and the
// callback must still run exactly once.
TEST_F(SkinArchiveTest, BothSkinsMissingRunTheCallbackOnceAndLeaveNoArchive) {
    EXPECT_EQ(loadUserSkin(), 1);
    runFor(std::chrono::milliseconds(30));
    EXPECT_EQ(host().SkinArchive, nullptr);
    host().LoadUserAsset(nullptr);
    step().frames(3);
    EXPECT_EQ(host().SkinArchive, nullptr);
}

TEST_F(SkinArchiveTest, RefusedOrWrongUserSkinsFallBackToTheDefault) {
    writeFile(skinFile("00"), defaultZip_);
    // A sibling of the data folder. It holds a valid user archive, so when an address leading
    // there is turned down, the reason is the place and not the content.
    const std::string outside = fs::path(data()).parent_path().string() + "/outside-14";
    writeFile(outside, userZip_);
    writeFile(skinFile("14"), userZip_);
    writeFile(skinFile("not-a-zip"), "plain text");
    // The link itself lies in the allowed folder and only its target is outside, so comparing the
    // unresolved path would let it through.
    fs::create_symlink(outside, skinFile("link-14"));
    service().serveFile("14.zip", userZip_);
    struct Case {
        const char* name;
        std::string url, sha256;
    };
    // Both step cases end at the outside file: from data()/Export the first ".." leads to data()
    // and the second to its parent, which holds outside-14. In the escaped case %2e stands for a
    // dot, so the steps appear only after decoding.
    const Case cases[] = {
        {"hash mismatch", "", Sha256Hex(defaultZip_)},
        {"outside path", "file://" + outside, ""},
        {"dot-dot steps", "file://" + data() + "/Export/../../outside-14", ""},
        {"escaped steps", "file://" + data() + "/Export/%2e%2e/%2e%2e/outside-14", ""},
        {"link out of the folder", "file://" + skinFile("link-14"), ""},
        {"https without its hash", service().fileUrl("14.zip"), ""},
        {"https with another hash", service().fileUrl("14.zip"), Sha256Hex("other")},
        {"plain http", "http://127.0.0.1:1/14", ""},
        {"no zip", "file://" + skinFile("not-a-zip"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset the default skin left by the previous case would still be loaded, and
        // the next case could pass without loading anything.
        host().SkinArchive.reset();
        AppConfig::setSkins(c.url, c.sha256, "", "");
        // Two skins are tried in each case, the refused one and then the default, yet the callback
        // may run only once.
        EXPECT_EQ(loadUserSkin(), 1);
        EXPECT_EQ(loadedEntry(), "default.txt");
    }
    // A default skin that fails too keeps the archive as it was.
    host().SkinArchive.reset();
    AppConfig::setSkins("file://" + outside, "", "file://" + outside, "");
    EXPECT_EQ(loadUserSkin(), 1);
    EXPECT_EQ(host().SkinArchive, nullptr);
}

TEST_F(SkinArchiveTest, HandlersCheckTheKindsOfTheirValues) {
    writeFile(skinFile("00"), defaultZip_);
    int calls = 0;
    // std::any remembers the exact type. Naming the function type here stores that type; a bare
    // lambda would be stored as its own closure type and count as another kind.
    VeskCallBack::CallBackFunction callBack = [&calls] { ++calls; };
    // Something that is no archive counts as none: the default skin loads.
    host()._success(std::any(callBack), std::any(std::string("skin")));
    ASSERT_TRUE(runUntil([&] { return calls == 1; }));
    EXPECT_EQ(loadedEntry(), "default.txt");
    EXPECT_NE(logText().find("_success: the result is no archive"), std::string::npos);

    // Holding the old archive keeps it alive, so a new one could not take its address and pass the
    // comparison below.
    const auto kept = host().SkinArchive;
    // Both values are of a wrong kind at once. Each gets its own log line, and the loaded archive
    // stays in place.
    host()._successDefault(std::any(7), std::any(3.5));
    EXPECT_EQ(host().SkinArchive, kept);
    EXPECT_NE(logText().find("_successDefault: the callback is of another kind"), std::string::npos);
    EXPECT_NE(logText().find("_successDefault: the result is no archive"), std::string::npos);
}

TEST_F(SkinArchiveTest, ArchiveRequestsHandTheirCallbacksAnArchiveOrNothing) {
    service().serveFile("good.zip", userZip_);
    service().serveFile("bad.zip", "not a zip");
    struct Outcome {
        int successes = 0, failures = 0;
        std::any value;
        std::any parms;
    };
    struct Case {
        std::string name;
        bool succeeds;
    };
    // Three outcomes: a readable archive, a file that arrives but is no zip, and a name the
    // service was never given. The last two must look the same to the caller.
    for (const Case& c : {Case{"good.zip", true}, Case{"bad.zip", false}, Case{"missing.zip", false}}) {
        SCOPED_TRACE(c.name);
        const std::string url = service().fileUrl(c.name);
        // The log may already mention the address, so the checks below compare with this count
        // instead of expecting exactly 1.
        const std::string before = logText();
        Outcome one, two;
        WwwTool::RequestAsset(
            &host(), url, [&](std::any v) { ++one.successes, one.value = v; },
            [&](std::any v) { ++one.failures, one.value = v; });
        // The one-value starter logs the address; the two-value one does not.
        EXPECT_EQ(count(logText(), url), count(before, url) + 1);
        WwwTool::RequestAsset(
            &host(), url, std::any(std::string("parms")),
            [&](std::any p, std::any v) { ++two.successes, two.parms = p, two.value = v; },
            [&](std::any p, std::any v) { ++two.failures, two.parms = p, two.value = v; });
        EXPECT_EQ(count(logText(), url), count(before, url) + 1);
        // Both outcomes are captured by reference and end with this pass of the loop, so the
        // requests have to be finished before it goes on.
        ASSERT_TRUE(runUntil([&] { return one.successes + one.failures == 1 && two.successes + two.failures == 1; }));
        for (const Outcome* o : {&one, &two}) {
            EXPECT_EQ(o->successes, c.succeeds ? 1 : 0);
            // A failure still hands over a value, but an empty one, so has_value tells the two
            // outcomes apart.
            EXPECT_EQ(o->value.has_value(), c.succeeds);
            if (c.succeeds) {
                EXPECT_EQ(std::any_cast<std::shared_ptr<ResourceArchive>>(o->value)->names(),
                          std::vector<std::string>{"user.txt"});
            }
        }
        // The caller's own value comes back unchanged on success and on failure alike.
        EXPECT_EQ(std::any_cast<std::string>(two.parms), "parms");
        step().frames(2);
        EXPECT_EQ(WebRequest::runningCount(), 0);
    }
    // Without a host nothing starts.
    WwwTool::RequestAsset(nullptr, service().fileUrl("good.zip"), nullptr, nullptr);
}
