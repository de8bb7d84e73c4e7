/*
 * Runs the start-up copy of the packaged seed files on a host component made by hand, without
 * loading a scene. The list in cfg.txt names paths separated by commas, and each is brought from
 * the package into the data folder, by a plain copy or, when the package is reachable only by
 * address, through UnDestoryWrapper::fileDownload. The tests judge the files, two preference flags
 * and how often the continuation ran: KeyIsAsync becomes -1 once a file was copied, and
 * KeyIsAsyncAllSuccess becomes 0 when the database was. List and package must be written before
 * copy(), and a download's result shows only after further frames.
 */
#include <gtest/gtest.h>

#include "PersistentHostFixture.h"
#include "SeedDatabases.h"
#include "data/ConstVar.h"
#include "data/QorSqliteTool.h"

using namespace host_fixture;
using seed_databases::markerDatabase;

namespace {

// A download that lasts until the test ends it, successfully with a body or as a failure that
// leaves a partial answer behind (as a transfer cut off half-way would).
struct FakeDownloads {
    // Shared between the waiting routine and the test: the routine fills in the addresses and the
    // test decides the ending.
    struct Transfer {
        std::string url, path;
        bool finished = false;
        bool succeed = false;
        std::string body;
    };
    std::vector<std::shared_ptr<Transfer>> transfers;

    // Nothing is written here. The routine sees the finished mark when it next resumes, so a test
    // has to step frames before it looks at files or flags. An index without a transfer throws.
    void finish(std::size_t i, bool succeed, std::string body = "") {
        transfers.at(i)->succeed = succeed;
        transfers.at(i)->body = std::move(body);
        transfers.at(i)->finished = true;
    }
};

// The arguments are taken by value because they must survive the waits between frames, long after
// the caller has returned. The routine keeps its own share of the transfer, so clearing the list
// does not pull it away; the FakeDownloads object itself is used only before the first wait.
platform::Routine fakeDownload(FakeDownloads* fake, std::string url, std::string path, std::shared_ptr<bool> ok) {
    auto transfer = std::make_shared<FakeDownloads::Transfer>();
    transfer->url = url;
    transfer->path = path;
    fake->transfers.push_back(transfer);
    while (!transfer->finished) co_await platform::nextFrame();
    std::ofstream(path, std::ios::binary) << (transfer->succeed ? transfer->body : std::string("partial"));
    *ok = transfer->succeed;
}

class SeedCopyTest : public PersistentHostTest {
protected:
    // The engine is made before the node that lives in it, and the node persists like that of the
    // real host.
    void SetUp() override {
        PersistentHostTest::SetUp();
        engine();
        hostNode = &platform::createNode("Host");
        hostNode->persistAcrossScenes();
        copier = &hostNode->addComponent<UnDestoryWrapper>();
    }

    void seedList(const std::string& list) { writeFile(resources() + "/cfg.txt", list); }
    void packaged(const std::string& path, const std::string& bytes) { writeFile(package() + "/" + path, bytes); }
    std::string target(const std::string& path) const { return data() + "/" + path; }
    bool hasTarget(const std::string& path) const { return fs::exists(target(path)); }
    // Shifts a file's modification time into the past, so that a test can decide which of two
    // files is older without waiting.
    static void setAge(const std::string& path, int secondsAgo) {
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }
    // Runs the copy; the number of times its continuation ran so far is in `ended`.
    void copy() {
        copier->CopyLocalData([this] { ++ended; });
    }
    bool flagged(std::string_view key) const { return AppTool::HasKey(std::string(key)); }
    int flag(std::string_view key) const { return AppTool::GetInt(std::string(key)); }

