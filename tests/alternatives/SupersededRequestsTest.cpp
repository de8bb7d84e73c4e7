// The earlier small writers and request reads: report names of the day, the custom checklist
// item with its help note, the one-call request, the major-defect test and the look-ups.
#include <stdexcept>

#include "alternatives/QorSqliteTool+Superseded.h"
#include "operations/OperationsFixture.h"

namespace operations_test {
namespace {

// Item 1 of the demo catalogue: sub-codes 11 (minor) and 13 (major).
constexpr const char* kMajorChecked = "11|0|0|20240320101000;13|1|1|20240320101000";
// Entries are separated by ';' and their fields by '|'. Set beside kMajorChecked, only the second
// field changes: it marks the sub-code as found, while the third stays 0 for 11 and 1 for 13. Here
// the major sub-code 13 is listed but not marked, so a test that merely looks for a major entry
// would give the wrong answer.
constexpr const char* kMinorChecked = "11|1|0|20240320101000;13|0|1|20240320101000";
// Answers the marked entry 13 of kMajorChecked. It has one field more, the name before the time,
// so the two kinds of text cannot be split by the same field positions.
constexpr const char* kMajorRepaired = "13|1|1|mechanic1|20240320101500";

class SupersededRequestsTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        writeQueryTables();
    }
    static std::string today() { return DateTime::now().format("yyyyMMdd"); }
    // Id and guid are derived from the name, so rows with different names never share a key.
    void putReportNamed(const std::string& name) {
        inspection_report r;
        r.inspectionid = "name-" + name;
        r.inspectionname = name;
        r.qorguid = "guid-" + name;
        put(r);
    }
};

TEST_F(SupersededRequestsTest, TheDaysReportNamesCountOnFromTodaysHighest) {
    exec("delete from inspection_report");
    EXPECT_EQ(Q::createInspectionName(), today() + "A0001") << "an empty report table";

    // The number 99 is higher than any written for today, so a count that ignored the date part
    // would go on with A0100.
    putReportNamed("20240101A0099");
    EXPECT_EQ(Q::createInspectionName(), today() + "A0001") << "only other days' names";

    putReportNamed(today() + "A0041");
    // Written after A0041 on purpose: the next name must follow the highest number, 41 + 1 = 42,
    // and not the row written last.
    putReportNamed(today() + "A0007");
    // A regular name has 8 date digits, the letter and 4 digits, 13 characters in all. As text
    // this one sorts after A0041, so without a check of the length it would be taken for the
    // highest.
    putReportNamed(today() + "A00411");  // 14 characters: not one of the day's names
    EXPECT_EQ(Q::createInspectionName(), today() + "A0042");
}

TEST_F(SupersededRequestsTest, EachCustomItemGetsItsOwnIdAndOneDefaultHelpNote) {
    const int items = countRows("checklist_item");
    // Kept as text because it is pasted into the query below and turned into a number only for the
    // id checks.
    const std::string highest = value("select max(itemid) from checklist_item");
    // Both calls pass the same values, so an equal name must neither be refused nor reuse the
    // first item's row.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(api().NewMaintenanceItem("Mud flaps", "77", "Mud flaps torn", "Check both sides", 0, 2, 1, 1,
                                             "driver1"));

    EXPECT_EQ(countRows("checklist_item"), items + 2);
    const std::vector<std::string> ids =
        column("select itemid from checklist_item where name='Mud flaps' and itemid>" + highest + " order by itemid");
    // An ASSERT, because the lines below index both ids.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(std::stoi(ids[0]), std::stoi(highest) + 1);
    EXPECT_EQ(std::stoi(ids[1]), std::stoi(highest) + 2);
    for (const std::string& id : ids) {
        // Comparing with a list of one element also proves that there is exactly one note per
        // item. In SQLite '||' gives NULL as soon as one part is NULL, so a column left unset
        // would fail the comparison too.
        EXPECT_EQ(column("select notes || '|' || groupid || '|' || groupname || '|' || local_status || '|' || "
                         "create_by from item_help where itemid=" + id),
                  std::vector<std::string>{"Check both sides|-1|Default|1|driver1"})
            << "item " << id;
        // Follows the link row from the item's guid to the note's guid. A count of 1 rules out
        // both a missing link and a second one.
        EXPECT_EQ(value("select count(*) from guid_rel g join checklist_item c on c.qorguid=g.guid0 join item_help h "
                        "on h.qorguid=g.guid1 where g.table0='checklist_item' and g.table1='item_help' and "
                        "g.local_status=1 and c.itemid=" + id),
                  "1");
    }
    EXPECT_EQ(value("select custom || '|' || trailer || '|' || edit_by || '|' || (create_dt is not null) from "
                    "checklist_item where itemid=" + ids[0]),
              "1|1|driver1|1");
}

