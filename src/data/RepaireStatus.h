#pragma once

// The repair state of a report's defects, computed from its item rows, their links and the
// linked request items; the report list and the report view act on it.
enum class RepaireStatus : int {
    // No item row of the report is defective.
    None = 0,
    // A defective row has no link, or a linked request item is still open.
    Pending = 1,
    // Every linked request item is closed, but a link is not confirmed yet.
    ConfirmRepaire = 2,
    // Every linked request item is closed and every link confirmed.
    Repaired = 3,
};
