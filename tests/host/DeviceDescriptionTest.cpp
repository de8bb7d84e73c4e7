/*
 * Fills a fake device with known facts, lets DeviceInfoModel write them as JSON text, and parses
 * that text back to compare keys and values. Each test creates its FakePlatform before the model,
 * and the model is handed no device, so the fake services are its source. The first test pins key
 * order and value formats; the second pins when the facts are read.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "host/DeviceInfoModel.h"
#include "platform/FakeServices.h"

namespace {

TEST(DeviceDescriptionTest, HoldsExactlyTheSeventeenDeviceFactsInOrder) {
    platform::FakePlatform fakes;
    // The reference matters: a copy here would leave the fake device, and so the model's output,
    // unchanged.
    auto& f = fakes.device->value;
    f.deviceModel = "Rugged 8";
    // The inner quotes must be escaped by the writer, or the parse below would throw.
    f.deviceName = "Truck \"42\" tablet";
    f.deviceType = platform::DeviceType::Handheld;
    f.deviceUniqueIdentifier = "a1b2";
    f.processorCount = 8;
    f.processorFrequency = 2200;
    f.processorType = "ARM64";
    f.operatingSystemFamily = platform::OperatingSystemFamily::Linux;
    f.operatingSystem = "Android OS 13";
    f.batteryStatus = platform::BatteryStatus::Discharging;
    f.batteryLevel = 0.55f;
    f.systemMemorySize = 3755;
    f.graphicsMemorySize = 1024;
    f.graphicsDeviceName = "Mali-G57";
    f.graphicsDeviceID = 7;
    f.graphicsDeviceVendorID = 5045;
    f.graphicsDeviceType = platform::GraphicsDeviceType::Vulkan;

    // The parsed object is held by value because the temporary it comes from dies at the end of
    // this statement.
    const boost::json::object json = boost::json::parse(DeviceInfoModel().Descreption()).as_object();

    std::vector<std::string> names;
    for (const auto& member : json) names.emplace_back(member.key());
    // Boost.JSON keeps members in the order parsed, so this comparison catches a reordered,
    // missing or extra key.
    EXPECT_EQ(names, (std::vector<std::string>{"deviceModel", "deviceName", "deviceType", "deviceUniqueIdentifier",
                                               "processorCount", "processorFrequency", "processorType",
                                               "operatingSystemFamily", "operatingSystem", "batteryStatus",
                                               "batteryLevel", "systemMemorySize", "graphicsMemorySize",
                                               "graphicsDeviceName", "graphicsDeviceID", "graphicsDeviceVendorID",
                                               "graphicsDeviceType"}));
    EXPECT_EQ(json.at("deviceName").as_string(), "Truck \"42\" tablet");
    EXPECT_EQ(json.at("deviceType").as_string(), platform::deviceTypeName(platform::DeviceType::Handheld));
    EXPECT_EQ(json.at("processorFrequency").to_number<std::int64_t>(), 2200);
    EXPECT_EQ(json.at("batteryStatus").as_string(), platform::batteryStatusName(platform::BatteryStatus::Discharging));
    // 0.55 has no exact binary form and travels through text, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(json.at("batteryLevel").to_number<float>(), 0.55f);
    EXPECT_EQ(json.at("graphicsDeviceType").as_string(),
              platform::graphicsDeviceTypeName(platform::GraphicsDeviceType::Vulkan));
}

TEST(DeviceDescriptionTest, ReadsTheDeviceAtTheMomentOfWritingAndReportsAnUnknownBatteryAsSuch) {
    platform::FakePlatform fakes;
    DeviceInfoModel model;  // made before the facts change, as the host makes it at construction
    fakes.device->value.deviceModel = "later";

    const boost::json::object json = boost::json::parse(model.Descreption()).as_object();

    EXPECT_EQ(json.at("deviceModel").as_string(), "later");
    EXPECT_EQ(json.at("batteryStatus").as_string(), platform::batteryStatusName(platform::BatteryStatus::Unknown));
    EXPECT_EQ(json.at("batteryLevel").to_number<float>(), -1.0f);
}

}  // namespace
