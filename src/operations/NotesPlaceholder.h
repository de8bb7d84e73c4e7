#pragma once
#include <string_view>

namespace QorSqliteTool {

// The automatic note the report editor puts on items; the inbox never lists a message of
// exactly this text and the notes history never lists it.
inline constexpr std::string_view kNotesPlaceholder =
    "Please use the \"Show all notes\" option to review notes on this item.";

}  // namespace QorSqliteTool
