// The server-API component's local-data members: screens reach the data layer through the
// host's QorApi, and these pass straight through.
#include "data/QorSqliteTool.h"
#include "net/QorApi.h"

std::string QorApi::getAttachmentsPath() const { return QorSqliteTool::getAttachmentsPath(); }

std::string QorApi::getCurrentDateTime() const { return QorSqliteTool::GetCurrentDateStr("yyyy-MM-dd HH:mm:ss"); }

bool QorApi::hasDatabaseFile() const { return QorSqliteTool::hasDatabaseFile(); }
