#include "data/RowMerge.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value_stack.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/SqliteHelper.h"

namespace json = boost::json;

using model_detail::BoundView;
using model_detail::JsonScalar;

namespace {

// ---- Tuning ----------------------------------------------------------------------------------

// From this many rows on, a merge into an empty table drops the table's indexes and builds
// them again after the rows: one sort per index instead of a tree insert per row and index.
constexpr size_t kRebuildIndexesFrom = 5000;
// A text this long takes that way without counting its rows (which would read half of a 10,000
// row text once more): had it fewer rows, they are large, and building the indexes over a few
// rows again costs next to nothing.
constexpr size_t kRebuildIndexesFromBytes = size_t{1} << 20;
// From a text this long on, its rows are stored by a thread of their own while the next ones are
// read (the reading costs a third of the storing; both cost a few milliseconds per 1000 rows),
// in batches of about this many bytes of values, no more than this many batches waiting.
constexpr size_t kStoreAsideFromBytes = size_t{512} << 10;
constexpr size_t kBatchBytes = size_t{128} << 10;
constexpr size_t kBatchesWaiting = 4;
// The page cache of the merge's connection while it runs, in KiB: about a quarter of the
// reply's text, no less than SQLite's default and no more than the bound, so that it stays
// small next to the text it came from.
constexpr int64_t kMinCacheKiB = 2000;
constexpr int64_t kMaxCacheKiB = 64 * 1024;

// ---- Statements ------------------------------------------------------------------------------

[[noreturn]] void fail(sqlite3* db) { throw std::runtime_error(sqlite3_errmsg(db)); }

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) fail(db);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    void check(int rc) const {
        if (rc != SQLITE_OK) fail(db_);
    }
    // Steps a statement that returns no rows (or whose rows are not wanted) and resets it.
    void run() {
        int rc;
        while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
        }
        sqlite3_reset(stmt_);
        if (rc != SQLITE_DONE) fail(db_);
    }
    bool row() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail(db_);
        return false;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

std::string columnText(sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
}

// Runs every statement of a command text (the prefix and follow-ups may hold several), with
// the parameters the class gave it.
void runText(sqlite3* db, const std::string& text, const SqliteParameters& parameters) {
    std::string_view rest = text;
    while (!rest.empty()) {
        sqlite3_stmt* stmt = nullptr;
        const char* end = nullptr;
        if (sqlite3_prepare_v2(db, rest.data(), static_cast<int>(rest.size()), &stmt, &end) != SQLITE_OK) fail(db);
        rest.remove_prefix(static_cast<size_t>(end - rest.data()));
        if (!stmt) continue;
        int rc = SQLITE_DONE;
        try {
            SqliteColumn::bindAll(stmt, parameters, SqliteColumn::parameterNames(stmt), SqliteColumn::BoundTexts::Copied);
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) fail(db);
    }
}

int bindView(sqlite3_stmt* stmt, int index, const BoundView& b) {
    switch (b.kind) {
        case BoundView::Kind::Null: return sqlite3_bind_null(stmt, index);
        case BoundView::Kind::Integer: return sqlite3_bind_int64(stmt, index, b.integer);
        case BoundView::Kind::Real: return sqlite3_bind_double(stmt, index, b.real);
        case BoundView::Kind::Text:
            // The text stays where it is (the row's member or the column's scratch) until the
            // step that follows.
            return sqlite3_bind_text(stmt, index, b.text.empty() ? "" : b.text.data(), static_cast<int>(b.text.size()),
                                     SQLITE_STATIC);
    }
    return SQLITE_MISUSE;
}

// The text by which a key is compared with the keys of pending rows: a column's text.
std::optional<std::string> keyText(const BoundView& b) {
    switch (b.kind) {
        case BoundView::Kind::Null: return std::nullopt;
        case BoundView::Kind::Integer: return std::to_string(b.integer);
        case BoundView::Kind::Real: return std::nullopt;  // keys are texts or whole numbers; a real one is never pending
        case BoundView::Kind::Text: return std::string(b.text);
    }
    return std::nullopt;
}