TEST_F(SupersededRequestsTest, TheOneCallRequestWritesItsObjectsAndLinksTogether) {
    // The item list ends in a comma: "1,2," must give two objects and no third one for the empty
    // piece.
    ASSERT_TRUE(api().createMaintenaceRequest("B11-1234", "rep-1", "101", "T-101", "1", "1", "1,2,", "driver1"));
    // The work order is the first argument with a "w" put before it, which is how the new request
    // is found here.
    const std::string requestid = value("select requestid from maintenance_request where workorder='wB11-1234'");
    EXPECT_EQ(value("select vehicleid || '|' || inspectionid || '|' || templateid || '|' || itemtype || '|' || "
                    "status || '|' || local_status from maintenance_request where requestid='" + requestid + "'"),
              "101|rep-1|1|1|0|1");
    EXPECT_EQ(column("select itemid from request_object where requestid='" + requestid + "' order by itemid"),
              (std::vector<std::string>{"1", "2"}));
    // Each object has its own link row from the request, so two objects count 2.
    EXPECT_EQ(value("select count(*) from guid_rel g join maintenance_request m on m.qorguid=g.guid0 join "
                    "request_object o on o.qorguid=g.guid1 where m.requestid='" + requestid + "'"),
              "2");

    // A request object that cannot be written leaves no request behind either.
    failInserts("request_object", "NEW.itemid = 9");
    // Counted after the successful call above, so that request is included. Item 1 of the list
    // "1,9" can be written and only item 9 is refused, which shows that a failure part way undoes
    // the whole request.
    const int requests = countRows("maintenance_request");
    EXPECT_FALSE(api().createMaintenaceRequest("B11-5678", "rep-2", "101", "T-101", "1", "1", "1,9", "driver1"));
    EXPECT_EQ(countRows("maintenance_request"), requests);
}

TEST_F(SupersededRequestsTest, AReportIsMajorOnlyWithAnUnrepairedMajorDefect) {
    // Each pair holds the defect text and the repair text of one unit's item row; nullopt leaves
    // that column unset.
    struct Case {
        const char* name;
        std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> units;
        bool major;
    };
    const std::vector<Case> cases = {
        {"no item rows", {}, false},
        {"a minor defect", {{kMinorChecked, std::nullopt}}, false},
        {"a major defect", {{kMinorChecked, std::nullopt}, {kMajorChecked, std::nullopt}}, true},
        {"a repaired major defect", {{kMajorChecked, kMajorRepaired}}, false},
    };
    // Gives each case a report id of its own, so rows of an earlier case cannot change a later
    // answer.
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "major-" + std::to_string(n++);
        std::vector<inspection_object> rows;
        for (const auto& [d, r] : c.units) {
            inspection_object o;
            o.inspectionid = id;
            o.itemid = 1;
            // The row count so far serves as suffix: the third case writes major-2-0 and
            // major-2-1.
            o.inspobjectid = id + "-" + std::to_string(rows.size());
            o.qorguid = o.inspobjectid;
            o.dsubcodemm1 = d;  // a trailer's unit counts as much as the power unit's
            o.rsubcodemm1 = r;
            rows.push_back(o);
        }
        // The first case has no rows, so its report id is asked for without being in the table.
        if (!rows.empty()) put(rows);
        EXPECT_EQ(Q::confirmMajor(id), c.major) << c.name;
        // The outer call gives the same answer as text, "true" or "false", not as a bool.
        EXPECT_EQ(api().confirmMajor(id), c.major ? "true" : "false") << c.name;
    }
}