    platform::Node* hostNode = nullptr;
    UnDestoryWrapper* copier = nullptr;
    // A counter rather than a flag, so that a continuation called twice is noticed as well as one
    // that is not called.
    int ended = 0;
    // Databases are real files: the copy checks the database it ends with.
    const std::string seedDatabase = markerDatabase("seed database");
    const std::string usersDatabase = markerDatabase("the user's data");
};

// Neither target folder exists beforehand, so the copy has to create both. The list holds the
// database and another file, and therefore both flags are set.
TEST_F(SeedCopyTest, MissingFilesAreCopiedWithTheirFoldersAndTheFlagsSet) {
    seedList("vehicle/vehicleinspection.sqlite,pdf/Schedule1.pdf");
    packaged("vehicle/vehicleinspection.sqlite", seedDatabase);
    packaged("pdf/Schedule1.pdf", "%PDF schedule");

    copy();

    EXPECT_EQ(ended, 1);  // plain copies finish before CopyLocalData returns
    EXPECT_EQ(readFile(target("vehicle/vehicleinspection.sqlite")), seedDatabase);
    EXPECT_EQ(readFile(target("pdf/Schedule1.pdf")), "%PDF schedule");
    EXPECT_EQ(flag(ConstVar::KeyIsAsync), -1);
    EXPECT_EQ(flag(ConstVar::KeyIsAsyncAllSuccess), 0);
    // The log entry names the source and then the target, separated by a carriage return and a
    // line feed.
    EXPECT_NE(logText().find("copy for Ios==> " + package() + "/pdf/Schedule1.pdf\r\n" + target("pdf/Schedule1.pdf")),
              std::string::npos);
}

// Three existing targets, three reasons. Old.pdf is an hour older than its packaged copy and is
// replaced; Current.pdf is newer than its packaged copy, which is set back an hour, and stays. The
// database is an hour old as well, yet it stays, because replacing it would discard the user's
// data.
TEST_F(SeedCopyTest, WhatIsInPlaceStaysUnlessAnOtherFileIsOlderThanItsPackagedCopy) {
    seedList("vehicle/vehicleinspection.sqlite,pdf/Old.pdf,pdf/Current.pdf");
    packaged("vehicle/vehicleinspection.sqlite", markerDatabase("newer seed"));
    packaged("pdf/Old.pdf", "new old");
    packaged("pdf/Current.pdf", "packaged current");
    writeFile(target("vehicle/vehicleinspection.sqlite"), usersDatabase);
    writeFile(target("pdf/Old.pdf"), "stale");
    writeFile(target("pdf/Current.pdf"), "kept current");
    setAge(target("vehicle/vehicleinspection.sqlite"), 3600);
    setAge(target("pdf/Old.pdf"), 3600);
    setAge(package() + "/pdf/Current.pdf", 3600);

    copy();

    EXPECT_EQ(ended, 1);
    EXPECT_EQ(readFile(target("vehicle/vehicleinspection.sqlite")), usersDatabase);
    EXPECT_EQ(readFile(target("pdf/Old.pdf")), "new old");
    EXPECT_EQ(readFile(target("pdf/Current.pdf")), "kept current");
    // Replacing Old.pdf alone is enough to set this flag.
    EXPECT_EQ(flag(ConstVar::KeyIsAsync), -1);
    EXPECT_FALSE(flagged(ConstVar::KeyIsAsyncAllSuccess));  // the database itself was not copied
}

// A target that exists would normally keep the seed away, but one of zero bytes holds no data to
// protect, so the seed replaces it and resets the flag as for a missing database.
TEST_F(SeedCopyTest, AnEmptyDatabaseFileCountsAsMissing) {
    seedList("vehicle/vehicleinspection.sqlite");
    packaged("vehicle/vehicleinspection.sqlite", seedDatabase);
    writeFile(target("vehicle/vehicleinspection.sqlite"), "");

    copy();

    EXPECT_EQ(readFile(target("vehicle/vehicleinspection.sqlite")), seedDatabase);
    EXPECT_EQ(flag(ConstVar::KeyIsAsyncAllSuccess), 0);
}

TEST_F(SeedCopyTest, EntriesAreUsedUntrimmedAndMissingSourcesAreSkippedQuietly) {
    // The blank after the comma is part of the second path; the third is not packaged.
    seedList("a.txt, b.txt,absent/c.txt");
    // The package holds both "b.txt" and " b.txt" with different contents, so a list that was
    // trimmed would fetch the wrong one and be noticed.
    packaged("a.txt", "a");
    packaged(" b.txt", "blank b");
    packaged("b.txt", "plain b");

    copy();

    EXPECT_EQ(ended, 1);
    EXPECT_EQ(readFile(target("a.txt")), "a");
    EXPECT_EQ(readFile(target(" b.txt")), "blank b");
    EXPECT_FALSE(hasTarget("b.txt"));
    // The folder of a missing source is not created either.
    EXPECT_FALSE(fs::exists(target("absent")));
    EXPECT_FALSE(flagged(ConstVar::KeyIsAsyncAllSuccess));
}

// The target is written after its packaged copy and so is not older. With no file copied the flag
// stays unset, but the continuation must run all the same, since start-up waits for it.
TEST_F(SeedCopyTest, NothingToCopyStillEndsOnceAndSetsNoFlag) {
    seedList("pdf/Schedule1.pdf");
    packaged("pdf/Schedule1.pdf", "x");
    writeFile(target("pdf/Schedule1.pdf"), "x");

    copy();

    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(flagged(ConstVar::KeyIsAsync));
}

class SeedDownloadTest : public SeedCopyTest {
protected:
    // The package path becomes an address, which sends the copy through fileDownload instead of a
    // plain file copy. Each request is recorded in downloads and stays open until the test
    // finishes it.
    void SetUp() override {
        SeedCopyTest::SetUp();
        platform::setPackagedFilesPath("jar:file:///data/app/base.apk!/assets");
        UnDestoryWrapper::fileDownload = [this](std::string url, std::string path, std::shared_ptr<bool> ok) {
            return fakeDownload(&downloads, std::move(url), std::move(path), std::move(ok));
        };
        seedList("vehicle/vehicleinspection.sqlite,pdf/Schedule 1.pdf");
    }
    // The count of running copies is read under the same lock the host declares for its shared
    // state, so the test does not look at it in the middle of a change.
    int runningCopies() {
        std::lock_guard lock(UnDestoryWrapper::lockobj);
        return copier->copyCount;
    }
    FakeDownloads downloads;
};

// Transfers are numbered in list order, the database 0 and the PDF 1. With the database last,
// finish(1) takes the count from 2 to 1 and must not end the copy; finish(0) takes it to 0 and
// ends it once.
TEST_F(SeedDownloadTest, TwoDownloadsEndOnceAfterTheSecondWhicheverFinishesLast) {
    for (const bool databaseFirst : {true, false}) {
        SCOPED_TRACE(databaseFirst ? "database first" : "database last");
        downloads.transfers.clear();
        ended = 0;
        fs::remove_all(data() + "/vehicle");
        fs::remove_all(data() + "/pdf");
        // Clears the flags of the first round, which would otherwise satisfy the checks of the
        // second.
        AppTool::DeleteAll();

        copy();
        ASSERT_EQ(downloads.transfers.size(), 2u);
        EXPECT_EQ(downloads.transfers[0]->url, "jar:file:///data/app/base.apk!/assets/vehicle/vehicleinspection.sqlite");
        // The blank in the name is encoded as %20 for the request only. The target file and the
        // log entry keep the plain blank.
        EXPECT_EQ(downloads.transfers[1]->url, "jar:file:///data/app/base.apk!/assets/pdf/Schedule%201.pdf");
        EXPECT_EQ(runningCopies(), 2);
        EXPECT_EQ(ended, 0);

        downloads.finish(databaseFirst ? 0 : 1, true, databaseFirst ? seedDatabase : "%PDF");
        step().frames(2);
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(runningCopies(), 1);

        downloads.finish(databaseFirst ? 1 : 0, true, databaseFirst ? "%PDF" : seedDatabase);
        step().frames(2);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(runningCopies(), 0);
        EXPECT_EQ(readFile(target("vehicle/vehicleinspection.sqlite")), seedDatabase);
        EXPECT_EQ(readFile(target("pdf/Schedule 1.pdf")), "%PDF");
        EXPECT_EQ(flag(ConstVar::KeyIsAsync), -1);
        EXPECT_EQ(flag(ConstVar::KeyIsAsyncAllSuccess), 0);
        // More frames give a second, unwanted call of the continuation time to appear.
        step().frames(5);
        EXPECT_EQ(ended, 1);
    }
    EXPECT_NE(logText().find("copyfor Android==> jar:file:///data/app/base.apk!/assets/pdf/Schedule 1.pdf"),
              std::string::npos);
}

TEST_F(SeedDownloadTest, AFailedDownloadLeavesNoTargetAndNoFlagButTheCopyStillEnds) {
    copy();
    ASSERT_EQ(downloads.transfers.size(), 2u);
    // The answer is written beside the target, never into it.
    EXPECT_NE(downloads.transfers[0]->path, target("vehicle/vehicleinspection.sqlite"));

    downloads.finish(0, false);
    downloads.finish(1, false);
    step().frames(2);

    // Both failures count as finished, otherwise one file that cannot be fetched would hold up the
    // start for good.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(hasTarget("vehicle/vehicleinspection.sqlite"));
    EXPECT_FALSE(hasTarget("pdf/Schedule 1.pdf"));
    EXPECT_TRUE(fs::is_empty(data() + "/vehicle"));  // no partial answer left behind either
    EXPECT_FALSE(flagged(ConstVar::KeyIsAsync));
    EXPECT_FALSE(flagged(ConstVar::KeyIsAsyncAllSuccess));
}

// Each flag depends on its own file's success: the PDF sets the general one, while the failed
// database leaves its own unset even though the copy has ended.
TEST_F(SeedDownloadTest, OnlyTheDownloadThatArrivedSetsItsFlags) {
    copy();
    downloads.finish(0, false);  // the database
    downloads.finish(1, true, "%PDF");
    step().frames(2);

    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(hasTarget("vehicle/vehicleinspection.sqlite"));
    EXPECT_EQ(readFile(target("pdf/Schedule 1.pdf")), "%PDF");
    EXPECT_EQ(flag(ConstVar::KeyIsAsync), -1);
    EXPECT_FALSE(flagged(ConstVar::KeyIsAsyncAllSuccess));
}

// With both targets in place no request is made, so the continuation has already run when copy()
// returns and no frame needs stepping.
TEST_F(SeedDownloadTest, AnExistingTargetIsNotFetchedAgain) {
    writeFile(target("vehicle/vehicleinspection.sqlite"), usersDatabase);
    writeFile(target("pdf/Schedule 1.pdf"), "%PDF");

    copy();

    EXPECT_TRUE(downloads.transfers.empty());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(readFile(target("vehicle/vehicleinspection.sqlite")), usersDatabase);
}

// Each run waits for its own downloads. Transfers 0 and 1 belong to the first run and 2 to the
// second, so finishing the first two raises ended to 1, and only the third raises it to 2. A count
// shared by both runs would mix up these endings.
TEST_F(SeedDownloadTest, DownloadsOfAnEarlierRunDoNotEndALaterOne) {
    copy();  // run 1: two downloads under way
    fs::create_directories(data() + "/pdf");
    writeFile(target("pdf/Schedule 1.pdf"), "%PDF");
    copy();  // run 2: only the database is still missing
    ASSERT_EQ(downloads.transfers.size(), 3u);

    downloads.finish(0, true, seedDatabase);
    downloads.finish(1, true, "%PDF");
    step().frames(2);
    EXPECT_EQ(ended, 1);  // run 1 only

    downloads.finish(2, true, seedDatabase);
    step().frames(2);
    EXPECT_EQ(ended, 2);
}

TEST_F(SeedCopyTest, TheTransportFetchesFromAnAddressedPackage) {
    // A package reachable only by address, served here as file addresses, through the real
    // transport: whole files arrive, a missing one leaves nothing behind.
    seedList("vehicle/vehicleinspection.sqlite,pdf/Schedule 1.pdf,pdf/Absent.pdf");
    packaged("vehicle/vehicleinspection.sqlite", seedDatabase);
    packaged("pdf/Schedule 1.pdf", "%PDF");
    platform::setPackagedFilesPath("file://" + package());

    copy();
    // The real transport finishes after an unknown number of frames, so the loop polls for the end
    // and gives up after 600.
    for (int i = 0; i < 600 && ended == 0; ++i) step().frames(1);

    EXPECT_EQ(ended, 1);
    EXPECT_EQ(readFile(target("vehicle/vehicleinspection.sqlite")), seedDatabase);
    EXPECT_EQ(readFile(target("pdf/Schedule 1.pdf")), "%PDF");
    EXPECT_FALSE(fs::exists(target("pdf/Absent.pdf")));
    // Exactly one entry, the PDF that arrived, so the missing file left no partial download under
    // another name either.
    EXPECT_EQ(std::distance(fs::directory_iterator(data() + "/pdf"), fs::directory_iterator()), 1);
    EXPECT_EQ(flag(ConstVar::KeyIsAsyncAllSuccess), 0);
}

TEST_F(SeedCopyTest, TheJournalsOfALostDatabaseNeverReachTheNewSeed) {
    // SQLite reads a -wal beside a file as part of it: the rows of the lost file, pick dates
    // among them, would come back over the fresh seed. Both ways a seed arrives.
    for (const bool addressed : {false, true}) {
        SCOPED_TRACE(addressed ? "fetched by address" : "plain copy");
        seedList("vehicle/vehicleinspection.sqlite");
        packaged("vehicle/vehicleinspection.sqlite", seedDatabase);
        FakeDownloads downloads;
        if (addressed) {
            platform::setPackagedFilesPath("jar:file:///data/app/base.apk!/assets");
            UnDestoryWrapper::fileDownload = [&downloads](std::string url, std::string path, std::shared_ptr<bool> ok) {
                return fakeDownload(&downloads, std::move(url), std::move(path), std::move(ok));
            };
        }
        const std::string db = target("vehicle/vehicleinspection.sqlite");
        fs::create_directories(data() + "/vehicle");
        // Leaves the journals of a database holding an extra row, but not the database file. The
        // check below makes sure that the -wal is really there, since without it the test would
        // prove nothing.
        seed_databases::leaveJournals(db, seedDatabase, "INSERT INTO marker VALUES ('a lost row');", false);
        ASSERT_TRUE(fs::exists(db + "-wal"));
        ended = 0;

        copy();
        if (addressed) {
            ASSERT_EQ(downloads.transfers.size(), 1u);
            downloads.finish(0, true, seedDatabase);
            step().frames(2);
        }

        EXPECT_EQ(ended, 1);
        // Reading through SQLite matters here: a -wal left beside the seed would be applied on
        // opening and could bring the lost row back, which comparing the bytes of the main file
        // would not show.
        EXPECT_EQ(seed_databases::column(db, "select name from marker"), std::vector<std::string>{"seed database"});
        EXPECT_EQ(flag(ConstVar::KeyIsAsyncAllSuccess), 0);

        fs::remove_all(data() + "/vehicle");
        platform::setPackagedFilesPath(package());
        // The lambda refers to the downloads object of this pass, which ends with the pass, so it
        // must not stay installed.
        UnDestoryWrapper::fileDownload = nullptr;
        // A new component gives the second pass a host that has not run a copy yet, as at the
        // start of the app.
        copier->destroyNow();
        copier = &hostNode->addComponent<UnDestoryWrapper>();
    }
}

// Without a list there is nothing to copy, but the continuation still has to run, or the scene
// waiting for it would not start. The log entry is then the only trace of the problem.
TEST_F(SeedCopyTest, AMissingSeedListIsLoggedAndTheCopyStillEnds) {
    fs::remove(resources() + "/cfg.txt");
    copy();
    EXPECT_EQ(ended, 1);
    EXPECT_NE(logText().find("the packaged seed list \"cfg\" is missing"), std::string::npos);
}

}  // namespace