// Whether two keys are equal; most are 4 to 16 bytes long, which two overlapping loads of a
// word each compare without a call.
bool sameKey(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    const auto load = [](const char* p, auto word) {
        std::memcpy(&word, p, sizeof word);
        return word;
    };
    if (n >= 8 && n <= 16)
        return load(x, uint64_t{}) == load(y, uint64_t{}) && load(x + n - 8, uint64_t{}) == load(y + n - 8, uint64_t{});
    if (n >= 4 && n < 8)
        return load(x, uint32_t{}) == load(y, uint32_t{}) && load(x + n - 4, uint32_t{}) == load(y + n - 4, uint32_t{});
    return std::memcmp(x, y, n) == 0;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The elements of a JSON array text, counted no further than limit (see countElements).
size_t countUpTo(std::string_view text, size_t limit) {
    const char* const data = text.data();
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && isBlank(data[i])) ++i;
    if (i == n || data[i] != '[') return 0;
    ++i;
    while (i < n && isBlank(data[i])) ++i;
    if (i == n || data[i] == ']') return 0;
    // The bytes that matter between values; everything else is skipped a byte at a time and
    // the contents of strings with memchr.
    static const auto special = [] {
        std::array<bool, 256> t{};
        for (unsigned char c : {'"', '[', ']', '{', '}', ','}) t[c] = true;
        return t;
    }();
    size_t count = 1;
    int depth = 1;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (!special[c]) {
            ++i;
            continue;
        }
        switch (c) {
            case '"': {
                size_t from = i + 1;
                while (true) {
                    const void* q = std::memchr(data + from, '"', n - from);
                    if (!q) return count;
                    const size_t at = static_cast<size_t>(static_cast<const char*>(q) - data);
                    // A quote after an odd number of backslashes is part of the string.
                    size_t slashes = 0;
                    while (at - slashes > i + 1 && data[at - slashes - 1] == '\\') ++slashes;
                    from = at + 1;
                    if (slashes % 2 == 0) break;
                }
                i = from;
                continue;
            }
            case '[':
            case '{': ++depth; break;
            case ']':
            case '}':
                if (--depth == 0) return count;
                break;
            default:
                if (depth == 1 && ++count >= limit) return count;
                break;
        }
        ++i;
    }
    return count;
}

// ---- Rows handed to the store -------------------------------------------------------------------

// The bound values of rows, copied out of their row object: per row its key, then each column
// in insert order; per value a kind byte, then a 64-bit number, or a 32-bit length and the text.
class PackedRows {
public:
    void put(const BoundView& b) {
        bytes_.push_back(static_cast<char>(b.kind));
        switch (b.kind) {
            case BoundView::Kind::Null: break;
            case BoundView::Kind::Integer: append(&b.integer, sizeof b.integer); break;
            case BoundView::Kind::Real: append(&b.real, sizeof b.real); break;
            case BoundView::Kind::Text: {
                const auto n = static_cast<uint32_t>(b.text.size());
                append(&n, sizeof n);
                append(b.text.data(), n);
                break;
            }
        }
    }
    void endRow() { ++rows_; }
    size_t rows() const { return rows_; }
    bool full() const { return bytes_.size() >= kBatchBytes; }
    void clear() {
        bytes_.clear();
        rows_ = 0;
    }

    // Reads the values back in the order they were put.
    class Cursor {
    public:
        explicit Cursor(const PackedRows& rows) : p_(rows.bytes_.data()) {}
        BoundView next() {
            BoundView b;
            b.kind = static_cast<BoundView::Kind>(*p_++);
            switch (b.kind) {
                case BoundView::Kind::Null: break;
                case BoundView::Kind::Integer: take(&b.integer, sizeof b.integer); break;
                case BoundView::Kind::Real: take(&b.real, sizeof b.real); break;
                case BoundView::Kind::Text: {
                    uint32_t n;
                    take(&n, sizeof n);
                    b.text = std::string_view(p_, n);
                    p_ += n;
                    break;
                }
            }
            return b;
        }

    private:
        void take(void* to, size_t n) {
            std::memcpy(to, p_, n);
            p_ += n;
        }
        const char* p_;
    };

private:
    void append(const void* from, size_t n) { bytes_.append(static_cast<const char*>(from), n); }
    std::string bytes_;
    size_t rows_ = 0;
};

