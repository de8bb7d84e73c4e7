// A completed report travels from one device to another: this process (device A) writes it
// through the row classes with its items, a photo and a note with a photo, and synchronises;
// the built app on a fresh data folder (device B) synchronises from the same server and then
// holds the rows, the report's photo and its thumbnail, and its next upload sends none of them.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/inspection_notes.h"
#include "data/inspection_object.h"
#include "data/inspection_report.h"
#include "sync_integration/AppProcess.h"
#include "sync_integration/IntegrationFixture.h"

namespace sync_integration {
namespace {

using namespace std::chrono_literals;

// Checks the upload marks from end to end: device A is the fixture's own database in this process,
// device B a separate application process, and the fixture's server is their only link. The rows
// start with local_status 1, A's synchronisation brings it to 0, and B must store them with 0 too,
// so that its own upload finds nothing to send. The order matters: A's file posts must have
// finished before the request log is cleared, because the closing checks read that log as B's
// alone.
class RoundTripTest : public IntegrationTest {
protected:
    template <class T>
    void put(const std::vector<T>& rows) {
        // The two lists run in parallel: a row's parameter set is appended first and then filled
        // by GetInsertSql, so statements[i] belongs to parameters[i].
        std::vector<std::string> statements;
        std::vector<SqliteParameters> parameters;
        for (const T& row : rows) {
            parameters.emplace_back();
            statements.push_back(row.GetInsertSql(parameters.back()));
        }
        // A failure here leaves only this helper; the test is marked as failed but carries on in
        // the caller.
        ASSERT_TRUE(Q::updateDataToSqliteDB(statements, "round trip", parameters));
    }
    void photo(const std::string& name, unsigned seed) {
        // The file takes the bare name that the row carries, and must exist before the
        // synchronisation that sends it.
        std::ofstream(Q::getAttachmentsPath() + "/" + name, std::ios::binary) << fleet::makeJpegPhoto(320, 240, seed);
    }
};

TEST_F(RoundTripTest, ACompletedReportGoesFromOneDeviceToAnother) {
    const std::vector<std::string> tables{"inspection_report", "inspection_object", "inspection_notes"};
    model().setUploadTables(tables);
    model().setDownloadTables(tables);
    const DateTime made = *DateTime::parseExact("2024-03-20 09:15:00", "yyyy-MM-dd HH:mm:ss");

    inspection_report report;
    report.inspectionid = "10001170000000001";
    report.qorguid = "rt-report";
    report.vehicleid = 101;
    report.vehiclename = "T-101";
    report.status = 1;
    report.inspectresult = 1;
    report.attatchment = "rt-report.jpg";
    report.create_dt = made;
    report.edit_dt = made;
    report.local_status = 1;
    std::vector<inspection_object> items;
    for (int i = 1; i <= 3; ++i) {
        inspection_object item;
        item.inspectionid = report.inspectionid;
        // Gives 10001170000000011 to 10001170000000013, which cannot collide with the report's id
        // ending in 0001.
        item.inspobjectid = "1000117000000001" + std::to_string(i);
        item.itemid = i;
        item.templateid = 1;
        item.status = 1;
        item.qorguid = "rt-item-" + std::to_string(i);
        item.local_status = 1;
        items.push_back(item);
    }
    inspection_notes note;
    note.id = "1000117000000009";
    // The note hangs on the second item, so its itemid of 2 has to agree with items[1].
    note.inspobjectid = items[1].inspobjectid;
    note.itemid = 2;
    note.vehicleid = 101;
    note.notes = "Left marker lamp cracked";
    note.notetype = 0;
    note.photos = "rt-note.jpg";
    note.create_dt = made;
    note.qorguid = "rt-note";
    note.local_status = 1;
    photo("rt-report.jpg", 5);
    photo("rt-note.jpg", 6);
    put(std::vector{report});
    put(items);
    put(std::vector{note});

    // Device A: its run puts the rows and both files on the server.
    EXPECT_EQ(fullSync(true), "0");
    // The run's result can arrive before the photos do, so the test waits for both posts: one for
    // the report's photo, one for the note's.
    ASSERT_TRUE(runUntil([&] { return failedUploads().empty() && requests("postattachdata").size() == 2; }));
    // A logged request may still be in progress; the server's files are looked at only once both
    // are finished.
    ASSERT_TRUE(runUntil([&] {
        for (const auto& r : requests("postattachdata"))
            if (!r.finished) return false;
        return true;
    }));
    // With union all the three equal counts stay three rows; a plain union would fold them into a
    // single 0.
    EXPECT_EQ(column("select count(*) from inspection_report where local_status > 0 union all"
                     " select count(*) from inspection_object where local_status > 0 union all"
                     " select count(*) from inspection_notes where local_status > 0"),
              (std::vector<std::string>{"0", "0", "0"}));
    for (const char* name : {"rt-report.jpg", "rt-note.jpg"})
        EXPECT_TRUE(model().file(fleet::FileKind::Attachment, name)) << name;

    // Device B: another data folder from a fresh seed; two runs, the second upload-only.
    AppProcess b(fs::path(::testing::TempDir()) / ("vi-round-trip-" + std::to_string(::getpid())), server().baseUrl(),
                 server().caCertPath().string());
    // From here on the log holds B's requests only, which the two checks on posts at the end
    // depend on.
    server().log().clear();
    ASSERT_EQ(b.run("scene SceneIndex\nsync autoall\nexpect-sync \"0\"\nsync upload\nexpect-sync \"0\"\n"), 0) << b.output();
    const auto bRows = [&](const std::string& sql) { return seed_databases::column(b.dbPath(), sql); };
    EXPECT_EQ(bRows("select qorguid || '|' || attatchment || '|' || status || '|' || local_status from inspection_report"
                    " where inspectionid = '10001170000000001'"),
              std::vector<std::string>{"rt-report|rt-report.jpg|1|0"});
    // The inner select sorts by itemid so that the joined text follows the item order rather than
    // the order of storage.
    EXPECT_EQ(bRows("select group_concat(qorguid || ':' || local_status, ',') from (select * from inspection_object"
                    " where inspectionid = '10001170000000001' order by itemid)"),
              std::vector<std::string>{"rt-item-1:0,rt-item-2:0,rt-item-3:0"});
    EXPECT_EQ(bRows("select notes || '|' || photos || '|' || local_status from inspection_notes where qorguid = 'rt-note'"),
              std::vector<std::string>{"Left marker lamp cracked|rt-note.jpg|0"});
    EXPECT_EQ(seed_databases::readBytes(b.attachments() / "rt-report.jpg"), *model().file(fleet::FileKind::Attachment, "rt-report.jpg"));
    EXPECT_TRUE(fs::exists(b.attachments() / "rt-report_small.jpg"));
    EXPECT_EQ(bRows("pragma integrity_check"), std::vector<std::string>{"ok"});

    // B's upload sent none of what it received.
    for (const auto& post : requests("postsynchrodata")) {
        ASSERT_TRUE(post.json);
        const std::string table = (*post.json)["tablename"];
        const std::string data = (*post.json)["tabledata"];
        // The guids and photo names given above begin with rt-, so one search finds any of them;
        // the message is cut to 200 characters to stay readable.
        EXPECT_EQ(data.find("rt-"), std::string::npos) << table << ": " << data.substr(0, 200);
    }
    EXPECT_TRUE(requests("postattachdata").empty());
    // The path is built again from the same parts as B's folder above, and the two must stay equal
    // for the clean-up to reach it.
    fs::remove_all(fs::path(::testing::TempDir()) / ("vi-round-trip-" + std::to_string(::getpid())));
}

}  // namespace
}  // namespace sync_integration
