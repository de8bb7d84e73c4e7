#pragma once

// Priority of a maintenance request (`maintenance_request.prioritytype`).
struct RequestPriority {
    static constexpr int ULTRALOW = 0;
    static constexpr int LOW = 1;
    static constexpr int MEDIUM = 2;
};
