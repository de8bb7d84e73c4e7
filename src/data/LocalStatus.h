#pragma once

// Sync state of a row in `local_status`: 0 (no constant) is a row equal to the server's;
// anything above 0 is uploaded by the next sync, which sets it back to 0.
struct LocalStatus {
    static constexpr int NEW = 1;     // created on the phone
    static constexpr int UPDATE = 2;  // changed or soft-deleted on the phone
};
