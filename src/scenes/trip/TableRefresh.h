#pragma once
#include <functional>
#include <string>

// One table brought up to date from the server outside a synchronisation: the rows changed
// since the table's download pick date (getsynchrodata2, 15 s) are merged, the first record of
// the reply only. An empty reply, "[]", an error of the transport or a reply that does not read
// counts as nothing to merge. `done` runs once on the main thread whatever came of it (also at
// once when there is no host). The check-out's booking table and the trip screen's messages.
namespace TableRefresh {

void DownloadOne(const std::string& tablename, std::function<void()> done);

}  // namespace TableRefresh
