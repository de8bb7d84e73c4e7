#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/JsonModel.h"
#include "data/checkoption.h"

// Row classes of the tests only, declared the way the app's row classes are.

// A vehicle check-out as a table row: one nullable property of each column kind.
struct demo_checkout : JsonModel {
    std::optional<std::string> id;
    std::optional<int32_t> vehicleid;
    std::optional<int64_t> odometer_ms;
    std::optional<double> odometer;
    std::optional<float> hight;
    std::optional<bool> confirmed;
    std::optional<DateTime> checkout_time;
    std::optional<std::string> notes;
    std::optional<std::string> qorguid;
    std::optional<int32_t> local_status;

    demo_checkout() { local_status = 1; }

    JSON_MODEL(demo_checkout, JsonModel, id, vehicleid, odometer_ms, odometer, hight, confirmed, checkout_time, notes,
               qorguid, local_status)
};

// The check-out as a list shows it: its own column first, then the table's.
struct demo_checkoutEx : demo_checkout {
    std::optional<std::string> vehiclename;
    std::optional<DateTime> edit_dt;

    JSON_MODEL(demo_checkoutEx, demo_checkout, vehiclename, edit_dt)
};

// A record with the plain kinds, an enumeration, a map, a shared list, a property read
// under another name, a default and its own key.
struct demo_options : JsonModel {
    std::string name;
    int32_t count = 0;
    int64_t total = 0;
    float ratio = 0;
    double weight = 0;
    bool enabled = false;
    DateTime stamp;
    checkoption mode = Forced_no_check;
    std::map<std::string, bool> flags;
    std::shared_ptr<std::vector<demo_checkout>> rows;
    std::optional<std::string> event_1;
    std::optional<std::string> label;

    std::map<std::string, PropertyValue> DefaultValues() const override { return {{"label", std::string("none")}}; }
    std::string KeyPropertyName() const override { return "name"; }

    JSON_MODEL(demo_options, JsonModel, name, count, total, ratio, weight, enabled, stamp, mode, flags, rows, event_1,
               label)
};

inline const char* const kDemoCheckoutTable =
    "create table demo_checkout (\n"
    "  id TEXT ,\n"
    "  vehicleid INTEGER ,\n"
    "  odometer_ms INTEGER ,\n"
    "  odometer REAL ,\n"
    "  hight REAL ,\n"
    "  confirmed BOOLEAN ,\n"
    "  checkout_time DATETIME ,\n"
    "  notes TEXT ,\n"
    "  qorguid TEXT ,\n"
    "  local_status INTEGER DEFAULT 0 \n"
    ")";
