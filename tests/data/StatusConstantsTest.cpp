/*
 * Pins down how status, item type and category codes are classified, both in C++ predicates and in
 * the SQL fragments that do the same job inside queries. Tables of codes drive the predicates, and
 * a small in-memory table shows which rows a fragment selects. The two sides must agree, so a
 * changed threshold has to be changed in both.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "data/ItemType.h"
#include "data/ReqObjStatus.h"
#include "data/RequestStatus.h"
#include "data/TruckTrailerInd.h"

TEST(StatusConstantsTest, StatusTests) {
    struct Case {
        int status;
        bool reqObjOpen, reqObjRepaired, requestOpen;
    };
    // The two status scales differ: a request object is open up to 0 and repaired from 1, while a
    // request stays open through 5. Status 4 is thus repaired for the one and still open for the
    // other.
    const Case cases[] = {
        {-1, true, false, true}, {0, true, false, true},  {1, false, true, true},
        {4, false, true, true},  {5, false, true, true},  {6, false, true, false},
        {7, false, true, false}, {8, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(ReqObjStatus::isOpen(c.status), c.reqObjOpen);
        EXPECT_EQ(ReqObjStatus::isRepaire(c.status), c.reqObjRepaired);
        EXPECT_EQ(RequestStatus::isOpen(c.status), c.requestOpen);
    }
    // Code 4 is closed without an issue, not closed noted. The noted code also differs by scale: 8
    // for requests, where 3 does not count.
    EXPECT_TRUE(ReqObjStatus::isClosedNoiisue(4));
    EXPECT_FALSE(ReqObjStatus::isClosedNoted(4));
    EXPECT_TRUE(RequestStatus::isClosedNoted(8));
    EXPECT_FALSE(RequestStatus::isClosedNoted(3));
}

TEST(StatusConstantsTest, ItemTypeWords) {
    struct IntCase {
        std::optional<int> type;
        const char* word;
    };
    // 1 and 2 have words of their own; null, negative and unknown types fall back to "Minor".
    for (const IntCase& c : {IntCase{std::nullopt, "Minor"}, IntCase{0, "Minor"}, IntCase{1, "Major"},
                             IntCase{2, "Maintenance"}, IntCase{7, "Minor"}, IntCase{-1, "Minor"}}) {
        SCOPED_TRACE(c.type.value_or(-99));
        EXPECT_EQ(ItemType::returnString(c.type), c.word);
    }
    struct TextCase {
        std::optional<std::string> code;
        const char* word;
    };
    // The whole text must be a number after trimming, so "1x" is "Minor" and not "Major". A sign
    // is accepted, and a number too large for an int falls back too.
    for (const TextCase& c : {TextCase{"1", "Major"}, TextCase{" 2 ", "Maintenance"}, TextCase{"+1", "Major"},
                              TextCase{"x", "Minor"}, TextCase{"1x", "Minor"}, TextCase{"", "Minor"},
                              TextCase{"99999999999", "Minor"}, TextCase{std::nullopt, "Minor"}}) {
        SCOPED_TRACE(c.code.value_or("<null>"));
        EXPECT_EQ(ItemType::returnString(c.code), c.word);
    }
}

// The fragments are pasted after a table alias by the data operations, so they must be valid
// conditions on an aliased column and select exactly the rows their names promise.
TEST(StatusConstantsTest, SqlFragmentsSelectTheirRowsBehindAnAlias) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "create table t(id integer, status integer, categoryid integer);"
                           "insert into t values (1,-1,-2),(2,0,-1),(3,2,0),(4,3,5),(5,6,1),(6,8,0);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Returns the matching ids joined in order; they are single digits, so "12" means rows 1 and
    // 2. The "d." prefix binds to the start of the fragment, which therefore has to begin with a
    // column name.
    auto ids = [db](const std::string& fragment) {
        const std::string sql = "select d.id from t d where d." + fragment + " order by d.id";
        sqlite3_stmt* stmt = nullptr;
        std::string out;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) out += std::to_string(sqlite3_column_int(stmt, 0));
        sqlite3_finalize(stmt);
        return out;
    };
    EXPECT_EQ(ids(ReqObjStatus::getSQLIsOpen()), "12");
    EXPECT_EQ(ids(ReqObjStatus::getClosedNoted()), "4");
    EXPECT_EQ(ids(RequestStatus::getSQLIsOpen()), "1234");
    EXPECT_EQ(ids(RequestStatus::getClosedNoted()), "6");
    // Rows 3 and 6 share category 0 but only row 3, with status 2, is left out, so this fragment
    // tests the status.
    EXPECT_EQ(ids(TruckTrailerInd::getTrailerInservice()), "12456");
    EXPECT_EQ(ids(TruckTrailerInd::getTrailerSQL()), "36");
    // Categories -2, -1 and 0 match here, while the fragment above takes 0 alone and the one below
    // leaves out only -2.
    EXPECT_EQ(ids(TruckTrailerInd::getTrailerAndAttachmentsSQL()), "1236");
    EXPECT_EQ(ids(TruckTrailerInd::containsTrailerSQL()), "23456");
    // Not a condition that drops trailers: both flags give the same list.
    EXPECT_EQ(TruckTrailerInd::excludeTrailerSQL(), TruckTrailerInd::containsTrailerSQL());
    EXPECT_EQ(ReqObjStatus::getSQLIsOpen(), "status <= 0");
    EXPECT_EQ(RequestStatus::getSQLIsOpen(), "status < 6");
    EXPECT_EQ(TruckTrailerInd::getTrailerCategoryIDStr(), std::to_string(TruckTrailerInd::getTrailerCategoryID()));
    sqlite3_close(db);
}
