#pragma once
#include <string>

#include "data/JsonModel.h"
#include "platform/DeviceServices.h"

// What the device says about itself, for the start-up entry of the log: a problem report's
// log then tells on what hardware and system the app ran. Every property asks the platform at
// the moment it is read, so the battery values are those of the moment of writing.
class DeviceInfoModel : public JsonModel {
public:
    std::string deviceModel() const { return facts().deviceModel; }
    std::string deviceName() const { return facts().deviceName; }
    platform::DeviceType deviceType() const { return facts().deviceType; }
    std::string deviceUniqueIdentifier() const { return facts().deviceUniqueIdentifier; }
    int processorCount() const { return facts().processorCount; }
    int processorFrequency() const { return facts().processorFrequency; }
    std::string processorType() const { return facts().processorType; }
    platform::OperatingSystemFamily operatingSystemFamily() const { return facts().operatingSystemFamily; }
    std::string operatingSystem() const { return facts().operatingSystem; }
    platform::BatteryStatus batteryStatus() const { return facts().batteryStatus; }
    float batteryLevel() const { return facts().batteryLevel; }
    int systemMemorySize() const { return facts().systemMemorySize; }
    int graphicsMemorySize() const { return facts().graphicsMemorySize; }
    std::string graphicsDeviceName() const { return facts().graphicsDeviceName; }
    int graphicsDeviceID() const { return facts().graphicsDeviceID; }
    int graphicsDeviceVendorID() const { return facts().graphicsDeviceVendorID; }
    platform::GraphicsDeviceType graphicsDeviceType() const { return facts().graphicsDeviceType; }

    // A JSON object of the seventeen properties above, by their names and in that order, and
    // nothing of the model base's. Enumerations are written by name, so the log reads without a
    // table of numbers.
    std::string Descreption() const override;

private:
    static platform::DeviceFacts facts() { return platform::deviceInfo().facts(); }
};
