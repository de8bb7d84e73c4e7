#pragma once
#include <string>

// The pre-include step of the HTML templates: every "<!-- !INCLUDE name -->" of the text
// replaced by the named file's whole text, one level deep.
class TemplateHandle {
public:
    // err is "" or the message, which is then also the result.
    static std::string Load(const std::string& tplBody, std::string& err);
};