// Stores batches of rows on a thread of its own, in the order they were handed over, while the
// caller goes on reading. The store's first failure ends it; the caller learns of it at its next
// hand-over (or at the end) as the same exception's message. The connection is the thread's
// alone from the first hand-over until finish returns or the pipeline is gone.
class StoreAside {
public:
    explicit StoreAside(std::function<void(const PackedRows&)> store)
        : store_(std::move(store)), thread_([this] { run(); }) {}
    ~StoreAside() {
        {
            std::lock_guard guard(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    StoreAside(const StoreAside&) = delete;
    StoreAside& operator=(const StoreAside&) = delete;

    // Queues the batch's rows (waiting while enough are queued) and leaves batch empty.
    void handOver(PackedRows& batch) {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return queued_.size() < kBatchesWaiting || error_; });
        if (error_) throw std::runtime_error(*error_);
        queued_.push_back(std::move(batch));
        if (spare_.empty()) {
            batch = PackedRows();
        } else {
            batch = std::move(spare_.back());
            spare_.pop_back();
        }
        guard.unlock();
        changed_.notify_all();
    }

    // Throws the store's failure, if it failed.
    void check() {
        if (!failed_.load(std::memory_order_acquire)) return;
        std::lock_guard guard(lock_);
        throw std::runtime_error(*error_);
    }

    // Waits until every queued row is stored; throws the store's failure.
    void finish() {
        {
            std::lock_guard guard(lock_);
            closing_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
        check();
    }

private:
    void run() {
        while (true) {
            PackedRows batch;
            {
                std::unique_lock guard(lock_);
                changed_.wait(guard, [this] { return stop_ || !queued_.empty() || closing_; });
                if (stop_ || queued_.empty()) return;
                batch = std::move(queued_.front());
                queued_.pop_front();
            }
            std::optional<std::string> error;
            try {
                store_(batch);
            } catch (const std::exception& e) {
                error = e.what();
            } catch (...) {
                error = "unknown error in the merge";
            }
            const bool failed = error.has_value();
            {
                std::lock_guard guard(lock_);
                if (failed) {
                    error_ = std::move(error);
                    failed_.store(true, std::memory_order_release);
                } else {
                    batch.clear();
                    spare_.push_back(std::move(batch));
                }
            }
            changed_.notify_all();
            if (failed) return;
        }
    }

    const std::function<void(const PackedRows&)> store_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<PackedRows> queued_;
    std::vector<PackedRows> spare_;
    bool closing_ = false;
    bool stop_ = false;
    std::optional<std::string> error_;
    std::atomic<bool> failed_{false};  // error_ is set
    std::thread thread_;  // last: it starts once everything it uses is made
};

// ---- The writer ------------------------------------------------------------------------------

// Writes the rows of one merge inside its transaction: the prefix, the replace, the delete by
// key and the insert of each row, the follow-ups; reports each as the batch would.
class Writer {
public:
    Writer(sqlite3* db, const ModelInfo& info, const RowMergeOptions& options, RowMergeResult& result)
        : db_(db), info_(info), table_(info.tableName), options_(options), result_(result) {}

    ~Writer() {
        aside_.reset();  // the connection is this thread's again
        if (cacheChanged_) {
            const std::string sql = "PRAGMA cache_size = " + std::to_string(savedCache_);
            sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
        }
    }

    // Before the first row is written: proto is a row of the class (the first one, which the
    // class's own statement parts are asked for, as the batch builder asks its first row);
    // textBytes is the reply's size; countRows(n) estimates the number of rows, counting no
    // further than n.
    void start(const JsonModel& proto, size_t textBytes, const std::function<size_t(size_t)>& countRows) {
        started_ = true;
        setCache(textBytes);
        const std::string prefix = proto.GetPrefixSql();
        if (!prefix.empty()) {
            runText(db_, prefix, {});
            report(prefix);
        }

        key_ = proto.KeyPropertyName();
        keyProperty_ = proto.GetPropertyInfo(key_);
        if (!keyProperty_) throw std::runtime_error(table_ + " has no key property " + key_);

        {
            Statement s(db_, "select 1 from pragma_table_info(?1) where name = 'local_status'");
            s.check(sqlite3_bind_text(s.get(), 1, table_.data(), static_cast<int>(table_.size()), SQLITE_STATIC));
            hasLocalStatus_ = s.row();
        }
        const bool keep = options_.keepPending && hasLocalStatus_;
        if (options_.replaceTable)
            runText(db_, "delete from " + table_ + (keep ? " where (local_status > 0) is not 1" : ""), {});
        if (keep) {
            Statement s(db_, "select " + key_ + " from " + table_ + " where local_status > 0 and " + key_ + " is not null");
            while (s.row()) pending_.insert(columnText(s.get(), 0));
        }
        {
            Statement s(db_, "select max(rowid) from " + table_);
            if (s.row() && sqlite3_column_type(s.get(), 0) != SQLITE_NULL) maxRowid_ = sqlite3_column_int64(s.get(), 0);
        }

        // Rows this merge inserts are never deleted again: the delete reaches only rows that
        // were there at its start. After a replace only pending rows are left, whose keys are
        // skipped, and an empty table has nothing to delete.
        const std::string deleteText = "delete from " + table_ + " where " + key_ + " = ?1 and rowid <= ?2";
        if (maxRowid_ && !options_.replaceTable) {
            remove_.emplace(db_, deleteText);
            // A table whose rows bring their own rowid (an INTEGER PRIMARY KEY) may get an
            // incoming row below the start's highest rowid; there the keys deleted are kept.
            Statement s(db_, "select count(*) = 1 and max(pk > 0 and upper(type) = 'INTEGER') from pragma_table_info(?1) "
                             "where pk > 0");
            s.check(sqlite3_bind_text(s.get(), 1, table_.data(), static_cast<int>(table_.size()), SQLITE_STATIC));
            if (s.row() && sqlite3_column_int(s.get(), 0) != 0) deletedKeys_.emplace();
        }
        report(deleteText);

        if (!maxRowid_ && countRows(kRebuildIndexesFrom) >= kRebuildIndexesFrom) dropIndexes();

        columns_ = model_detail::insertColumns(info_, options_.ignores, true);
        insertText_ = model_detail::insertText(info_, columns_);
        insert_.emplace(db_, insertText_);
        if (sqlite3_bind_parameter_count(insert_->get()) != static_cast<int>(columns_.size()))
            throw std::runtime_error("the insert of " + table_ + " does not bind its columns");
        scratch_.resize(columns_.size());
        // Every row of a merge is of proto's class, so each column's member lies at the same
        // place in each of them.
        const auto offset = [&proto](const PropertyInfo& p) {
            return static_cast<const char*>(p.in(proto)) - reinterpret_cast<const char*>(&proto);
        };
        offsets_.clear();
        views_.clear();
        for (const PropertyInfo* p : columns_) {
            offsets_.push_back(offset(*p));
            views_.push_back(model_detail::memberView(p->type));
        }
        keyOffset_ = offset(*keyProperty_);
        if (textBytes >= kStoreAsideFromBytes) {
            try {
                aside_ = std::make_unique<StoreAside>([this](const PackedRows& rows) { store(rows); });
            } catch (const std::system_error&) {
                // No thread to be had: the rows are stored as they are read.
            }
        }
    }

    bool started() const { return started_; }

    bool firstOf(const BoundView& key) {
        const std::optional<std::string> text = keyText(key);
        return !text || deletedKeys_->insert(*text).second;
    }

    // Hands the row to the store: its values are copied, so the row may change at once.
    void write(const JsonModel& row) {
        const char* const base = reinterpret_cast<const char*>(&row);
        const BoundView key = model_detail::boundView(*keyProperty_, row, base + keyOffset_, keyScratch_);
        if (!pending_.empty()) {
            const std::optional<std::string> text = keyText(key);
            if (text && pending_.count(*text)) {
                ++result_.kept;
                report(insertText_);
                return;
            }
        }
        batch_.put(key);
        for (size_t c = 0; c < columns_.size(); ++c) {
            const void* member = base + offsets_[c];
            const model_detail::MemberView view = views_[c];
            batch_.put(view ? view(member, scratch_[c]) : model_detail::boundView(*columns_[c], row, member, scratch_[c]));
        }
        batch_.endRow();
        if (!aside_) {
            store(batch_);
            batch_.clear();
        } else if (batch_.full()) {
            aside_->handOver(batch_);
        }
        reportStored();
    }

    // After the last row.
    void finish(const JsonModel& proto) {
        if (aside_) {
            if (batch_.rows() != 0) aside_->handOver(batch_);
            aside_->finish();
            aside_.reset();
        }
        reportStored();
        std::vector<std::string> statements;
        std::vector<SqliteParameters> parameters;
        proto.AppendUpdateSql1(statements, parameters);
        std::vector<std::string> plain;
        std::vector<SqliteParameters> plainParameters;
        proto.JsonModel::AppendUpdateSql1(plain, plainParameters);
        static const SqliteParameters none;
        if (statements == plain) {
            // The follow-ups turn the text 'null' in the date-time columns into NULL. The rows
            // of this merge bind a date-time as its text or NULL, never 'null', so only the
            // rows that were there before can hold it: one update of those rows alone (every
            // row above maxRowid_ is this merge's), none when there are none.
            fixNullDates();
            for (const std::string& statement : statements) report(statement);
        } else {
            for (size_t i = 0; i < statements.size(); ++i) {
                runText(db_, statements[i], i < parameters.size() ? parameters[i] : none);
                report(statements[i]);
            }
        }
        // After the fix-ups, which then change no index.
        for (const std::string& sql : dropped_) runText(db_, sql, {});
    }

    // A text with no rows: a replace still empties the table.
    void replaceOnly() {
        if (!options_.replaceTable) return;
        Statement s(db_, "select 1 from pragma_table_info(?1) where name = 'local_status'");
        s.check(sqlite3_bind_text(s.get(), 1, table_.data(), static_cast<int>(table_.size()), SQLITE_STATIC));
        const bool keep = options_.keepPending && s.row();
        runText(db_, "delete from " + table_ + (keep ? " where (local_status > 0) is not 1" : ""), {});
    }

private:
    // Stores the rows (on the store's thread when there is one): the delete of each key from
    // the rows that were there before, and the insert.
    void store(const PackedRows& rows) {
        PackedRows::Cursor values(rows);
        sqlite3_stmt* s = insert_->get();
        for (size_t r = 0; r < rows.rows(); ++r) {
            const BoundView key = values.next();
            if (remove_ && (!deletedKeys_ || firstOf(key))) {
                sqlite3_stmt* d = remove_->get();
                remove_->check(bindView(d, 1, key));
                remove_->check(sqlite3_bind_int64(d, 2, *maxRowid_));
                remove_->run();
            }
            for (size_t c = 0; c < columns_.size(); ++c)
                insert_->check(bindView(s, static_cast<int>(c) + 1, values.next()));
            insert_->run();
            if (remove_ && !deletedKeys_) {
                // A new rowid is the highest one there + 1, so one at or below the start's
                // highest means that every row above it is gone: the rows left from the start
                // all lie below it, and the rows of this merge from it on.
                const int64_t rowid = sqlite3_last_insert_rowid(db_);
                if (rowid <= *maxRowid_) maxRowid_ = rowid - 1;
            }
            stored_.fetch_add(1, std::memory_order_release);
        }
    }

    // Counts and reports the rows stored since the last call, here on the reading thread. A
    // failed store ends the reading.
    void reportStored() {
        if (aside_) aside_->check();
        const size_t stored = stored_.load(std::memory_order_acquire);
        for (; reported_ < stored; ++reported_) {
            ++result_.written;
            report(insertText_);
        }
    }

    void fixNullDates() {
        if (!maxRowid_) return;
        std::string sets, where;
        for (const PropertyInfo& p : info_.properties) {
            if (p.type != ValueType::DateTime && p.type != ValueType::OptDateTime) continue;
            const std::string column(p.name);
            sets += (sets.empty() ? "" : ", ") + column + " = case when " + column + " = 'null' then null else " + column +
                    " end";
            where += (where.empty() ? "" : " or ") + column + " = 'null'";
        }
        if (sets.empty()) return;
        Statement s(db_, "update " + table_ + " set " + sets + " where rowid <= ?1 and (" + where + ")");
        s.check(sqlite3_bind_int64(s.get(), 1, *maxRowid_));
        s.run();
    }

    void report(std::string_view text) {
        const int index = statement_++;
        if (options_.statementRun && QorVar::isAsyncing && !QorSqliteTool::_cancelSync) options_.statementRun(index, text);
    }

    void setCache(size_t textBytes) {
        {
            Statement s(db_, "PRAGMA cache_size");
            if (!s.row()) return;
            savedCache_ = sqlite3_column_int64(s.get(), 0);
        }
        const int64_t kib = std::clamp<int64_t>(static_cast<int64_t>(textBytes / 4096), kMinCacheKiB, kMaxCacheKiB);
        const std::string sql = "PRAGMA cache_size = -" + std::to_string(kib);
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_);
        cacheChanged_ = true;
    }

    // Drops the table's own indexes (not those of its constraints, which have no sql) and
    // keeps their texts for finish.
    void dropIndexes() {
        std::vector<std::pair<std::string, std::string>> indexes;
        {
            Statement s(db_, "select name, sql from sqlite_master where type = 'index' and tbl_name = ?1 collate nocase "
                             "and sql is not null");
            s.check(sqlite3_bind_text(s.get(), 1, table_.data(), static_cast<int>(table_.size()), SQLITE_STATIC));
            while (s.row()) indexes.emplace_back(columnText(s.get(), 0), columnText(s.get(), 1));
        }
        for (const auto& [name, sql] : indexes) {
            runText(db_, "drop index " + SqlText::quotedName(name), {});
            dropped_.push_back(sql);
        }
    }

    sqlite3* db_;
    const ModelInfo& info_;
    const std::string table_;
    const RowMergeOptions& options_;
    RowMergeResult& result_;
    int statement_ = 0;
    int64_t savedCache_ = 0;
    bool cacheChanged_ = false;
    std::string key_;
    const PropertyInfo* keyProperty_ = nullptr;
    bool hasLocalStatus_ = false;
    std::unordered_set<std::string> pending_;
    std::optional<int64_t> maxRowid_;
    std::optional<std::unordered_set<std::string>> deletedKeys_;
    std::optional<Statement> remove_;
    std::vector<const PropertyInfo*> columns_;
    std::vector<ptrdiff_t> offsets_;  // of each column's member in a row
    std::vector<model_detail::MemberView> views_;  // of each column's type, where it has one
    ptrdiff_t keyOffset_ = 0;
    std::string insertText_;
    std::optional<Statement> insert_;
    std::vector<std::string> scratch_;
    std::string keyScratch_;
    std::vector<std::string> dropped_;
    bool started_ = false;
    PackedRows batch_;
    std::atomic<size_t> stored_{0};  // rows inserted, by the store
    size_t reported_ = 0;            // of them counted and reported
    std::unique_ptr<StoreAside> aside_;  // last: its thread uses the members above
};

// ---- The reader ------------------------------------------------------------------------------

// Where a reply went wrong. The text's own errors come first, as the document reader meets
// them before any row: a syntax error over a misplaced value, that over a member of the wrong
// type. The database's errors stop the reading at once.
enum class Failure : uint8_t { None, Row, Shape, Syntax, Database };

// Reads the elements of a JSON array into the slot's row, member by member, by the rules of
// model_detail::readMember, and hands each finished row to the writer.
class Reader {
public:
    Reader(const RowMerge::detail::RowSlot& slot, const RowMergeOptions& options, RowMergeResult& result, Writer& writer,
           std::string_view text)
        : slot_(slot), info_(slot.info), options_(options), result_(result), writer_(writer), text_(text) {
        const size_t n = info_.properties.size();
        seen_.assign(n, 0);
        errors_.assign(n, 0);
        byName_.reserve(n * 2);
        for (size_t i = 0; i < n; ++i) byName_[info_.properties[i].readName].push_back(static_cast<uint32_t>(i));
        for (size_t i = 0; i < n; ++i) sameName_.push_back(&byName_[info_.properties[i].readName]);
        slot_.reset(slot_.row);
        // The slot's row is the one object read into, so each member stays where it is; the
        // class's initial values are the slot's initial row.
        for (const PropertyInfo& p : info_.properties) {
            members_.push_back(p.in(slot_.row));
            initialMembers_.push_back(p.in(slot_.initial));
            readers_.push_back(model_detail::memberReader(p.type));
        }
        // A row the caller may change (adjust) is reset whole before each element; otherwise
        // only its members that the element does not give a whole value (see reuseRow).
        resetWhole_ = static_cast<bool>(options_.adjust);
        // A class's default values are its own (most have none, and their rows need no finish).
        hasDefaults_ = !slot_.row.DefaultValues().empty();
    }

