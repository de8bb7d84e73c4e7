/*
 * Checks run-time type information from two sources: structs described with Boost.Describe, and a
 * class registered by hand with properties and a factory. A test wraps an object in a Value, looks
 * up a member, property or method on its type, and reads, writes or calls through that, then
 * compares with the C++ object itself. Values made from a shared pointer refer to the caller's
 * object, so writes show on both sides. The hand registration has to run before the tests that
 * look the class up by name.
 */
#include <gtest/gtest.h>

#include <boost/describe.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Reflection.h"

namespace reflection = platform::reflection;
using reflection::Kind;
using reflection::Value;

namespace {

// Has no Boost description, yet a Value holding it must still report the Enum kind.
enum class Shade { Light, Dark };

struct Axle {
    int32_t position = 0;
    double load = 0;
    // Static on purpose: it needs no object, so it can be read through a type descriptor where
    // position and load cannot.
    static std::string maker;
    // Multiplies position by the argument, so the result depends on which object the call reaches:
    // position 4 and argument 3 give 12.
    int32_t doubled(int32_t by) const { return position * by; }
    void move(int32_t to) { position = to; }
};
std::string Axle::maker = "North";
// Fields, the static and the methods share one list, and reflection sorts them out. The macro must
// stand in the struct's own namespace for Boost to find the description.
BOOST_DESCRIBE_STRUCT(Axle, (), (position, load, maker, doubled, move))

struct Rig : Axle {
    std::string plate;
    // An empty pointer and an empty optional both have to read as a null Value, hence one field of
    // each sort.
    std::shared_ptr<Rig> towed;
    std::optional<int64_t> odometer;
};
// The base must be named here; it is through this list that the description links Rig to the
// members of Axle.
BOOST_DESCRIBE_STRUCT(Rig, (Axle), (plate, towed, odometer))

class Gauge {
public:
    int32_t reading() const { return reading_; }
    void setReading(int32_t value) { reading_ = value; }
    // Throws so that a test can see a getter's exception reach the caller of the property.
    std::string unit() const { throw std::runtime_error("no unit fitted"); }

private:
    int32_t reading_ = 7;
};

// The lambda runs while the program's statics are initialised, so the class is known before the
// tests start; the constant exists only to trigger it. Unit gets no setter, which makes it
// read-only.
const bool gaugeRegistered = [] {
    reflection::registerType<Gauge>("Gauge", "Fleet.Test")
        .property("Reading", &Gauge::reading, &Gauge::setReading)
        .property("Unit", &Gauge::unit)
        .factory();
    return true;
}();

std::vector<std::string> memberNames(const reflection::TypeInfo& type) {
    std::vector<std::string> names;
    for (const auto& member : type.members) names.push_back(member.name);
    return names;
}

}  // namespace

TEST(ReflectionTest, SimpleKindsAreExactTypes) {
    EXPECT_TRUE(reflection::isSimple(Value(int32_t(1))));
    EXPECT_TRUE(reflection::isSimple(Value(uint64_t(1))));
    EXPECT_TRUE(reflection::isSimple(Value(std::string("x"))));
    EXPECT_TRUE(reflection::isSimple(Value(U'é')));
    EXPECT_TRUE(reflection::isSimple(Value(1.5L)));
    // An enumeration, another integer type of the same width and plain char are not simple.
    EXPECT_FALSE(reflection::isSimple(Value(Shade::Dark)));
    EXPECT_EQ(Value(Shade::Dark).type()->kind, Kind::Enum);
    // Where int64_t is long, as on 64-bit Linux, long long is a different type of the same width,
    // so exact matching turns it down.
    EXPECT_FALSE(reflection::isSimple(Value(1LL)));
    EXPECT_FALSE(reflection::isSimple(Value('c')));
    EXPECT_FALSE(reflection::isSimple(Value()));
}

TEST(ReflectionTest, SimpleTextsReadTheSameInEveryLocale) {
    const struct {
        Value value;
        const char* text;
    } cases[] = {
        {int32_t(-12), "-12"},    {uint8_t(200), "200"}, {int8_t(-3), "-3"},   {true, "True"},
        {false, "False"},         {0.1, "0.1"},          {2.5f, "2.5"},        {1e20, "1E+20"},
        {U'é', "é"},              {"text", "text"},      {Value(), ""},        {std::string("a b"), "a b"},
    };
    // Small integers must print as numbers and not as characters, booleans take a capital, and a
    // null Value gives empty text.
    for (const auto& c : cases) EXPECT_EQ(c.value.text(), c.text);
    // A list's text is its type name, whatever its elements are.
    EXPECT_EQ(Value(std::vector<int32_t>{1}).text(), "System.Collections.Generic.List`1");
}

