/*
 * Exercises the in-memory helpers for rows: copying, sorting by a named property, the list and
 * dictionary wrappers, and filling defaults. Values are built by hand, passed through a helper and
 * compared by field, order or JSON text, so no database is involved. The tests share no state and
 * can run in any order. Properties are looked up by name at run time: an unknown property makes
 * rows compare as equal or is ignored when filling a default, while an unknown class name throws.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ExampleRows.h"
#include "data/ModelCopy.h"
#include "data/Reverser.h"
#include "data/SampleDictionary.h"
#include "data/Serialization.h"

TEST(ModelUtilitiesTest, CopiesShareWhatTheRowRefersTo) {
    demo_options o;
    o.name = "a";
    o.count = 3;
    o.rows = std::make_shared<std::vector<demo_checkout>>(1);
    const demo_options copy = ModelCopy::CopyModel(o);
    // Equal JSON would hold for a deep copy as well; the pointer comparison after it settles that
    // the list is shared.
    EXPECT_EQ(copy.JsonStr(), o.JsonStr());
    EXPECT_EQ(copy.rows, o.rows);  // the same list object
}

TEST(ModelUtilitiesTest, CopyPropertyFillsAnExtendedRowFromItsBase) {
    demo_checkout base;
    base.id = "1";
    base.vehicleid = 9;
    demo_checkoutEx ex;
    ex.vehiclename = "T";
    ex.notes = "old";
    ex.local_status = 5;
    // With false, unset source values are skipped. local_status still goes from 5 to 1, because a
    // new base row carries 1, and vehiclename is untouched because the base has no such property.
    ModelCopy::CopyProperty(base, ex, false);
    EXPECT_EQ(ex.id, "1");
    EXPECT_EQ(ex.vehicleid, 9);
    EXPECT_EQ(ex.notes, "old");  // no value in the source leaves the target alone
    EXPECT_EQ(ex.local_status, 1);
    EXPECT_EQ(ex.vehiclename, "T");
    ModelCopy::CopyProperty(base, ex, true);
    EXPECT_EQ(ex.notes, std::nullopt);
}

TEST(ModelUtilitiesTest, ReverserSortsByANamedPropertyWithoutRegardToCase) {
    std::vector<demo_checkout> rows(4);
    rows[0].notes = "gamma";
    rows[1].notes = "alpha";
    rows[3].notes = "Beta";
    // rows[2] has no notes and sorts before the texts. Plain byte order would put Beta ahead of
    // alpha.
    std::sort(rows.begin(), rows.end(), Reverser<demo_checkout>("notes"));
    std::vector<std::string> order;
    for (const auto& r : rows) order.push_back(r.notes.value_or("(none)"));
    EXPECT_EQ(order, (std::vector<std::string>{"(none)", "alpha", "Beta", "gamma"}));

    std::sort(rows.begin(), rows.end(), Reverser<demo_checkout>("notes", ReverserInfo::Direction::DESC));
    order.clear();
    for (const auto& r : rows) order.push_back(r.notes.value_or("(none)"));
    EXPECT_EQ(order, (std::vector<std::string>{"gamma", "Beta", "alpha", "(none)"}));

    demo_checkout a, b;
    a.checkout_time = DateTime::fromParts(2024, 1, 1);
    b.checkout_time = DateTime::fromParts(2023, 1, 1);
    EXPECT_GT(Reverser<demo_checkout>(a, "checkout_time", ReverserInfo::Direction::ASC).Compare(a, b), 0);
    EXPECT_EQ(Reverser<demo_checkout>("nosuch").Compare(a, b), 0);
}

TEST(ModelUtilitiesTest, AReverserByClassNameReadsThatClassesProperty) {
    std::vector<demo_checkoutEx> rows(3);
    rows[0].notes = "gamma";
    rows[0].vehiclename = "T-1";
    rows[1].notes = "alpha";
    rows[1].vehiclename = "T-3";
    rows[2].notes = "Beta";
    rows[2].vehiclename = "T-2";
    const auto notes = [&rows] {
        std::vector<std::string> order;
        for (const auto& r : rows) order.push_back(r.notes.value_or("(none)"));
        return order;
    };
    // The base class by its name, then the row's own class.
    std::sort(rows.begin(), rows.end(), Reverser<demo_checkoutEx>("demo_checkout", "notes", ReverserInfo::Direction::ASC));
    EXPECT_EQ(notes(), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
    // Descending units are T-3, T-2, T-1, which belong to alpha, Beta and gamma.
    const Reverser<demo_checkoutEx> byUnit("demo_checkoutEx", "vehiclename", ReverserInfo::Direction::DESC);
    EXPECT_EQ(&byUnit.type(), &ModelInfo::of<demo_checkoutEx>());
    std::sort(rows.begin(), rows.end(), byUnit);
    EXPECT_EQ(notes(), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
    // The base class has no such property: every row compares equal.
    EXPECT_EQ(Reverser<demo_checkoutEx>("demo_checkout", "vehiclename", ReverserInfo::Direction::ASC).Compare(rows[0], rows[1]), 0);
    // A name that is no class of the row's: a plain error with the lookup's message.
    try {
        // The class name is looked up in the constructor, so the throw comes before anything is
        // compared.
        Reverser<demo_checkoutEx>("no_such_class", "notes", ReverserInfo::Direction::ASC);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_class"), std::string::npos);
    }
}

TEST(ModelUtilitiesTest, SerializationWrappers) {
    Serialization<std::string, int> map;
    map.keys = {"a", "b", "c"};
    map.values = {1, 2};
    // Pairs are made up to the shorter list: three keys and two values give two entries, and c is
    // dropped.
    map.OnAfterDeserialize();
    EXPECT_EQ(map.ToDictionary(), (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    map.keys = {"a", "a"};
    // The values are still 1 and 2, so both pairs count and the second a is a duplicate key.
    EXPECT_THROW(map.OnAfterDeserialize(), std::invalid_argument);

    SampleDictionary texts(std::map<std::string, std::string>{{"k", "v"}});
    texts.OnBeforeSerialize();
    EXPECT_EQ(texts.keys, (std::vector<std::string>{"k"}));
    EXPECT_EQ(texts.values, (std::vector<std::string>{"v"}));
    EXPECT_EQ(Serialization<int>({1, 2}).ToList(), (std::vector<int>{1, 2}));
}

TEST(ModelUtilitiesTest, SetDefaultOnlyFillsAnEmptyProperty) {
    demo_checkout row;
    row.SetDefault("notes", std::string("d"));
    // local_status already holds 1 from construction, so 4 is not taken.
    row.SetDefault("local_status", int32_t{4});
    row.SetDefault("nosuch", int32_t{4});
    EXPECT_EQ(row.notes, "d");
    EXPECT_EQ(row.local_status, 1);
    EXPECT_EQ(row.Descreption(), row.JsonStr());
}