    Failure failure() const { return failure_; }
    const std::string& message() const { return message_; }
    void syntaxError(const std::string& text) {
        // A syntax error takes the place of any error of the rows.
        failure_ = Failure::Syntax;
        message_ = "The text is not JSON: " + text;
    }
    bool stopped() const { return failure_ == Failure::Database; }

    // ---- The parser's events ----
    bool beginArray() {
        if (depth_ == 2) startNested();
        else if (depth_ == 1) shape("A list element is not a JSON object.");
        else if (depth_ == 0) inList_ = true;
        if (capture_) ++nested_;
        ++depth_;
        return ok();
    }
    bool endArray(size_t n) {
        --depth_;
        if (capture_) {
            stack_.push_array(n);
            if (--nested_ == 0) endNested();
        }
        return ok();
    }
    bool beginObject() {
        if (depth_ == 2) startNested();
        else if (depth_ == 1) startElement();
        else if (depth_ == 0) shape("The JSON text is not an array.");
        if (capture_) ++nested_;
        ++depth_;
        return ok();
    }
    bool endObject(size_t n) {
        --depth_;
        if (capture_) {
            stack_.push_object(n);
            if (--nested_ == 0) endNested();
        } else if (depth_ == 1) {
            endElement();
        }
        return ok();
    }
    bool keyPart(std::string_view s) {
        if (depth_ == 2) keyBuffer_.append(s);
        else if (capture_) stack_.push_chars(json::string_view(s.data(), s.size()));
        return true;
    }
    bool key(std::string_view s) {
        if (depth_ == 2) {
            if (keyBuffer_.empty()) {
                resolve(s);
            } else {
                keyBuffer_.append(s);
                resolve(keyBuffer_);
                keyBuffer_.clear();
            }
        } else if (capture_) {
            stack_.push_key(json::string_view(s.data(), s.size()));
        }
        return true;
    }
    bool stringPart(std::string_view s) {
        if (capture_) stack_.push_chars(json::string_view(s.data(), s.size()));
        else if (depth_ == 2 && target_) textBuffer_.append(s);
        return true;
    }
    bool string(std::string_view s) {
        if (capture_) {
            stack_.push_string(json::string_view(s.data(), s.size()));
            return true;
        }
        JsonScalar v;
        v.kind = JsonScalar::Kind::String;
        if (textBuffer_.empty()) {
            v.text = s;
            return scalar(v);
        }
        textBuffer_.append(s);
        v.text = textBuffer_;
        const bool r = scalar(v);
        textBuffer_.clear();
        return r;
    }
    bool int64(int64_t i) {
        if (capture_) return stack_.push_int64(i), true;
        JsonScalar v;
        v.kind = JsonScalar::Kind::Int64, v.int64 = i;
        return scalar(v);
    }
    bool uint64(uint64_t u) {
        if (capture_) return stack_.push_uint64(u), true;
        JsonScalar v;
        v.kind = JsonScalar::Kind::Uint64, v.uint64 = u;
        return scalar(v);
    }
    bool number(double d) {
        if (capture_) return stack_.push_double(d), true;
        JsonScalar v;
        v.kind = JsonScalar::Kind::Double, v.number = d;
        return scalar(v);
    }
    bool boolean(bool b) {
        if (capture_) return stack_.push_bool(b), true;
        JsonScalar v;
        v.kind = JsonScalar::Kind::Bool, v.boolean = b;
        return scalar(v);
    }
    bool null() {
        if (capture_) return stack_.push_null(), true;
        return scalar(JsonScalar{});
    }
    bool inList() const { return inList_; }

private:
    bool ok() const { return failure_ != Failure::Database; }
    bool active() const { return failure_ == Failure::None; }