TEST(ReflectionTest, DescribedMembersComeInDeclaredOrderWithBaseMembersFirst) {
    const auto& rig = reflection::typeOf<Rig>();
    // The static maker comes last although Axle lists it third: instance fields of base and
    // derived type go first, statics after them.
    EXPECT_EQ(memberNames(rig), (std::vector<std::string>{"position", "load", "plate", "towed", "odometer", "maker"}));
    EXPECT_TRUE(rig.findMember("maker")->isStatic);

    auto truck = std::make_shared<Rig>();
    truck->position = 3;
    truck->plate = "AB-12";
    const Value self(truck);
    EXPECT_EQ(rig.findMember("plate")->get(self).text(), "AB-12");
    EXPECT_TRUE(rig.findMember("towed")->get(self).isNull());     // an empty pointer is no value
    EXPECT_TRUE(rig.findMember("odometer")->get(self).isNull());  // so is an empty optional
    // The setter takes the plain int64_t, not an optional, and writes through self into truck.
    rig.findMember("odometer")->set(self, int64_t(1200));
    EXPECT_EQ(truck->odometer, 1200);
    // A value of the wrong type is refused rather than converted to text.
    EXPECT_THROW(rig.findMember("plate")->set(self, int32_t(1)), std::invalid_argument);
    // A field read points into its owner.
    EXPECT_EQ(rig.findMember("plate")->get(self).address(), &truck->plate);
}

TEST(ReflectionTest, PropertiesAndFactoryOfARegisteredType) {
    const Value gauge = reflection::create("Fleet.Test.Gauge");
    ASSERT_FALSE(gauge.isNull());
    EXPECT_EQ(gauge.type()->fullName(), "Fleet.Test.Gauge");
    // The short name finds the same type object as the full name.
    EXPECT_EQ(reflection::findType("Gauge"), gauge.type());
    const auto* reading = gauge.type()->findProperty("Reading");
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->get(gauge).as<int32_t>(), 7);
    reading->set(gauge, int32_t(42));
    EXPECT_EQ(gauge.get<Gauge>()->reading(), 42);
    // A read-only property has an empty setter, so callers must test it before calling.
    EXPECT_FALSE(gauge.type()->findProperty("Unit")->set);
    EXPECT_THROW(gauge.type()->findProperty("Unit")->get(gauge), std::runtime_error);
    // An unknown type name gives a null Value and no exception.
    EXPECT_TRUE(reflection::create("Fleet.Test.Nothing").isNull());
}

TEST(ReflectionTest, MethodsByNameAndArgumentTypes) {
    const Value axle(std::make_shared<Axle>());
    const auto& type = reflection::typeOf<Axle>();
    const auto* move = type.findMethod("move", {&reflection::typeOf<int32_t>()});
    ASSERT_NE(move, nullptr);
    // A method returning void has no result type.
    EXPECT_EQ(move->result, nullptr);
    move->invoke(axle, {int32_t(4)});
    const auto* doubled = type.findMethod("doubled", {&reflection::typeOf<int32_t>()});
    ASSERT_NE(doubled, nullptr);
    // The call to move left position at 4, hence 4 * 3 = 12.
    EXPECT_EQ(doubled->invoke(axle, {int32_t(3)}).as<int32_t>(), 12);
    // Lookup matches parameter types exactly: there is no overload for double, so it returns null.
    // Calling the method already found with a double, or with no argument, throws instead.
    EXPECT_EQ(type.findMethod("doubled", {&reflection::typeOf<double>()}), nullptr);
    EXPECT_THROW(doubled->invoke(axle, {2.0}), std::invalid_argument);
    EXPECT_THROW(doubled->invoke(axle, {}), std::invalid_argument);
    // A base class's method is called on the derived object.
    auto rig = std::make_shared<Rig>();
    rig->position = 5;
    const auto* inherited = reflection::typeOf<Rig>().findMethod("doubled", {&reflection::typeOf<int32_t>()});
    ASSERT_NE(inherited, nullptr);
    // The method was found through Rig's base and must work on the Axle part of this object: 5 * 2
    // = 10.
    EXPECT_EQ(inherited->invoke(Value(rig), {int32_t(2)}).as<int32_t>(), 10);
}

TEST(ReflectionTest, ContainersAndTypeDescriptors) {
    const Value list(std::vector<std::string>{"a", "b"});
    EXPECT_EQ(list.type()->kind, Kind::List);
    EXPECT_TRUE(list.type()->generic);
    std::vector<std::string> seen;
    list.type()->elements(list, [&](const Value& element) { seen.push_back(element.text()); });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));

    const Value map(std::map<int32_t, std::string>{{2, "two"}, {1, "one"}});
    EXPECT_EQ(map.type()->kind, Kind::Dictionary);
    std::string entries;
    map.type()->entries(map, [&](const Value& key, const Value& value) { entries += key.text() + "=" + value.text() + ";"; });
    // The map was filled with 2 first, but std::map visits its keys in ascending order.
    EXPECT_EQ(entries, "1=one;2=two;");

    // A type descriptor reads the static members of the type it stands for.
    const Value type = Value::typeDescriptor(reflection::typeOf<Axle>());
    EXPECT_EQ(type.type()->kind, Kind::TypeDescriptor);
    std::map<std::string, std::string> values;
    // A member that cannot be read does not stop the walk: its exception is handed to the
    // callback. With no object behind the descriptor, position and load take that way.
    reflection::forEachMember(type, [&](const reflection::MemberInfo& member, const Value& value, const std::exception* failure) {
        values[member.name] = failure ? "failed" : value.text();
    });
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"load", "failed"}, {"maker", "North"}, {"position", "failed"}}));
}
