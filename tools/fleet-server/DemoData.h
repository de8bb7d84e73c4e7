#pragma once
#include "fleet-server/FleetModel.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace fleet {

// A demo account and its password, as README.md lists them.
struct DemoAccount {
    std::string account;
    std::string password;
    std::string note;
};

struct LargeDataSet {
    std::size_t itemRows = 10000;
    std::size_t itemsPerReport = 20;
    unsigned seed = 1;
};

// The demo fleet as its file describes it (README.md, "Demo data"): departments, unit
// categories, power units and trailers, checklist templates with items, sub-codes and help
// texts, users, a few earlier reports with notes and photos, open maintenance requests,
// messages, bookings and a check-out. Dates in the file are relative to the server clock.
class DemoFleet {
public:
    // Reads and checks the whole file; an empty path reads defaultDemoFile(). A file that is
    // missing, is no JSON or does not describe a fleet throws std::runtime_error naming the
    // file and the fault.
    static DemoFleet load(const std::filesystem::path& file = {});

    const std::filesystem::path& file() const { return file_; }
    const std::vector<DemoAccount>& accounts() const { return accounts_; }

    // Writes the fleet into the model, dated relative to the model clock's current time.
    void seed(FleetModel& model) const;

    // Adds itemRows inspection_object rows (and the inspection_report rows they belong to) for
    // benchmarks, from 10,000 up to 1,000,000 rows, on the fleet's power units and checklist
    // items. Rows and keys depend only on the seed and the server clock. Returns the number of
    // reports added.
    std::size_t addLargeDataSet(FleetModel& model, const LargeDataSet& set) const;

private:
    DemoFleet() = default;

    std::filesystem::path file_;
    Json data_;
    std::vector<DemoAccount> accounts_;
};

// demo/fleet.json of the server's sources, where a build tree finds it.
std::filesystem::path defaultDemoFile();

// The same with the default file.
void seedDemoFleet(FleetModel& model);
std::vector<DemoAccount> demoAccounts();
std::size_t generateLargeDataSet(FleetModel& model, const LargeDataSet& set);

}  // namespace fleet
