#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "data/DateTime.h"
#include "data/FileTool.h"
#include "platform/Clock.h"
#include "platform/EngineLog.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"

// A test's own data folder, clock and preference store, so that log files, stored values and
// dates are exact and nothing reaches the user's real data folder.
class TempDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps two builds that run the same test at once apart.
        std::string name = std::string("vi-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '_';
        root_ = std::filesystem::path(::testing::TempDir()) / name;
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        platform::setPersistentDataPath(root_.string());
        FileTool::ResetDirPath();
        setLocalTime(DateTime::fromParts(2024, 3, 20, 10, 20, 30));
        platform::setClock(&clock_);
        store_ = std::make_shared<platform::MemoryPreferenceStore>();
        platform::setPreferences(store_);
    }

    void TearDown() override {
        platform::setClock(nullptr);
        platform::setPreferences(nullptr);
        platform::setLogHandler(nullptr);
        platform::setPersistentDataPathMainThreadOnly(false);
        FileTool::ResetDirPath();
        std::filesystem::remove_all(root_);
    }

    // Sets the test clock to this local time (zone offset utcOffsetSeconds).
    void setLocalTime(const DateTime& local, int64_t utcOffsetSeconds = 0) {
        clock_.setUtcOffsetSeconds(utcOffsetSeconds);
        clock_.setUnixMs(local.toUnixMs(utcOffsetSeconds));
    }

    std::string root() const { return root_.string() + "/"; }
    std::string logPath(const std::string& date) const { return root() + "Log/" + date + ".log"; }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
    std::string logText(const std::string& date) const { return readFile(logPath(date)); }

    static void writeFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    platform::TestClock clock_;
    std::shared_ptr<platform::MemoryPreferenceStore> store_;

private:
    std::filesystem::path root_;
};
