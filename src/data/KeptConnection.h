#pragma once
// A connection kept open across many queries of one thread.
#include <memory>

#include "data/SqliteHelper.h"

namespace QorSqliteTool {

// One connection kept open by its owner for a run of queries on one thread (a screen that
// fills many rows, each with its own queries), so that they do not each open the file and read
// its schema anew. While a Use of it lives, the primitives called on that thread take this
// connection, unless a synchronisation runs (its shared connection comes first). Opened at the
// first Use, closed by close() and with the owner.
class KeptConnection {
public:
    KeptConnection() = default;
    ~KeptConnection();
    KeptConnection(const KeptConnection&) = delete;
    KeptConnection& operator=(const KeptConnection&) = delete;

    class Use {
    public:
        explicit Use(KeptConnection& kept);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        std::shared_ptr<SqliteHelper> held_;  // alive while in use, even if closed meanwhile
        SqliteHelper* before_;
    };
    [[nodiscard]] Use use() { return Use(*this); }
    void close();

private:
    std::shared_ptr<SqliteHelper> helper_;
};

}  // namespace QorSqliteTool
