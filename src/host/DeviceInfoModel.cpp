/*
 * Writes a snapshot of the device's facts as one JSON object. The facts are fetched once, then a
 * JsonWriter fills the returned string member by member.
 */
#include "host/DeviceInfoModel.h"

#include "data/JsonWriter.h"

// Reads from f and not through the getters, since each getter asks the platform again and the
// battery level could change between two members.
std::string DeviceInfoModel::Descreption() const {
    // One reading for the whole text, so that the members describe one moment.
    const platform::DeviceFacts f = facts();
    std::string out;
    JsonWriter w(out);
    // Each key call below must be followed by exactly one value call, and endObject must come
    // before the return, or the text is not valid JSON.
    w.beginObject();
    w.key("deviceModel");
    w.string(f.deviceModel);
    w.key("deviceName");
    w.string(f.deviceName);
    w.key("deviceType");
    w.string(platform::deviceTypeName(f.deviceType));
    w.key("deviceUniqueIdentifier");
    w.string(f.deviceUniqueIdentifier);
    w.key("processorCount");
    w.integer(f.processorCount);
    w.key("processorFrequency");
    w.integer(f.processorFrequency);
    w.key("processorType");
    w.string(f.processorType);
    w.key("operatingSystemFamily");
    w.string(platform::operatingSystemFamilyName(f.operatingSystemFamily));
    w.key("operatingSystem");
    w.string(f.operatingSystem);
    w.key("batteryStatus");
    w.string(platform::batteryStatusName(f.batteryStatus));
    w.key("batteryLevel");
    // The level is a float, so it goes through number; the counts, sizes and ids go through
    // integer.
    w.number(f.batteryLevel);
    w.key("systemMemorySize");
    w.integer(f.systemMemorySize);
    w.key("graphicsMemorySize");
    w.integer(f.graphicsMemorySize);
    w.key("graphicsDeviceName");
    w.string(f.graphicsDeviceName);
    w.key("graphicsDeviceID");
    w.integer(f.graphicsDeviceID);
    w.key("graphicsDeviceVendorID");
    w.integer(f.graphicsDeviceVendorID);
    w.key("graphicsDeviceType");
    w.string(platform::graphicsDeviceTypeName(f.graphicsDeviceType));
    w.endObject();
    return out;
}
