#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace fleet {

// A thin owner of one SQLite connection. Values always travel as bound parameters.
class Database {
public:
    class Statement {
    public:
        Statement(sqlite3* db, std::string_view sql);
        Statement(Statement&& other) noexcept;
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        ~Statement();

        Statement& bind(int index, std::string_view text);
        Statement& bind(int index, std::int64_t value);
        Statement& bindBlob(int index, std::string_view bytes);
        Statement& bindNull(int index);
        // True while a row is available; throws on an error.
        bool step();
        void run();  // steps to the end
        void reset();
        std::string text(int column) const;
        // The column's text in SQLite's own buffer, valid until the next step or reset.
        std::string_view textView(int column) const;
        std::string blob(int column) const;
        std::int64_t integer(int column) const;
        bool isNull(int column) const;

    private:
        sqlite3* db_;
        sqlite3_stmt* stmt_ = nullptr;
    };

    // ":memory:" keeps the store in memory; any other path is a file, created when missing.
    explicit Database(const std::string& path);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    void exec(std::string_view sql);
    Statement prepare(std::string_view sql) { return Statement(db_, sql); }
    std::int64_t changes() const;

    // Commits when commit() was called, rolls back otherwise.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        void commit();

    private:
        Database& db_;
        bool done_ = false;
    };

private:
    sqlite3* db_ = nullptr;
};

}  // namespace fleet
