#pragma once
#include <string>
#include <string_view>

// Small text helpers the StringUtil files share; not part of the namespace's interface.
namespace StringUtil::internal {

bool isBlank(char c);
std::string_view trimmed(std::string_view text);
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace StringUtil::internal
