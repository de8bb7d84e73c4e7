#pragma once
#include <functional>
#include <string>

// One table brought up to date from the server outside a synchronisation: the rows changed
// since the table's download pick date (getsynchrodata2, 15 s) are merged, the first record of
// the reply only. An empty reply, "[]", an error of the transport or a reply that does not read
// counts as nothing to merge. `done` runs once on the main thread whatever came of it (also at
// once when there is no host). The check-out's booking table and the trip screen's messages.
// Each is one refresh of the synchronisation's queue: it waits for a pause of a running run
// (or its end), never for a whole run, and a cancel of that run ends it with `done`.
namespace TableRefresh {

void DownloadOne(const std::string& tablename, std::function<void()> done);
// The same after the table's own changes have gone up (the table upload pass, whatever it
// answers), as one exchange.
void UploadAndDownload(const std::string& tablename, std::function<void()> done);

}  // namespace TableRefresh
