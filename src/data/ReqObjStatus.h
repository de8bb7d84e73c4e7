#pragma once
#include <string>

// Status of one item of a maintenance request (`request_object.status`) and of a repair entry
// in a repair text. The values are stored and sent to the server; they must not change.
struct ReqObjStatus {
    static constexpr int OPEN = 0;
    static constexpr int CLOSED_REPAIRED = 1;
    static constexpr int CLOSED_REPLACED = 2;
    static constexpr int CLOSED_NOTED = 3;
    static constexpr int CLOSED_NOIISUE = 4;

    // Conditions that start with the bare column, so callers may put "alias." in front.
    static std::string getSQLIsOpen() { return "status <= " + std::to_string(OPEN); }
    static std::string getClosedNoted() { return "status = " + std::to_string(CLOSED_NOTED); }

    // Negative values count as open too, whatever wrote them.
    static constexpr bool isOpen(int status) { return status <= OPEN; }
    // A repair entry counts as checked exactly when this holds.
    static constexpr bool isRepaire(int status) { return status > OPEN; }
    static constexpr bool isClosedRepaired(int status) { return status == CLOSED_REPAIRED; }
    static constexpr bool isClosedReplaced(int status) { return status == CLOSED_REPLACED; }
    static constexpr bool isClosedNoted(int status) { return status == CLOSED_NOTED; }
    static constexpr bool isClosedNoiisue(int status) { return status == CLOSED_NOIISUE; }
};
