// The web-view test scene: the packaged files copied, the start page, the overlay controls and
// the database test.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "WebViewSceneFixture.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/UiSystem.h"

namespace {

// Each test writes the packaged files first and then opens the scene, because the copying and the
// choice of the start page happen while the scene starts up.
class SampleWebViewTest : public WebViewSceneFixture {
protected:
    SampleWebView* open() {
        load("SampleWebView");
        // Gives the scene the frames it needs to copy the files, make the web view and load the
        // page before a test looks at it.
        step().frames(12);
        return sceneComponent<SampleWebView>("SampleWebView");
    }
    // The overlay button of the last pass with that text.
    static const platform::ui::OverlayCommand* button(const std::string& text) {
        // The result points into the overlay's own command list, so the tests look a button up
        // again after running frames and do not keep the pointer.
        for (const auto& c : platform::ui::overlay().commands())
            if (c.kind == platform::ui::OverlayCommand::Kind::Button && c.text == text) return &c;
        return nullptr;
    }
    void press(const std::string& text) {
        const auto* b = button(text);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(b, nullptr) << text;
        platform::ui::overlay().press(b->rect);
        // The press takes effect in the next overlay pass, hence one frame.
        step().frames(1);
    }
    static int count(const std::string& db, const std::string& sql) {
        sqlite3* h = nullptr;
        // Stays -1 when the file cannot be opened, the statement does not compile or no row comes,
        // so a missing table is never mistaken for an empty one.
        int n = -1;
        // Opened read-only, so that looking at a database that is not there does not create it.
        if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        // SQLite wants the handle closed even when opening it failed.
        sqlite3_close(h);
        return n;
    }
    static void exec(const std::string& db, const std::string& sql) {
        // SQLite creates a missing database file but not the folders above it.
        fs::create_directories(fs::path(db).parent_path());
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(h);
    }
};

TEST_F(SampleWebViewTest, CopiesThePackagedFilesAndOpensTheLastLoginPage) {
    writeFile(package() + "/web/login.html", "<p>first</p>");
    // A second login page in a subfolder: both are copied, and the one found last becomes the
    // start page.
    writeFile(package() + "/web/sub/login.html", "<p>second</p>");
    // The upper-case ending checks that the suffix is compared without regard to case.
    writeFile(package() + "/web/login.html.META", "meta");
    writeFile(package() + "/web/kept.html", "<p>new</p>");
    writeFile(package() + "/web/refilled.html", "<p>new</p>");
    writeFile(data() + "/web/kept.html", "<p>old</p>");
    // An empty target stands for a copy that never got its content, in contrast to kept.html,
    // which already has some.
    writeFile(data() + "/web/refilled.html", "");

    SampleWebView* scene = open();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->webView, nullptr);
    EXPECT_EQ(scene->webView->node().name(), "SampleWebViewObject");
    EXPECT_EQ(scene->webView->node().parent(), scene->Game2DRootTf);
    EXPECT_EQ(readFile(data() + "/web/login.html"), "<p>first</p>");
    EXPECT_EQ(readFile(data() + "/web/sub/login.html"), "<p>second</p>");
    EXPECT_FALSE(fs::exists(data() + "/web/login.html.META")) << "a .meta file is not copied";
    EXPECT_EQ(readFile(data() + "/web/kept.html"), "<p>old</p>") << "a non-empty target is kept";
    EXPECT_EQ(readFile(data() + "/web/refilled.html"), "<p>new</p>") << "an empty target is copied again";
    for (const auto& entry : fs::recursive_directory_iterator(data() + "/web"))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "no temporary file left: " << entry.path();

    platform::FakeWebView& fake = page(scene->webView);
    // The page is loaded from the package folder and not from the copy, and exactly once.
    EXPECT_EQ(fake.loads, (std::vector<std::string>{"file://" + package() + "/web/sub/login.html"}));
    EXPECT_EQ(scene->status->text(), "ua=FakeWebView/1.0");
    EXPECT_EQ(scene->webView->topOffset(), 48);
    // Here, unlike the start scene, an empty message is shown too.
    const int shown = plays(scene->status);
    // The play count taken just before must rise by one, which shows that the empty text went
    // through the same display path as any other.
    fake.sendMessage("");
    step().frames(2);
    EXPECT_EQ(scene->status->text(), "");
    EXPECT_EQ(plays(scene->status), shown + 1);
}

TEST_F(SampleWebViewTest, WithoutALoginPageNothingIsLoaded) {
    writeFile(package() + "/web/index.html", "<p>index</p>");
    // Its name begins like the start page's, but a .meta file must not be opened in its place.
    writeFile(package() + "/web/login.html.meta", "meta");
    SampleWebView* scene = open();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(page(scene->webView).loads.empty());
    // Copying does not depend on a login page being there.
    EXPECT_TRUE(fs::exists(data() + "/web/index.html"));
}

