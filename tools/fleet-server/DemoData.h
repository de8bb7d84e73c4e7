#pragma once
#include "fleet-server/FleetModel.h"

#include <cstddef>
#include <string>
#include <vector>

namespace fleet {

// A demo account and its password, as README.md lists them.
struct DemoAccount {
    std::string account;
    std::string password;
    std::string note;
};
const std::vector<DemoAccount>& demoAccounts();

// Seeds a small, realistic fleet relative to the server clock's current time: departments,
// unit categories, power units and trailers, checklist templates with items, sub-codes and
// help texts, users, a few earlier reports with notes and photos, open maintenance
// requests, messages, bookings and a check-out.
void seedDemoFleet(FleetModel& model);

struct LargeDataSet {
    std::size_t itemRows = 10000;
    std::size_t itemsPerReport = 20;
    unsigned seed = 1;
};

// Adds itemRows inspection_object rows (and the inspection_report rows they belong to) for
// benchmarks, from 10,000 up to 1,000,000 rows. Rows and keys depend only on the seed.
// Returns the number of reports added.
std::size_t generateLargeDataSet(FleetModel& model, const LargeDataSet& set);

}  // namespace fleet
