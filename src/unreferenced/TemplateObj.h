#pragma once
#include <string>

#include "data/DateTime.h"
#include "unreferenced/PageData.h"

// The records of the HTML template renderer: a cached template file, the two kinds of mark its
// scanners collect, and a page's "Init" and "Form" tables.
class TemplateObj {
public:
    // One template file as read from the template folder.
    class TemplateFile {
    public:
        TemplateFile();
        // The file of that name (relative to "HTMLTPL", "/" between folders), read at once.
        explicit TemplateFile(const std::string& tplName);

        std::string TplKey;    // the name relative to the template folder, "\" turned into "/"
        std::string FileInfo;  // the file's text
        std::string FilePath;  // the full path
        DateTime UpTime;       // the file's last-write time when read; the entry's creation time until then
        bool IsDel = false;    // no usable content

        // Reads the file unless the entry holds text already. A missing, unreadable or empty
        // file, and a name that leads out of the template folder, leave the entry IsDel.
        void LoadTplFile();
    };

    // A repeat-block mark (Name: the block name) or a condition mark (IfInfo: the condition,
    // "${body}" for an end mark); Type 0 start, 1 end; Index and Length in bytes of the text.
    struct TplMark {
        std::string Name;
        std::string IfInfo;
        int Type = 0;
        int Length = 0;
        int Index = 0;
    };
    struct TemplateMark : TplMark {};

    // A page's "Init" and "Form" tables.
    class TplData {
    public:
        TplData();
        HashtablePtr InitData;
        HashtablePtr FromData;
        // The text form of the Init entry, "" when there is none.
        std::string GetInitValue(const std::string& key) const;
        void _getInitData() {}
        void _getFromData() {}
    };
};