TEST_F(SampleWebViewTest, TheOverlayControlsDriveTheWebView) {
    writeFile(package() + "/web/login.html", "<p>login</p>");
    writeFile(package() + "/web/next.html", "<p>next</p>");
    // Gives the address that the "c" button asks about a cookie to find.
    fakes_.web->shared->cookies["http://localhost/"] = "session=abc";
    SampleWebView* scene = open();
    ASSERT_NE(scene, nullptr);
    // A pointer and not a reference, because it is set anew once the web view has been closed and
    // made again.
    platform::FakeWebView* fake = &page(scene->webView);

    const struct {
        const char* text;
        platform::ui::Rect rect;
    } controls[] = {{"<", {10, 10, 80, 80}}, {">", {100, 10, 80, 80}}, {"*", {600, 10, 80, 80}}, {"c", {700, 10, 80, 80}}};
    for (const auto& c : controls) {
        const auto* b = button(c.text);
        ASSERT_NE(b, nullptr) << c.text;
        EXPECT_EQ(b->rect, c.rect) << c.text;
    }
    EXPECT_FALSE(button("<")->enabled) << "no history yet";
    EXPECT_FALSE(button(">")->enabled);
    bool progressShown = false;
    for (const auto& c : platform::ui::overlay().commands())
        if (c.kind == platform::ui::OverlayCommand::Kind::TextField) {
            progressShown = true;
            // The progress is drawn as a text field; 100 means the start page has finished
            // loading.
            EXPECT_EQ(c.rect, (platform::ui::Rect{200, 10, 300, 80}));
            EXPECT_EQ(c.text, "100");
        }
    EXPECT_TRUE(progressShown);

    // A second page is needed before there is any history. It is loaded from the data folder,
    // where the start-up copy has put it, so the two addresses differ in folder as well as in
    // name.
    scene->webView->load("file://" + data() + "/web/next.html");
    step().frames(3);
    ASSERT_TRUE(button("<")->enabled);
    press("<");
    step().frames(3);
    EXPECT_EQ(fake->currentUrl(), "file://" + package() + "/web/login.html");
    ASSERT_TRUE(button(">")->enabled);
    press(">");
    step().frames(3);
    EXPECT_EQ(fake->currentUrl(), "file://" + data() + "/web/next.html");

    press("c");
    EXPECT_EQ(fake->cookieRequests, (std::vector<std::string>{"http://localhost/"}));

    // "*" closes the web view, and again makes a new one that opens the start page.
    press("*");
    // One more frame after the press, so that the closed view's node is gone from the tree when it
    // is looked for.
    step().frames(1);
    EXPECT_EQ(scene->Game2DRootTf->findChild("SampleWebViewObject"), nullptr);
    EXPECT_EQ(scene->webView, nullptr);
    // The controls are still drawn without a web view, but this one is disabled.
    EXPECT_FALSE(button("<")->enabled);
    press("*");
    step().frames(6);
    ASSERT_NE(scene->webView, nullptr);
    EXPECT_NE(scene->Game2DRootTf->findChild("SampleWebViewObject"), nullptr);
    // The earlier pointer belongs to the closed view, so the new view's page is fetched before its
    // loads are read.
    fake = &page(scene->webView);
    EXPECT_EQ(fake->loads, (std::vector<std::string>{"file://" + package() + "/web/login.html"}));
}

TEST_F(SampleWebViewTest, TheDatabaseTestUsesItsOwnDatabaseAndStopsAtAFailingStatement) {
    const std::string appDb = data() + "/vehicle/vehicleinspection.sqlite";
    // This row is the witness: the app's database has a fitting table, so a test run against the
    // wrong file would change it or read from it without any error.
    exec(appDb, "CREATE TABLE example (id INTEGER PRIMARY KEY, name TEXT, dummy INTEGER);"
                "INSERT INTO example (name, dummy) VALUES ('kept', 1);");
    SampleWebView* scene = open();
    ASSERT_NE(scene, nullptr);

    // Its own database is not there: nothing runs, nothing is made, nothing is thrown.
    EXPECT_NO_THROW(scene->testSqlite());
    EXPECT_EQ(count(appDb, "SELECT count(*) FROM example"), 1);
    // The missing database must not be created by the attempt to open it.
    EXPECT_FALSE(fs::exists(data() + "/SampleWebView/vehicle/vehicleinspection.sqlite"));

    // Without table "example" the insert fails and the test ends.
    const std::string own = data() + "/SampleWebView/vehicle/vehicleinspection.sqlite";
    // The file now exists but lacks the table, so this time opening works and the insert is what
    // fails.
    exec(own, "CREATE TABLE other (id INTEGER);");
    EXPECT_NO_THROW(scene->testSqlite());

    // With it, one row goes in and the last one comes out again.
    exec(own, "CREATE TABLE example (id INTEGER PRIMARY KEY, name TEXT, dummy INTEGER);"
              "INSERT INTO example (name, dummy) VALUES ('first', 7);");
    scene->testSqlite();
    // One insert and one delete leave the count where it was, at 1.
    EXPECT_EQ(count(own, "SELECT count(*) FROM example"), 1);
    // The remaining row still has the 7 written above, so the row taken out was the new one and
    // not the first.
    EXPECT_EQ(count(own, "SELECT dummy FROM example"), 7);
    EXPECT_EQ(count(appDb, "SELECT count(*) FROM example"), 1) << "the app's database is untouched";
    // Lets go of the scene's database object before the test ends.
    scene->sqlDB.reset();
}

}  // namespace
