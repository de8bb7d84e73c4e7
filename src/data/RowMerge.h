#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/JsonModel.h"
#include "data/ModelInfo.h"

class SqliteHelper;

// The merge of downloaded rows into their table: in one transaction on one connection, every
// local row that has the key of an incoming row (the class's KeyPropertyName) is replaced by
// the incoming row; rows the server did not send stay. The rows of a JSON text are bound as
// they are read, one prepared insert for all of them, so a large table is never held as
// objects. Keys are bound values, so any key text is a plain value and there is no limit on
// their number.
//
// A key is deleted once, before the first incoming row with it is inserted: two rows of one
// reply with the same key are both stored, as if all deletes had run before all inserts.
// A local row whose local_status is above 0 (a change not yet uploaded) is never overwritten:
// an incoming row with its key is skipped, counted in `kept`, and the local row goes up with the
// next upload (unless keepPending is off). A table without local_status has no pending rows.
struct RowMergeOptions {
    // Properties left out of the insert; their columns get the table's default.
    std::vector<std::string> ignores;
    // Skip incoming rows whose local row is pending (see above).
    bool keepPending = true;
    // Delete every local row first, inside the merge's transaction (pending rows stay when
    // keepPending is on): the table then holds exactly what came, and a failed merge keeps it
    // as it was.
    bool replaceTable = false;
    // Called with each row of a text that is about to be written, after it was read; may
    // change it (its key too: the pending check comes after). Rows already held (mergeRows)
    // are written as they are.
    std::function<void(JsonModel& row)> adjust;
    // Called after each row has been read (or, for rows already held, before it is written),
    // with its index from 0.
    std::function<void(int row)> rowRead;
    // Called after each statement of the batch the merge stands for, with its index and text:
    // the class's prefix statement when it has one, the delete of the incoming keys (the text of
    // the per-row delete, reported once before the first row), one insert per row (kept rows
    // included, so the indexes follow the rows), then the class's follow-up statements. Nothing
    // is reported for a text without rows. Only while a synchronisation runs and no cancel is pending, as the batch
    // primitive reports its progress.
    std::function<void(int statement, std::string_view text)> statementRun;
};

struct RowMergeResult {
    bool ok = false;
    int rows = 0;     // rows read from the text (or given), those left out not counted
    int written = 0;  // rows inserted (0 when the merge failed: it was rolled back)
    int kept = 0;     // incoming rows skipped because the local row with their key is pending
    // Rows of the text left out because a member does not read as its property's type (the
    // rows that read are merged all the same): the key's name, its text when it was read, and
    // the first such member in property order. No other value of the row.
    struct SkippedRow {
        std::string keyName;
        std::optional<std::string> key;
        std::string member;
    };
    std::vector<SkippedRow> skipped;
    // Why the merge failed, for the caller's log entry: an unreadable text or the database's
    // error (its literals masked). Empty on success.
    std::string error;
};

namespace RowMerge {

// The number of elements of a JSON array text, counted without reading them; 0 for "" and
// "[]". For estimates only: text that is not a JSON array gives some count, and the merge
// itself then fails.
size_t countElements(std::string_view jsonArray);

namespace detail {
// One row object that the reader fills element by element; initial is a row of the class as
// it is made, and reset gives row its class's initial values again.
struct RowSlot {
    const ModelInfo& info;
    JsonModel& row;
    const JsonModel& initial;
    void (*reset)(JsonModel& row);
};
RowMergeResult mergeJson(SqliteHelper& db, const RowSlot& slot, std::string_view json, const RowMergeOptions& options);
RowMergeResult mergeRows(SqliteHelper& db, const ModelInfo& info, const std::vector<const JsonModel*>& rows,
                         const RowMergeOptions& options);
}  // namespace detail

// The class's prefix statement, key and follow-up statements are asked of its first row, as
// the batch builder asks them; a class that writes its own insert (overrides GetInsertSql2)
// cannot be merged this way.
template <class T>
constexpr bool mergesByColumns = std::is_same_v<decltype(&T::GetInsertSql2), decltype(&JsonModel::GetInsertSql2)>;

// Merges the rows of a JSON array text of T's rows ("" and "[]" merge nothing and succeed;
// with replaceTable an array without elements, "[]" included, leaves the pending rows alone).
// A text that is not such an array, or a failing statement, rolls the whole merge back and
// fails it; an element with a member that does not read as its property's type is left out
// (see RowMergeResult::skipped) and the others are merged. Holds the connection's lock for
// the whole transaction; never throws.
template <class T>
RowMergeResult mergeJson(SqliteHelper& db, std::string_view json, const RowMergeOptions& options = {}) {
    static_assert(mergesByColumns<T>, "the merge writes every row with one insert of the class's columns");
    T row;
    const T initial{};
    return detail::mergeJson(
        db, detail::RowSlot{ModelInfo::of<T>(), row, initial, [](JsonModel& r) { static_cast<T&>(r) = T(); }}, json,
        options);
}

// The same for rows already held.
template <class T>
RowMergeResult mergeRows(SqliteHelper& db, const std::vector<T>& rows, const RowMergeOptions& options = {}) {
    static_assert(mergesByColumns<T>, "the merge writes every row with one insert of the class's columns");
    std::vector<const JsonModel*> list;
    list.reserve(rows.size());
    for (const T& r : rows) list.push_back(&r);
    return detail::mergeRows(db, ModelInfo::of<T>(), list, options);
}

}  // namespace RowMerge
