#pragma once

// How a maintenance request came about (`maintenance_request.reqtype`).
struct RequestType {
    static constexpr int FROMINSP = 0;  // raised from an inspection report
    static constexpr int MANUAL = 1;    // entered by hand
};