    void shape(const char* text) {
        if (failure_ != Failure::None) return;
        failure_ = Failure::Shape;
        message_ = text;
    }

    bool scalar(const JsonScalar& v) {
        if (depth_ == 0) shape("The JSON text is not an array.");
        else if (depth_ == 1) shape("A list element is not a JSON object.");
        else if (target_) read(v);
        target_ = nullptr;
        return ok();
    }

    void startElement() {
        if (!active()) return;
        if (resetWhole_) slot_.reset(slot_.row);
        ++element_;
        next_ = 0;
        errorCount_ = 0;
    }

    // Finds the properties the key reads into (most often the one after the last read).
    void resolve(std::string_view k) {
        target_ = nullptr;
        if (!active()) return;
        const auto& properties = info_.properties;
        if (next_ < properties.size() && sameKey(properties[next_].readName, k)) {
            target_ = sameName_[next_];
        } else {
            const auto it = byName_.find(k);
            if (it == byName_.end()) return;
            target_ = &it->second;
        }
        next_ = target_->back() + 1;
        // A property no JSON value is read into needs no value.
        if (target_->size() == 1 && properties[target_->front()].type == ValueType::Other) target_ = nullptr;
        else markSeen();
    }

    void markSeen() {
        for (uint32_t i : *target_) {
            if (seen_[i] == element_) {
                // Given twice: the later value counts alone.
                const PropertyInfo& p = info_.properties[i];
                if (p.type != ValueType::Other) restore(i);
                if (errors_[i]) errors_[i] = 0, --errorCount_;
            }
            seen_[i] = element_;
        }
    }

