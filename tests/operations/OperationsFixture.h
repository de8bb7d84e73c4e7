#pragma once
// The data operations against a real database: a fresh data folder holding a copy of the
// packaged seed database with the stand-in server's demo fleet written in as a download writes
// it, the persistent host on its test clock, and the server over HTTPS on loopback, trusted
// through its own CA file. The app's clock and the server's start at the same local time.
// Transfers need real time and routines need frames: runUntil gives both, bounded in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/AppConfig.h"
#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/DateTime.h"
#include "data/JsonModel.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/booking.h"
#include "data/category.h"
#include "data/checkout.h"
#include "data/checkout_history.h"
#include "data/checklist_item.h"
#include "data/checklist_item_subcodes.h"
#include "data/department.h"
#include "data/devices.h"
#include "data/inspection_notes.h"
#include "data/inspection_object.h"
#include "data/inspection_report.h"
#include "data/inspection_template.h"
#include "data/template_object.h"
#include "data/t_user.h"
#include "data/vehicle.h"
#include "data/vehicle_category.h"
#include "data/vehicle_department.h"
#include "data/checklist_item_category.h"
#include "data/insp_req_obj_link.h"
#include "data/item_help.h"
#include "data/maintenance_request.h"
#include "data/request_object.h"
#include "data/t_report_additional_info.h"
#include "data/vehicle_template.h"
#include "fleet-server/DemoData.h"
#include "fleet-server/FleetServer.h"
#include "host/FleetServerHostTest.h"
#include "host/SeedDatabases.h"
#include "net/QorApi.h"
#include "platform/MainThread.h"
#include "platform/Reachability.h"
#include "platform/WorkerPool.h"

namespace operations_test {

namespace Q = QorSqliteTool;
namespace fs = std::filesystem;

// The local time both clocks start at.
inline constexpr const char* kStartTime = "2024-03-20 10:20:30";

class OperationsTest : public host_fixture::FleetServerHostTest {
protected:
    void SetUp() override {
        PersistentHostTest::SetUp();
        QorVar::isAsyncing = false;
        load("SceneIndex");

        const fs::path seed = fs::path(VI_DEFAULT_PACKAGE_DIR) / "vehicle" / "vehicleinspection.sqlite";
        ASSERT_TRUE(fs::exists(seed)) << seed << " (the build makes it)";
        const std::string db = Q::dbPath();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db + suffix);
        fs::copy_file(seed, db);

        startServer(kStartTime, [](fleet::FleetModel& model) { fleet::seedDemoFleet(model); });
        writeDemoFleet();
    }

    void TearDown() override {
        // Requests end with the engine's routines, before the server goes.
        waitForIdle();
        FleetServerHostTest::TearDown();
    }

    // One table of the server's fleet into the local database, as the download merges it;
    // ignores names properties that are no columns of the table.
    template <class T>
    void download(const std::string& table, const std::vector<std::string>& ignores = {}) {
        const std::vector<T> rows = JsonModel::getListByString<T>(model().changedRowsText(table, std::nullopt));
        std::vector<SqliteParameters> parameters;
        const std::vector<std::string> statements = JsonModel::GetUpdateSql1<T>(rows, parameters, ignores);
        ASSERT_TRUE(Q::updateDataToSqliteDB(statements, "fixture download", parameters)) << table;
    }
    void writeDemoFleet() {
        download<department>("department");
        download<category>("category");
        download<devices>("devices");
        download<vehicle>("vehicle");
        download<vehicle_category>("vehicle_category");
        download<vehicle_department>("vehicle_department");
        download<inspection_template>("inspection_template");
        download<t_user>("t_user");
        download<booking>("booking");
        download<checkout>("checkout");
        download<checkout_history>("checkout_history");
        download<inspection_report>("inspection_report");
        download<inspection_object>("inspection_object");
        download<inspection_notes>("inspection_notes");
    }

    // The demo fleet's checklist catalogue: items, their sub-codes and the template items.
    void writeCatalogue() {
        // categoryname is the item list's join column, not one of the table's.
        download<checklist_item>("checklist_item", {"categoryname"});
        download<checklist_item_subcodes>("checklist_item_subcodes");
        download<template_object>("template_object");
    }

    // What the report, request and catalogue queries read besides: the catalogue with its
    // categories, help texts and unit templates, the maintenance requests with their items and
    // links, and the reports' additional information.
    void writeQueryTables() {
        writeCatalogue();
        download<checklist_item_category>("checklist_item_category");
        download<item_help>("item_help");
        download<vehicle_template>("vehicle_template");
        download<maintenance_request>("maintenance_request");
        download<request_object>("request_object");
        download<insp_req_obj_link>("insp_req_obj_link");
        download<t_report_additional_info>("t_report_additional_info");
    }
    // Rows a case needs, written through their row class (a row with the qorguid of a stored
    // one replaces it).
    template <class T>
    void put(const std::vector<T>& rows) {
        std::vector<std::string> statements;
        std::vector<SqliteParameters> parameters;
        for (const T& row : rows) {
            parameters.emplace_back();
            statements.push_back(row.GetInsertSql(parameters.back()));
        }
        ASSERT_TRUE(Q::updateDataToSqliteDB(statements, "fixture put", parameters));
    }
    template <class T>
    void put(const T& row) {
        put(std::vector<T>{row});
    }

    // The local database, straight through SQLite.
    std::vector<std::string> column(const std::string& sql) { return seed_databases::column(Q::dbPath(), sql); }
    std::string value(const std::string& sql) {
        const auto values = column(sql);
        return values.empty() ? "<none>" : values.front();
    }
    void exec(const std::string& sql) { seed_databases::exec(Q::dbPath(), sql); }
    int countRows(const std::string& table, const std::string& where = "1") {
        return std::stoi(value("select count(*) from " + table + " where " + where));
    }
    // Every row of the table, each column quoted, in rowid order: compare two to see a change.
    std::vector<std::string> snapshot(const std::string& table) {
        std::string row;
        for (const std::string& name : column("select name from pragma_table_info('" + table + "')"))
            row += (row.empty() ? "" : " || '|' || ") + std::string("quote(\"") + name + "\")";
        return column("select " + row + " from " + table + " order by rowid");
    }
    // Makes every insert into the table that meets the condition (on NEW) fail.
    void failInserts(const std::string& table, const std::string& condition) {
        exec("CREATE TRIGGER test_fail_" + table + " BEFORE INSERT ON " + table + " WHEN " + condition +
             " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
    }

    // The stored limits of the plausibility rule; none deletes one.
    static void setLimits(std::optional<double> odometer, std::optional<double> hour) {
        const auto put = [](std::string_view key, std::optional<double> v) {
            if (v) AppTool::SetDouble(std::string(key), *v);
            else AppTool::DeleteKey(std::string(key));
        };
        put(ConstVar::KeyOdometerHugeHeight, odometer);
        put(ConstVar::KeyHourHugeHeight, hour);
    }

    // The reachability switch: the device's connection, as the host sees it from now on.
    static void setOnline(bool online) {
        platform::setReachability(online ? platform::NetworkReachability::ReachableViaCarrierDataNetwork
                                         : platform::NetworkReachability::NotReachable);
        AppTool::RefreshNetConnectionStatus();
    }

    // The app's current local time to the second, as the operations stamp it.
    static std::string nowText() { return DateTime::now().format("yyyy-MM-dd HH:mm:ss"); }
    static std::string timeText(int64_t secondsFromNow) {
        return DateTime::now().addSeconds(static_cast<double>(secondsFromNow)).format("yyyy-MM-dd HH:mm:ss");
    }
};

}  // namespace operations_test