TEST_F(SupersededRequestsTest, TheRequestLookUps) {
    // Only the requests this test writes: the demo fleet's own of the unit aside.
    exec("delete from request_object where requestid in (select requestid from maintenance_request "
         "where vehicleid = 101)");
    // Must follow the delete above, whose subquery finds the objects through these very requests.
    exec("delete from maintenance_request where vehicleid = 101");
    // A request of unit 101 with an open object for item row io-1 (template 1) and a closed one.
    maintenance_request mr;
    mr.requestid = "req-1";
    mr.requestnum = "M11-90";
    mr.vehicleid = 101;
    mr.status = 0;
    mr.qorguid = "req-guid";
    put(mr);
    inspection_object io;
    io.inspectionid = "rep-1";
    io.inspobjectid = "io-1";
    io.itemid = 1;
    io.templateid = 1;
    io.qorguid = "io-guid";
    put(io);
    request_object open;
    open.reqobjectid = "ro-open";
    open.requestid = "req-1";
    open.itemid = 1;
    open.inspobjectid = "io-1";
    open.status = 0;
    // The second field is 0 and the name field is empty: sub-code 13 is noted but not yet
    // repaired.
    open.rsubcodemm0 = "13|0|1||20240320101000";
    open.create_dt = DateTime::now();
    open.qorguid = "ro-open-guid";
    // A copy that differs only in id, status and guid. Both objects share request, item and item
    // row, so the look-ups can tell them apart by status alone.
    request_object closed = open;
    closed.reqobjectid = "ro-closed";
    closed.status = 1;
    closed.qorguid = "ro-closed-guid";
    put(std::vector<request_object>{open, closed});

    const std::vector<inspection_objectEx> openItems = api().getRequestOpenItemInspobjs("101", "1");
    ASSERT_EQ(openItems.size(), 1u);
    EXPECT_EQ(openItems[0].reqobjectid, "ro-open");
    EXPECT_EQ(openItems[0].inspobjectid, "io-1");
    EXPECT_TRUE(api().getRequestOpenItemInspobjs("101", "2").empty());
    EXPECT_TRUE(api().getRequestOpenItemInspobjs("", "1").empty());

    // One known id in the list is enough; the unknown io-9 does not spoil the match.
    EXPECT_EQ(Q::GetRequestNumByInspObjIds("io-1,io-9", "1"), "M11-90");
    EXPECT_EQ(Q::GetRequestNumByInspObjIds("io-1", "2"), "");
    EXPECT_EQ(Q::getRequestObjectID("io-1"), "ro-open");
    EXPECT_EQ(Q::getRequestObjectID("io-9"), "");
    EXPECT_EQ(Q::getrequestobject("req-1", "1").reqobjectid.has_value(), true);

    // A miss gives back an object with no field set, not an error, so callers have to test
    // reqobjectid.
    const request_object none = Q::getrequestobject("req-1", "99");
    EXPECT_EQ(none.JsonStr(), request_object().JsonStr());
    EXPECT_FALSE(none.reqobjectid || none.requestid || none.itemid || none.status || none.qorguid);

    const std::vector<request_objectEx> noted = Q::getOpenAndCloseNotedRequestItems(101, 1, 1);
    ASSERT_EQ(noted.size(), 1u) << "the closed-repaired object is not listed";
    EXPECT_EQ(noted[0].reqobjectid, "ro-open");
    // The object was stored without dsubcodemm0, so the marked entry for 13 is expected to come
    // from the look-up itself.
    EXPECT_NE(noted[0].dsubcodemm0.value_or("").find("13|1|1|"), std::string::npos) << *noted[0].dsubcodemm0;
    EXPECT_EQ(noted[0].nsc0, "1/c");
    EXPECT_TRUE(Q::getOpenAndCloseNotedRequestItems(std::nullopt, 1, 1).empty());
    // The arguments are not treated alike: a missing unit gives an empty list, a missing last
    // argument throws.
    EXPECT_THROW(Q::getOpenAndCloseNotedRequestItems(101, 1, std::nullopt), std::invalid_argument);
}

TEST_F(SupersededRequestsTest, ALicenceIsMatchedAsAValueOnly) {
    EXPECT_EQ(Q::getTrailerIDFromLicense("TRL-7501"), 201);
    EXPECT_EQ(Q::getTrailerIDFromLicense(""), -1);
    EXPECT_EQ(Q::getTrailerIDFromLicense("NO-SUCH"), -1);
    const int units = countRows("vehicle");
    // If the text became part of the statement, this condition would hold for every row and some
    // id would come back instead of -1.
    EXPECT_EQ(Q::getTrailerIDFromLicense("x' or '1'='1"), -1);
    EXPECT_EQ(Q::getTrailerIDFromLicense("x'; delete from vehicle; --"), -1);
    EXPECT_EQ(countRows("vehicle"), units);
}

TEST_F(SupersededRequestsTest, TemplateObjectsAreWrittenTogetherAndBadTextWritesNothing) {
    const int before = countRows("template_object");
    // An empty list, an object in place of a list and text that does not parse are all answered
    // with false.
    EXPECT_FALSE(api().NewTemplateObjects("[]"));
    EXPECT_FALSE(api().NewTemplateObjects("{\"templateid\": 1}"));
    EXPECT_FALSE(api().NewTemplateObjects("not json"));
    EXPECT_EQ(countRows("template_object"), before);

    ASSERT_TRUE(api().NewTemplateObjects(
        R"([{"inspectionid": "rep-7", "templateid": 1, "itemid": 3, "itemtype": 1, "forwardto": 2,
             "create_by": "driver1", "edit_by": "driver1"},
            {"inspectionid": "rep-7", "templateid": 1, "itemid": 4}])"));
    // The second object gives neither itemtype nor create_by: the first is stored as NULL, hence
    // the coalesce, the second as empty text, since a NULL there would turn the whole line into
    // NULL. Status and guid are filled in although the JSON names neither.
    EXPECT_EQ(column("select itemid || '|' || coalesce(itemtype, 'NULL') || '|' || create_by || '|' || local_status "
                     "|| '|' || (qorguid is not null) from template_object where inspectionid='rep-7' order by itemid"),
              (std::vector<std::string>{"3|1|driver1|1|1", "4|NULL||1|1"}));
}

}  // namespace
}  // namespace operations_test