    template <class V>
    void readInto(const V& v) {
        for (uint32_t i : *target_) {
            try {
                const PropertyInfo& p = info_.properties[i];
                if constexpr (std::is_same_v<V, JsonScalar>) {
                    // The usual pairs replace the member whole (a null gives a number its
                    // initial value again).
                    if (readers_[i] && readers_[i](members_[i], initialMembers_[i], v)) continue;
                    if (!resetWhole_ && !assignsWhole(p.type, v)) restore(i);
                    model_detail::readMemberAt(p, members_[i], v);
                } else {
                    if (!resetWhole_) restore(i);
                    model_detail::readMember(p, slot_.row, v);
                }
            } catch (const std::exception&) {
                if (!errors_[i]) ++errorCount_;
                errors_[i] = 1;
            }
        }
    }

    void read(const JsonScalar& v) { readInto(v); }

    // The slot's row is reused from element to element without being reset whole: its
    // strings keep their room. A member gets its initial value again where the element does
    // not give it one that replaces it all (a null into a number leaves a number as it is,
    // so the member must hold its initial value first), and where the element lacks it.
    // Members of other kinds (rows, lists) are never read into, so they keep theirs.
    static bool assignsWhole(ValueType type, const JsonScalar& v) {
        switch (type) {
            case ValueType::Text:
            case ValueType::OptText:
            case ValueType::DateTime:
            case ValueType::OptDateTime: return true;
            case ValueType::Int:
            case ValueType::OptInt:
            case ValueType::Enum:
                return v.kind == JsonScalar::Kind::Int64 && v.int64 >= std::numeric_limits<int32_t>::min() &&
                       v.int64 <= std::numeric_limits<int32_t>::max();
            case ValueType::Long:
            case ValueType::OptLong: return v.kind == JsonScalar::Kind::Int64;
            case ValueType::Double:
            case ValueType::OptDouble:
            case ValueType::Float:
            case ValueType::OptFloat:
                return v.kind == JsonScalar::Kind::Int64 || v.kind == JsonScalar::Kind::Uint64 ||
                       v.kind == JsonScalar::Kind::Double;
            case ValueType::Bool:
            case ValueType::OptBool: return v.kind == JsonScalar::Kind::Bool;
            default: return false;
        }
    }
    void restore(size_t i) { info_.properties[i].assign(members_[i], initialMembers_[i]); }
    void restoreUnread() {
        for (size_t i = 0; i < seen_.size(); ++i)
            if (seen_[i] != element_ && info_.properties[i].type != ValueType::Other) restore(i);
    }

