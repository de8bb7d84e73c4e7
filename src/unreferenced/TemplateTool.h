#pragma once
#include <string>
#include <typeindex>
#include <vector>

#include "platform/Reflection.h"
#include "unreferenced/DataTable.h"
#include "unreferenced/PageData.h"

// Turns program values into the page data of the HTML templates: simple values stay as they
// are, tables and dictionaries become tables keyed by text, lists become tables of rows keyed
// by 10-digit row numbers, data tables rows of column texts, other objects tables of their
// public fields and properties (through the type registry); and reads template files.
//
// Where the conversion has a choice: a table's entries are taken in the table's own order and
// an entry without value is left out; a list element that is not simple gets its own row, the
// nested rule's result under "Value" of that row; a list element without value ends the list.
class TemplateTool {
public:
    using Value = platform::reflection::Value;

    TemplateTool() = default;

    // Converts obj and stores it in tplData under dataKey (replacing an earlier entry).
    static Hashtable& DataLoad(const Value& obj, const std::string& dataKey, Hashtable& tplData);
    // The file's text as UTF-8, every line ended by "\n"; "" when it is missing or unreadable.
    static std::string ReadFile(const std::string& filePath);
    // The name of the method three frames up the call stack (the caller's caller's caller),
    // "" when the stack has no name for it.
    static std::string GetTplFunction();

    static HashtablePtr _ObjForeach(const Value& obj);
    static HashtablePtr _ExeHashtable(const Value& obj);
    static HashtablePtr _ExeArrayOrGeneric(const Value& obj);
    static HashtablePtr _ExeDataTable(const Value& obj);
    static HashtablePtr _UserObj(const Value& obj, std::vector<const void*>& listObj);
    static bool _ListObjContains(const Value& obj, const std::vector<const void*>& listObj);

    // The simple types, built anew at every DataLoad (the 32-bit integer is listed twice).
    static std::vector<std::type_index> _variable3;
    static void _SetVariable3();
    static bool _IsVariable3(const Value& obj);
    static bool _IsHashtable(const Value& obj);
    static bool _IsArrayOrGeneric(const Value& obj);
    static bool _IsDataTable(const Value& obj);

private:
    // A member's value by the object rule's chain of kinds.
    static Value memberValue(const Value& value, std::vector<const void*>& listObj);
};
