#pragma once
#include <string>

// Status of a maintenance request (`maintenance_request.status`); a request stays open while
// its status is below CANCELED.
struct RequestStatus {
    static constexpr int OPEN = 0;
    static constexpr int APPROVE = 1;
    static constexpr int ASSIGNED = 2;
    static constexpr int INPROGRESS = 3;
    static constexpr int INPROG_WP = 4;
    static constexpr int INPRO_PA = 5;
    static constexpr int CANCELED = 6;
    static constexpr int CLOSED = 7;
    static constexpr int CLOSED_NOTED = 8;

    static constexpr bool isOpen(int status) { return status < CANCELED; }
    static constexpr bool isClosedNoted(int status) { return status == CLOSED_NOTED; }

    // Conditions that start with the bare column, so callers may put "alias." in front.
    static std::string getSQLIsOpen() { return "status < " + std::to_string(CANCELED); }
    static std::string getClosedNoted() { return "status = " + std::to_string(CLOSED_NOTED); }
};