    void startNested() {
        if (!target_) return;
        capture_ = true;
        nested_ = 0;
        stack_.reset();
    }

    void endNested() {
        capture_ = false;
        const json::value v = stack_.release();
        readInto(v);
        target_ = nullptr;
    }

    void endElement() {
        if (!active()) return;
        if (errorCount_ != 0) return skip();
        if (!resetWhole_) restoreUnread();
        try {
            if (hasDefaults_) model_detail::finishJsonRow(slot_.row);
        } catch (const std::exception& e) {
            failure_ = Failure::Row;
            message_ = e.what();
            return;
        }
        const int index = result_.rows++;
        try {
            if (options_.rowRead) options_.rowRead(index);
            if (options_.adjust) options_.adjust(slot_.row);
            if (!writer_.started())
                writer_.start(slot_.row, text_.size(),
                              [this](size_t n) { return text_.size() >= kRebuildIndexesFromBytes ? n : countUpTo(text_, n); });
            writer_.write(slot_.row);
        } catch (const std::exception& e) {
            failure_ = Failure::Database;
            message_ = e.what();
        }
    }

    // A row with a member that does not read as its property's type is left out; the rest of
    // the text is merged. It is named by its key (the first member in property order that
    // failed is the reason); none of its values is kept.
    void skip() {
        RowMergeResult::SkippedRow skipped;
        const std::string key = slot_.row.KeyPropertyName();
        for (size_t i = 0; i < errors_.size(); ++i) {
            if (!errors_[i]) continue;
            if (skipped.member.empty()) skipped.member = info_.properties[i].name;
            errors_[i] = 0;
        }
        errorCount_ = 0;
        skipped.keyName = key;
        for (size_t i = 0; i < info_.properties.size(); ++i) {
            const PropertyInfo& p = info_.properties[i];
            if (p.name != key) continue;
            if (seen_[i] == element_ && skipped.member != p.name) {
                std::string scratch;
                skipped.key = keyText(model_detail::boundView(p, slot_.row, scratch));
            }
            break;
        }
        result_.skipped.push_back(std::move(skipped));
    }

    const RowMerge::detail::RowSlot& slot_;
    const ModelInfo& info_;
    const RowMergeOptions& options_;
    RowMergeResult& result_;
    Writer& writer_;
    std::string_view text_;

    std::unordered_map<std::string_view, std::vector<uint32_t>> byName_;
    std::vector<const std::vector<uint32_t>*> sameName_;
    std::vector<void*> members_;               // each property's member in the slot's row
    std::vector<const void*> initialMembers_;  // and in the slot's initial row
    std::vector<model_detail::MemberReader> readers_;  // of each property's type, where it has one
    bool resetWhole_ = false;
    bool hasDefaults_ = true;
    std::vector<uint32_t> seen_;
    std::vector<uint8_t> errors_;  // per property: its member of this element did not read
    size_t errorCount_ = 0;
    uint32_t element_ = 0;
    size_t next_ = 0;
    const std::vector<uint32_t>* target_ = nullptr;

