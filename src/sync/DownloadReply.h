#pragma once
#include <string_view>
#include <vector>

#include "net/AppGetData2.h"

namespace QorSqliteTool {

// The records of a download reply (a JSON array of AppGetData2), read once; throws as
// JsonModel::getListByString does for a text that is no such array. Any thread.
std::vector<AppGetData2> readDownloadReply(std::string_view reply);

}  // namespace QorSqliteTool
