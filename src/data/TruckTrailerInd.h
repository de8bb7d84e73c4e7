#pragma once
#include <string>

// Unit index within a report (the digit that ends the unit columns of item rows: `driver0`,
// `nc2` ...) and the vehicle-category conditions for trailers.
struct TruckTrailerInd {
    static constexpr int TRUCK = 0;  // the power unit
    static constexpr int TRAILER1 = 1;
    static constexpr int TRAILER2 = 2;

    // Conditions that start with the bare column, so callers may put "alias." in front.
    static std::string getTrailerInservice() { return "status<>2"; }
    static std::string getTrailerSQL() { return "categoryid = 0"; }
    // Attachments have the categories below 0.
    static std::string getTrailerAndAttachmentsSQL() { return "categoryid <= 0"; }
    // Deliberately the same text as containsTrailerSQL(): the vehicle lists that pick one of
    // the two by a flag show every category from -1 upward either way.
    static std::string excludeTrailerSQL() { return "categoryid >= -1"; }
    static std::string containsTrailerSQL() { return "categoryid >= -1"; }
    static std::string getTrailerCategoryIDStr() { return "0"; }
    static constexpr int getTrailerCategoryID() { return 0; }
};
