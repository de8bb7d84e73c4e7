/*
 * Holds the storage for the dialog templates' names and resource paths that the header only
 * declares. The header has to be included here: a const at namespace scope is otherwise private to
 * its own file, and users of the extern declarations would not link.
 */
#include "data/ConstVar.h"

// Constant-initialised, so they hold their values before any other file's start-up code can
// ask for them.
namespace ConstVar {

// constinit makes the build fail if an initialiser ever stops being a compile-time constant.
constinit const std::string_view ViewNameMessageView = "MessageView";
constinit const std::string_view ViewPathMessageView = "Game2D/Common/MessageView/MessageView";
constinit const std::string_view ViewNameLoadingBox = "LoadingBox";
constinit const std::string_view ViewPathLoadingBox = "Game2D/Common/LoadingBox/LoadingBox";
constinit const std::string_view ViewNameTextEdit = "TextEdit";
constinit const std::string_view ViewPathTextEdit = "Game2D/Common/TextEdit/TextEdit";
constinit const std::string_view ViewNameTitleEdit = "TitleEdit";
constinit const std::string_view ViewPathTitleEdit = "Game2D/Common/TitleEdit/TitleEdit";
// A numbered variant has its own name but shares the folder of the plain template.
constinit const std::string_view ViewNameTitleEdit1 = "TitleEdit1";
constinit const std::string_view ViewPathTitleEdit1 = "Game2D/Common/TitleEdit/TitleEdit1";
constinit const std::string_view ViewNameDateEdit = "DateEdit";
constinit const std::string_view ViewPathDateEdit = "Game2D/Common/DateEdit/DateEdit";
constinit const std::string_view ViewNameDateEdit1 = "DateEdit1";
constinit const std::string_view ViewPathDateEdit1 = "Game2D/Common/DateEdit/DateEdit1";

}  // namespace ConstVar
