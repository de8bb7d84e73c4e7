#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/Reflection.h"
#include "unreferenced/DataTable.h"
#include "unreferenced/PageData.h"
#include "unreferenced/TemplateObj.h"

// One page of the HTML text templates: the caller fills its page data (DataLoad, or the tables
// directly) and asks for the page (TplBody), which renders a file of the template folder
// "HTMLTPL" through the seven steps of the mark-up. Mark-up errors do not throw: the page text
// is then the error message. Template files are read again at every use through the
// process-wide TemplateBox. One thread at a time.
class Template {
public:
    using Value = platform::reflection::Value;

    Template();

    static std::string TemplateDirPath;
    static std::map<std::string, TemplateObj::TemplateFile> TemplateBox;

    HashtablePtr TplData() const { return _tplData; }
    void TplData(HashtablePtr data) { _tplData = std::move(data); }
    const std::string& TplDirPath() const { return _tplDirPath; }
    // Also changes the folder word of every page's base URL.
    void TplDirPath(const std::string& path);
    bool AutoBase() const { return _autoBase; }
    void AutoBase(bool autoBase) { _autoBase = autoBase; }

    // Stores the converted obj under key in the page data.
    void DataLoad(const std::string& key, const Value& obj);
    // Stores under key the first row of the table, column name to cell text; throws
    // std::invalid_argument for a table without rows.
    void DataLoadDataTableInfo(const std::string& key, const DataTable& dataTable);
    // The rendered page. A second call on one page throws std::logic_error (its "Tpl_BASE" is
    // there already).
    std::string TplBody(const std::string& tplFile);
    std::string _TplBody(const std::string& tplFile, const std::string& baseContent, const std::string& baseUrl);

    // Loads the file into TemplateBox, or drops its entry when it has no usable content.
    static void _TemplateCheck(const std::string& fileName);
    std::string _TemplateEdit(const std::string& tplBody, const Hashtable& pageData);

    // The steps (each with err: "" or the message, which is then also the result).
    static std::string EditTpl_Begin(const std::string& tplBody, const Hashtable& pageData, std::string& err);
    std::string _TreatmentTemplateInfoDataInfo(const std::string& tplBody, const Hashtable& pageData);
    std::string _TreatmentTemplateIF(const std::string& tplBody, const Hashtable& pageData, std::string& err);
    std::string EditTpl_INCLUDE(const std::string& tplBody, std::string& err);

    // The parts of the steps.
    using MarkTable = std::map<std::string, TemplateObj::TplMark>;  // keyed by 11-digit position
    using IfMarkTable = std::map<std::string, TemplateObj::TemplateMark>;
    static MarkTable __EditTpl_BeginGetMark(const std::string& tplBody);
    static std::string EditTpl_ExeBegin(const std::string& tplBody, const MarkTable& marks, const Hashtable& pageData,
                                        std::string& err);
    static std::string EditTpl_BeginData(const std::string& name, const std::string& inner, const Hashtable& pageData);
    static std::string EditTpl_BeginDataInfo(const std::string& rowPath, const std::string& rowTemplate,
                                             const Hashtable& row);
    static MarkTable EditTpl_BeginBodyGetMark(const std::string& tplBody);
    static int Get_TplErrRow(const std::string& tplBody, int index);
    static std::map<std::string, std::string> _TreatmentTemplateInfoGetMark(const std::string& tplBody);
    static IfMarkTable _TreatmentTemplateIFGetMark(const std::string& tplBody);
    std::string _TreatmentTemplateIF(const std::string& tplBody, const IfMarkTable& marks, std::string& err);
    void _GetIFWhere();
    // The verdict of one condition (1 keep, 2 remove), or 0 with err set to the message.
    int _IFBlockVerdict(const std::string& condition, std::string& err);
    // 1 true, 2 false, 0 an operand of a numeric operator that is not a number; over the
    // entries "Vlaues1", "Where" and "Vlaues2".
    int _IFWhereExplace(const std::map<std::string, std::string>& where) const;
    std::string _PrintIFWhere() const;
    static std::string _GetIFGetMark(const std::string& tplBody);

    // Beside the render road: the pre-include step as a member, the repeat-block rows keeping
    // their first and last characters, and the repeat-block mark listing.
    std::string EditTpl_INCLUDE_Lood(const std::string& tplBody, std::string& err);
    std::string TreatmentTemplateBeginData(const std::string& startMark, const std::string& beginBody,
                                           const Hashtable& pageData);
    std::string TreatmentTemplateBeginDataInfo(const std::string& startMark, const std::string& beginBody,
                                               const Hashtable& info);
    static MarkTable EditTpl_BeginGetMark(const std::string& tplBody);
    static std::string GetBeginGetMark(const std::string& tplBody);

private:
    TemplateObj::TplData _templateData;
    HashtablePtr _tplData;
    std::string _tplDirPath = "Template";
    bool _autoBase = true;
    std::map<std::string, std::string> _HtIFWhere;
};
