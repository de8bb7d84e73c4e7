/*
 * Checks how JsonModel classes turn into JSON text and back, and how their properties are reached
 * by name. Rows are filled or parsed, then written with JsonStr and compared with exact text,
 * which fixes property order, number format and escapes. Reading is looser than writing: values
 * are taken through their text, so a number may come quoted, while one that does not fit throws.
 * Date-time texts are checked for JSON, for bound SQL values and for UTC, the last with the shared
 * clock replaced for a moment.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cmath>
#include <limits>

#include "ExampleRows.h"
#include "data/JsonModel.h"
#include "data/StringUtil.h"
#include "platform/Clock.h"

namespace {

// Gives every property a value, some chosen to show rounding: the odometer sum is slightly above
// 0.3 in a double, and the 500 ms of the time are dropped in JSON.
demo_checkout fullCheckout() {
    demo_checkout c;
    c.id = "20012100";
    c.vehicleid = 7;
    c.odometer_ms = 9007199254740993;  // beyond a double's exact range
    c.odometer = 0.1 + 0.2;
    c.hight = 2.6f;
    c.confirmed = true;
    c.checkout_time = DateTime::fromParts(2024, 3, 5, 7, 8, 9, 500);
    c.notes = "a \"quoted\" note";
    c.qorguid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    c.local_status = 2;
    return c;
}

}  // namespace

TEST(JsonModelTest, WritesEveryPropertyInOrderWithTheValueFormsOfTheServer) {
    EXPECT_EQ(fullCheckout().JsonStr(),
              "{\"id\":\"20012100\",\"vehicleid\":7,\"odometer_ms\":9007199254740993,\"odometer\":0.3,\"hight\":2.6,"
              "\"confirmed\":true,\"checkout_time\":\"2024-03-05 07:08:09\",\"notes\":\"a \\\"quoted\\\" note\","
              "\"qorguid\":\"0f8fad5b-d9cb-469f-a165-70867728950e\",\"local_status\":2}");
    // No value is null; the constructor's value stays.
    EXPECT_EQ(demo_checkout().JsonStr(),
              "{\"id\":null,\"vehicleid\":null,\"odometer_ms\":null,\"odometer\":null,\"hight\":null,"
              "\"confirmed\":null,\"checkout_time\":null,\"notes\":null,\"qorguid\":null,\"local_status\":1}");
}

TEST(JsonModelTest, OwnPropertiesComeBeforeThoseOfTheBaseClass) {
    demo_checkoutEx ex;
    ex.vehiclename = "T-100";
    ex.id = "1";
    const std::string json = ex.JsonStr();
    // rfind with position 0 tests for a prefix: own properties first, edit_dt without a value
    // among them, then the base's id.
    EXPECT_EQ(json.rfind("{\"vehiclename\":\"T-100\",\"edit_dt\":null,\"id\":\"1\",", 0), 0u) << json;
    std::vector<std::string> names;
    for (const PropertyInfo& p : JsonModel::modelPros<demo_checkoutEx>()) names.emplace_back(p.name);
    // Two properties of demo_checkoutEx and ten of demo_checkout.
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names.front(), "vehiclename");
    EXPECT_EQ(names[2], "id");
    EXPECT_EQ(names.back(), "local_status");
    // Through a reference to the base the row still writes as its own class.
    const demo_checkout& asBase = ex;
    // JsonStr goes by the object's real class, so code that holds a base reference does not lose
    // the two added properties.
    EXPECT_EQ(asBase.JsonStr(), json);
    EXPECT_EQ(ex.modelInfo().tableName, "demo_checkoutEx");
}

TEST(JsonModelTest, NumbersUseTheGeneralFormatWith15Or7SignificantDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // The exponent form starts once the exponent reaches the digit count, as for 1e15, or falls
    // below -4, as for 1e-5; 0.0001 is still written out. Minus zero loses its sign, and NaN and
    // infinity become null because JSON has no number for them.
    const Case doubles[] = {
        {0.1 + 0.2, "0.3"},      {1e15, "1E+15"},       {1e-5, "1E-05"},        {0.0001, "0.0001"},
        {123456789.123456789, "123456789.123457"},      {-0.0, "0"},            {100, "100"},
        {-2.5, "-2.5"},          {std::nan(""), "null"}, {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : doubles) {
        demo_checkout row;
        row.odometer = c.value;
        const std::string json = row.JsonStr();
        EXPECT_NE(json.find(std::string("\"odometer\":") + c.text + ","), std::string::npos) << c.text << " in " << json;
    }
    demo_checkout row;
    row.hight = 1.1f;
    EXPECT_NE(row.JsonStr().find("\"hight\":1.1,"), std::string::npos);
    // A float holds 24 significant bits, so 16777217 is stored as 16777216; seven digits of that
    // round to 1.677722E+07.
    row.hight = 16777217.0f;
    EXPECT_NE(row.JsonStr().find("\"hight\":1.677722E+07,"), std::string::npos) << row.JsonStr();
}

TEST(JsonModelTest, TextsEscapeEverythingOutsidePrintableAscii) {
    demo_checkout row;
    // Holds the short escapes, two control characters, a two-byte and a four-byte UTF-8 character
    // and the lone byte ff. The four-byte one needs a surrogate pair in JSON; the lone byte is not
    // UTF-8, so it is written as the replacement character and read back as that.
    row.notes = std::string("q\" b\\ \b\f\n\r\t \x01 \x7f \xc3\xa9 \xf0\x9f\x98\x80 \xff /");
    const std::string json = row.JsonStr();
    EXPECT_NE(json.find(R"("notes":"q\" b\\ \b\f\n\r\t \u0001 \u007f \u00e9 \ud83d\ude00 \ufffd /")"), std::string::npos)
        << json;
    // And they read back to the same text.
    EXPECT_EQ(JsonModel::Parse<demo_checkout>(json).notes, std::string("q\" b\\ \b\f\n\r\t \x01 \x7f \xc3\xa9 \xf0\x9f\x98\x80 \xef\xbf\xbd /"));
}

TEST(JsonModelTest, EveryValueKindSurvivesARoundTrip) {
    const demo_checkout original = fullCheckout();
    const demo_checkout back = JsonModel::Parse<demo_checkout>(original.JsonStr());
    EXPECT_EQ(back.JsonStr(), original.JsonStr());
    // This number is 2^53 + 1. Reading it by way of a double would give 9007199254740992.
    EXPECT_EQ(back.odometer_ms, 9007199254740993);
    EXPECT_EQ(back.hight, 2.6f);
    EXPECT_EQ(back.checkout_time, DateTime::fromParts(2024, 3, 5, 7, 8, 9));  // JSON carries whole seconds

    demo_options o;
    o.name = "";
    o.count = -3;
    o.total = 5000000000;
    o.ratio = 0.25f;
    o.weight = 1e-7;
    o.enabled = true;
    o.mode = Pre_checked;
    o.flags = {{"a", true}, {"b", false}};
    o.label = "x";
    const demo_options copy = JsonModel::Parse<demo_options>(o.JsonStr());
    EXPECT_EQ(copy.JsonStr(), o.JsonStr());
    // stamp is not set above and is written as the first day of year 1, not as null, unlike rows
    // and event_1.
    EXPECT_EQ(o.JsonStr(),
              "{\"name\":\"\",\"count\":-3,\"total\":5000000000,\"ratio\":0.25,\"weight\":1E-07,\"enabled\":true,"
              "\"stamp\":\"0001-01-01 00:00:00\",\"mode\":2,\"flags\":{\"a\":true,\"b\":false},\"rows\":null,"
              "\"event_1\":null,\"label\":\"x\"}");
}

TEST(JsonModelTest, NoValueAndTheEmptyTextAreKeptApart) {
    // The empty text in JSON is no value; a missing member leaves the constructor's value.
    demo_checkout row = JsonModel::Parse<demo_checkout>(R"({"notes":"","qorguid":null,"vehicleid":null})");
    EXPECT_EQ(row.notes, std::nullopt);
    EXPECT_EQ(row.qorguid, std::nullopt);
    EXPECT_EQ(row.vehicleid, std::nullopt);
    EXPECT_EQ(row.local_status, 1);
    // null into a number keeps what the property held.
    EXPECT_EQ(JsonModel::Parse<demo_checkout>(R"({"local_status":null})").local_status, 1);
    // A plain text has no "no value": it becomes "".
    EXPECT_EQ(JsonModel::Parse<demo_options>(R"({"name":null})").name, "");
    // "{}" gives the constructor's values and the defaults.
    const demo_options empty = JsonModel::Parse<demo_options>("{}");
    EXPECT_EQ(empty.label, "none");
    // The empty text is read as no value first, and the default then fills the gap, so a label
    // cannot be cleared with an empty text.
    EXPECT_EQ(JsonModel::Parse<demo_options>(R"({"label":""})").label, "none");
    EXPECT_EQ(JsonModel::Parse<demo_options>(R"({"label":"kept"})").label, "kept");
}

TEST(JsonModelTest, MemberValuesAreReadThroughTheirText) {
    struct Case {
        const char* json;
        std::string expected;  // the property's JSON form after parsing
        const char* property;
    };
    // A date-time text that cannot be read becomes null without an error, and an empty text gives
    // a number no value. A whole number may carry a point or an exponent, so 1.0 gives 1 and 1e5
    // gives 100000. A boolean read into a text becomes True with a capital.
    const Case cases[] = {
        {R"({"checkout_time":"2024-03-05 07:08:09.5"})", "\"2024-03-05 07:08:09\"", "checkout_time"},
        {R"({"checkout_time":"2024-03-05 07.08.09"})", "\"2024-03-05 07:08:09\"", "checkout_time"},
        {R"({"checkout_time":"2024-03-05T07:08:09"})", "null", "checkout_time"},
        {R"({"checkout_time":"2024-03-05"})", "null", "checkout_time"},
        {R"({"notes":true})", "\"True\"", "notes"},
        {R"({"notes":1.5})", "\"1.5\"", "notes"},
        {R"({"notes":12})", "\"12\"", "notes"},
        {R"({"vehicleid":"12"})", "12", "vehicleid"},
        {R"({"vehicleid":1.0})", "1", "vehicleid"},
        {R"({"vehicleid":1e5})", "100000", "vehicleid"},
        {R"({"vehicleid":""})", "null", "vehicleid"},
        {R"({"odometer":"12.75"})", "12.75", "odometer"},
        {R"({"odometer":3})", "3", "odometer"},
        {R"({"odometer":2.5e-3})", "0.0025", "odometer"},
        {R"({"confirmed":"TRUE"})", "true", "confirmed"},
        {R"({"confirmed":false})", "false", "confirmed"},
        {R"({"odometer_ms":-42})", "-42", "odometer_ms"},
    };
    for (const Case& c : cases) {
        const demo_checkout row = JsonModel::Parse<demo_checkout>(c.json);
        const std::string json = row.JsonStr();
        const std::string member = "\"" + std::string(c.property) + "\":" + c.expected;
        EXPECT_NE(json.find(member), std::string::npos) << c.json << " gave " << json;
    }
}

// A date-time member is read by ParseDateTime's rules, and bound in toSqlValue's text.
TEST(JsonModelTest, DateTimeTextsReadAndBindAsTheTextRulesSay) {
    for (const char* text : {"2024-03-05 07:08:09", "2024-03-05 07:08:09.1234567", "2024-03-05T07:08:09",
                             "2024-02-30 00:00:00", "2024.03.05 07.08.09", "2024-03-05 07.08.09.5", "", "2024-03-05",
                             "x", "2024-03-05 07:08:0", "0000-01-01 00:00:00", "0001-01-01 00:00:00",
                             "9999-12-31 23:59:59", "2024-13-01 00:00:00", "2024-03-05 24:00:00", "2024-02-29 12:00:00",
                             "2023-02-29 12:00:00", "2024-04-31 00:00:00", "2024-03-05 07:60:00", "2024-03-05 07:08:60",
                             "2024-03-05.07:08:09", "2024.03-05 07:08:09", "2024-03-05 07:08.09Z", "+024-03-05 07:08:09",
                             "2024-3-05 07:08:09x", "2024-03-05 7:08:09 ", "2024-03-05 07:08:09 trailing"}) {
        SCOPED_TRACE(text);
        const demo_checkout row = JsonModel::getListByString<demo_checkout>(
            std::string("[{\"checkout_time\":\"") + text + "\"}]").front();
        // Both sides are without a value for a text that is refused, such as one with a T between
        // date and time, so the JSON reader has to accept and refuse the same texts as
        // ParseDateTime.
        EXPECT_EQ(row.checkout_time, StringUtil::ParseDateTime(std::string(text)));
    }
    const PropertyInfo* stamp = ModelInfo::of<demo_checkout>().find("checkout_time");
    ASSERT_NE(stamp, nullptr);
    for (const DateTime& d : {DateTime::fromParts(2024, 3, 5, 7, 8, 9), DateTime::fromParts(2024, 3, 5, 7, 8, 10, 500),
                              DateTime::fromParts(1, 1, 1, 0, 0, 0, 5), DateTime::fromParts(9999, 12, 31, 23, 59, 59, 990),
                              DateTime::fromParts(2000, 2, 29, 12, 0, 0, 120), DateTime::fromParts(10000, 1, 1)}) {
        demo_checkout row;
        row.checkout_time = d;
        // boundView may place the text here and return only a view of it, so scratch has to live
        // until the comparison is done.
        std::string scratch;
        const model_detail::BoundView b = model_detail::boundView(*stamp, row, scratch);
        EXPECT_EQ(std::string(b.text), std::get<std::string>(toSqlValue(d)));
    }
}

TEST(JsonModelTest, UnreadableJsonAndValuesThrowToTheCaller) {
    // The first four are no JSON or no object. Among the rest, 1.5 has a fraction an integer
    // cannot keep, though 1.0 is accepted; 3000000000 exceeds the 32-bit limit of 2147483647; and
    // a boolean takes neither yes nor the number 1.
    const char* bad[] = {
        "",
        "not json",
        "[1]",
        "3",
        R"({"vehicleid":1.5})",
        R"({"vehicleid":"seven"})",
        R"({"vehicleid":3000000000})",
        R"({"odometer":"far"})",
        R"({"confirmed":"yes"})",
        R"({"confirmed":1})",
    };
    for (const char* text : bad) EXPECT_THROW(JsonModel::Parse<demo_checkout>(text), std::runtime_error) << text;
    // The loop above has shown that this text throws, so the catch block is reached. The message
    // starts with class and property, which lets a caller tell which field was refused.
    try {
        JsonModel::Parse<demo_checkout>(R"({"vehicleid":"seven"})");
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("demo_checkout.vehicleid: ", 0), 0u) << e.what();
    }
}

TEST(JsonModelTest, EnumerationsMapsAndRenamedPropertiesRead) {
    // The member event feeds event_1, while a member named event_1 is passed over. As writers use
    // event_1, that property does not return when a row's own text is parsed.
    const demo_options o = JsonModel::Parse<demo_options>(
        R"({"mode":"1","flags":{"a":"TRUE","b":false},"event":"created","event_1":"ignored","count":"4"})");
    EXPECT_EQ(o.mode, Forced_all_check);
    EXPECT_EQ(o.flags, (std::map<std::string, bool>{{"a", true}, {"b", false}}));
    EXPECT_EQ(o.event_1, "created");
    EXPECT_EQ(o.count, 4);
    EXPECT_THROW(JsonModel::Parse<demo_options>(R"({"flags":["a"]})"), std::runtime_error);
    EXPECT_THROW(JsonModel::Parse<demo_options>(R"({"flags":{"a":"maybe"}})"), std::runtime_error);
    // Writers keep the property's own name.
    EXPECT_NE(o.JsonStr().find("\"event_1\":\"created\""), std::string::npos);
}

TEST(JsonModelTest, ParsesFromAnObjectReadAlready) {
    const boost::json::value v = boost::json::parse(R"({"id":"9","vehicleid":3})");
    const demo_checkout row = JsonModel::Parse<demo_checkout>(v.get_object());
    EXPECT_EQ(row.id, "9");
    EXPECT_EQ(row.vehicleid, 3);
}

TEST(JsonModelTest, NestedRowsAndListsAreWrittenAsJson) {
    demo_options o;
    o.rows = std::make_shared<std::vector<demo_checkout>>(2);
    (*o.rows)[1].id = "b";
    const std::string json = o.JsonStr();
    EXPECT_NE(json.find("\"rows\":[{\"id\":null,"), std::string::npos) << json;
    EXPECT_NE(json.find("},{\"id\":\"b\","), std::string::npos) << json;
    // Reading leaves such properties alone.
    EXPECT_EQ(JsonModel::Parse<demo_options>(json).rows, nullptr);
}

TEST(JsonModelTest, ListsOfRows) {
    // Unlike Parse, which throws on the empty text, a list takes it as no rows.
    EXPECT_TRUE(JsonModel::getListByString<demo_checkout>("").empty());
    EXPECT_TRUE(JsonModel::getListByString<demo_checkout>("[]").empty());

    std::vector<int> progress;
    const auto rows = JsonModel::getListByString<demo_checkout>(
        R"([{"id":"1"},{"id":"2"},{"id":"3"},{"id":"4"},{"id":"5"}])", [&](int seconds) { progress.push_back(seconds); });
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4].id, "5");
    EXPECT_EQ(progress, (std::vector<int>{1, 1, 1, 1, 1}));

    EXPECT_THROW(JsonModel::getListByString<demo_checkout>(R"({"id":"1"})"), std::runtime_error);
    // One bad element fails the whole call; the rows before it are not returned.
    EXPECT_THROW(JsonModel::getListByString<demo_checkout>(R"([{"id":"1"},null])"), std::runtime_error);
    EXPECT_THROW(JsonModel::getListByString<demo_checkout>(R"([{"id":"1"},{"vehicleid":"x"}])"), std::runtime_error);

    demo_checkout a, b;
    a.id = "a";
    b.id = "b";
    EXPECT_EQ(JsonModel::GetListString(std::vector<demo_checkout>{a, b}), "[" + a.JsonStr() + "," + b.JsonStr() + "]");
    EXPECT_EQ(JsonModel::GetListString(std::vector<demo_checkout>{}), "[]");
}

TEST(JsonModelTest, PropertiesByName) {
    demo_checkout row = fullCheckout();
    EXPECT_EQ(row.getProperty("vehicleid"), PropertyValue(int32_t{7}));
    EXPECT_EQ(row.getProperty("notes"), PropertyValue(std::string("a \"quoted\" note")));
    EXPECT_EQ(row.getProperty("Notes"), PropertyValue{});  // exact names only
    EXPECT_EQ(row.GetPropertyInfo("nosuch"), nullptr);
    row.notes.reset();
    // A property without a value gives the same result as an unknown name; GetPropertyInfo tells
    // them apart, being null for the unknown one.
    EXPECT_EQ(row.getProperty("notes"), PropertyValue{});

    demo_checkout target;
    // The last argument true fills only properties that hold no value: vehicleid is empty and
    // takes 4, while local_status keeps the constructor's 1. With false the 9 is written over it.
    JsonModel::FixedPropertyFormDictinaory(target, {{"vehicleid", int32_t{4}}, {"local_status", int32_t{9}}}, true);
    EXPECT_EQ(target.vehicleid, 4);
    EXPECT_EQ(target.local_status, 1);  // held a value already
    JsonModel::FixedPropertyFormDictinaory(target, {{"local_status", int32_t{9}}}, false);
    EXPECT_EQ(target.local_status, 9);
    // No conversion takes place here: the text 4 is refused for an integer, though JSON reading
    // accepts it.
    EXPECT_THROW(JsonModel::FixedPropertyFormDictinaory(target, {{"vehicleid", std::string("4")}}, false),
                 std::invalid_argument);
}

TEST(JsonModelTest, DateTimeTexts) {
    const std::optional<DateTime> t = DateTime::fromParts(2024, 3, 5, 7, 8, 9);
    EXPECT_EQ(JsonModel::TimeStr(t), "2024-03-05 07:08:09");
    EXPECT_EQ(JsonModel::TimeStr(t, "", "HH:mm:ss", true), "'07:08:09'");
    EXPECT_EQ(JsonModel::TimeStr(std::nullopt, "-"), "-");
    // The offset of 3600 seconds puts local time one hour ahead of UTC, so 07:08:09 becomes
    // 06:08:09.
    platform::TestClock clock(1709622489000, 3600);
    platform::setClock(&clock);
    EXPECT_EQ(JsonModel::UTCTimeStr(t), "2024-03-05T06:08:09");
    // The clock is a local object behind a shared pointer setting, so it has to be taken out
    // before the test ends, or later code would use a dead object.
    platform::setClock(nullptr);
}