    int depth_ = 0;
    bool inList_ = false;
    bool capture_ = false;
    int nested_ = 0;
    json::value_stack stack_;
    std::string keyBuffer_;
    std::string textBuffer_;

    Failure failure_ = Failure::None;
    std::string message_;
};

struct Handler {
    static constexpr std::size_t max_object_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_array_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_key_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_string_size = std::numeric_limits<std::size_t>::max();

    Reader* r;

    static std::string_view sv(json::string_view s) { return std::string_view(s.data(), s.size()); }
    static bool stop(bool go, json::error_code& ec) {
        if (!go) ec = json::make_error_code(json::error::exception);
        return go;
    }

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }
    bool on_array_begin(json::error_code& ec) { return stop(r->beginArray(), ec); }
    bool on_array_end(std::size_t n, json::error_code& ec) { return stop(r->endArray(n), ec); }
    bool on_object_begin(json::error_code& ec) { return stop(r->beginObject(), ec); }
    bool on_object_end(std::size_t n, json::error_code& ec) { return stop(r->endObject(n), ec); }
    bool on_string_part(json::string_view s, std::size_t, json::error_code& ec) { return stop(r->stringPart(sv(s)), ec); }
    bool on_string(json::string_view s, std::size_t, json::error_code& ec) { return stop(r->string(sv(s)), ec); }
    bool on_key_part(json::string_view s, std::size_t, json::error_code& ec) { return stop(r->keyPart(sv(s)), ec); }
    bool on_key(json::string_view s, std::size_t, json::error_code& ec) { return stop(r->key(sv(s)), ec); }
    bool on_number_part(json::string_view, json::error_code&) { return true; }
    bool on_int64(int64_t i, json::string_view, json::error_code& ec) { return stop(r->int64(i), ec); }
    bool on_uint64(uint64_t u, json::string_view, json::error_code& ec) { return stop(r->uint64(u), ec); }
    bool on_double(double d, json::string_view, json::error_code& ec) { return stop(r->number(d), ec); }
    bool on_bool(bool b, json::error_code& ec) { return stop(r->boolean(b), ec); }
    bool on_null(json::error_code& ec) { return stop(r->null(), ec); }
    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }
};

// The message of a failed merge, for the log: literals of SQLite's messages masked.
RowMergeResult failed(RowMergeResult result, const std::string& message) {
    result.ok = false;
    result.written = 0;
    result.kept = 0;
    result.skipped.clear();
    result.error = SqlText::maskedMessage(message);
    return result;
}

RowMergeResult nothingToMerge() {
    RowMergeResult result;
    result.ok = true;
    return result;
}

// Runs the merge's transaction with the exceptions turned into the result.
template <class Work>
RowMergeResult inTransaction(SqliteHelper& db, Work&& work) {
    RowMergeResult result;
    try {
        db.RunInTransaction([&](sqlite3* connection) { work(connection, result); });
        result.ok = true;
        return result;
    } catch (const std::exception& e) {
        return failed(std::move(result), e.what());
    } catch (...) {
        return failed(std::move(result), "unknown error in the merge");
    }
}

}  // namespace

namespace RowMerge {

size_t countElements(std::string_view text) { return countUpTo(text, std::numeric_limits<size_t>::max()); }

namespace detail {

RowMergeResult mergeJson(SqliteHelper& db, const RowSlot& slot, std::string_view text, const RowMergeOptions& options) {
    if (text.empty()) return nothingToMerge();
    if (text == "[]" && !options.replaceTable) return nothingToMerge();
    return inTransaction(db, [&](sqlite3* connection, RowMergeResult& result) {
        Writer writer(connection, slot.info, options, result);
        Reader reader(slot, options, result, writer, text);
        json::basic_parser<Handler> parser(json::parse_options{}, Handler{&reader});
        json::error_code ec;
        const size_t used = parser.write_some(false, text.data(), text.size(), ec);
        if (!ec && used < text.size()) ec = json::make_error_code(json::error::extra_data);
        if (reader.stopped()) throw std::runtime_error(reader.message());
        if (ec) reader.syntaxError(ec.message());
        if (reader.failure() != Failure::None) throw std::runtime_error(reader.message());
        if (result.rows == 0) writer.replaceOnly();
        else writer.finish(slot.row);
    });
}

RowMergeResult mergeRows(SqliteHelper& db, const ModelInfo& info, const std::vector<const JsonModel*>& rows,
                         const RowMergeOptions& options) {
    if (rows.empty() && !options.replaceTable) return nothingToMerge();
    return inTransaction(db, [&](sqlite3* connection, RowMergeResult& result) {
        Writer writer(connection, info, options, result);
        if (rows.empty()) return writer.replaceOnly();
        writer.start(*rows.front(), rows.size() * 512, [&](size_t) { return rows.size(); });
        for (const JsonModel* row : rows) {
            const int index = result.rows++;
            if (options.rowRead) options.rowRead(index);
            writer.write(*row);
        }
        writer.finish(*rows.front());
    });
}

}  // namespace detail
}  // namespace RowMerge
