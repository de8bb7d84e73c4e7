/*
 * Converts a value into nested text-keyed tables and stores the result under a key. DataLoad picks
 * the rule by the value's type; tables, lists and data tables convert their nested values through
 * _ObjForeach, while _UserObj walks an object's members through memberValue and can descend into
 * further objects. The type tests rely on the static list _variable3, which DataLoad fills before
 * anything else. Two helpers stand apart: ReadFile normalises a text file, and GetTplFunction
 * reads a method name off the call stack.
 */
#include "unreferenced/TemplateTool.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "data/DateTime.h"
#include "data/FileTool.h"
#include "unreferenced/TemplateRegex.h"

namespace reflection = platform::reflection;
using reflection::Kind;
using reflection::Value;

// Empty until _SetVariable3 has run; before that _IsVariable3 finds no type simple, so the
// conversion rules depend on an earlier DataLoad.
std::vector<std::type_index> TemplateTool::_variable3;

void TemplateTool::_SetVariable3() {
    PageData::registerTypes();
    _variable3 = {typeid(int32_t), typeid(uint8_t),  typeid(std::string), typeid(bool),     typeid(DateTime),
                  typeid(char32_t), typeid(long double), typeid(double),  typeid(int16_t),  typeid(int32_t),
                  typeid(int64_t), typeid(int8_t),   typeid(float),       typeid(uint16_t), typeid(uint32_t),
                  typeid(uint64_t)};
}

// Compares the exact type id. The throw on a null value matters to _ExeArrayOrGeneric, which ends
// its walk on it; the other callers test for null first.
bool TemplateTool::_IsVariable3(const Value& obj) {
    // A value without type cannot be tested, as in the conversion's source language.
    if (obj.isNull()) throw std::invalid_argument("no value to test");
    return std::find(_variable3.begin(), _variable3.end(), obj.type()->id) != _variable3.end();
}

bool TemplateTool::_IsHashtable(const Value& obj) {
    return obj.get<Hashtable>() != nullptr || (obj.type() && obj.type()->kind == Kind::Dictionary);
}

bool TemplateTool::_IsArrayOrGeneric(const Value& obj) {
    return obj.type() && (obj.type()->generic || obj.type()->kind == Kind::Array || obj.type()->kind == Kind::List);
}

bool TemplateTool::_IsDataTable(const Value& obj) { return obj.get<DataTable>() != nullptr; }

Hashtable& TemplateTool::DataLoad(const Value& obj, const std::string& dataKey, Hashtable& tplData) {
    _SetVariable3();
    Value converted;
    if (obj.isNull()) converted = std::string("Null");
    else if (_IsVariable3(obj)) converted = obj;
    else if (_IsHashtable(obj)) converted = _ExeHashtable(obj);
    else if (_IsArrayOrGeneric(obj)) converted = _ExeArrayOrGeneric(obj);
    else if (_IsDataTable(obj)) converted = _ExeDataTable(obj);
    else {
        std::vector<const void*> listObj;
        converted = _UserObj(obj, listObj);
    }
    tplData.set(dataKey, converted);
    return tplData;
}

// The rule for nested values that are not simple. A plain object gets an empty table here: its
// members are walked only when it is reached through DataLoad or memberValue.
HashtablePtr TemplateTool::_ObjForeach(const Value& obj) {
    if (_IsHashtable(obj)) return _ExeHashtable(obj);
    if (_IsArrayOrGeneric(obj)) return _ExeArrayOrGeneric(obj);
    if (_IsDataTable(obj)) return _ExeDataTable(obj);
    return std::make_shared<Hashtable>();
}

HashtablePtr TemplateTool::_ExeHashtable(const Value& obj) {
    auto table = std::make_shared<Hashtable>();
    const auto entry = [&](const std::string& key, const Value& value) {
        if (value.isNull()) return;  // no value: left out
        table->set(key, _IsVariable3(value) ? value : Value(_ObjForeach(value)));
    };
    if (const Hashtable* source = obj.get<Hashtable>()) {
        for (const auto& [key, value] : *source) entry(key, value);
    } else if (obj.type() && obj.type()->entries) {
        // Keys become text, so two keys with the same text end up in one entry.
        obj.type()->entries(obj, [&](const Value& key, const Value& value) { entry(key.text(), value); });
    }
    return table;
}

// Gives each element a row of its own with the converted element under "Value". For the list 5,
// null, 7 the first row holds 5; the null makes _IsVariable3 throw, the catch ends the walk, and 7
// is not reached. The row is stored only after its value is converted, so a failing element leaves
// no half-made row.
HashtablePtr TemplateTool::_ExeArrayOrGeneric(const Value& obj) {
    auto table = std::make_shared<Hashtable>();
    std::size_t counter = 0;
    try {
        if (!obj.type() || !obj.type()->elements) throw std::invalid_argument(obj.text() + " cannot be walked");
        obj.type()->elements(obj, [&](const Value& element) {
            auto row = std::make_shared<Hashtable>();
            row->set("Value", _IsVariable3(element) ? element : Value(_ObjForeach(element)));
            table->set(PageData::rowKey(counter), row);
            ++counter;
        });
    } catch (const std::exception&) {
        // The walk ends at the failure; the rows made so far are the result.
    }
    return table;
}

HashtablePtr TemplateTool::_ExeDataTable(const Value& obj) {
    auto table = std::make_shared<Hashtable>();
    const DataTable& data = obj.as<DataTable>();
    for (std::size_t i = 0; i < data.rowCount(); ++i) {
        auto row = std::make_shared<Hashtable>();
        for (std::size_t c = 0; c < data.columns().size(); ++c) row->set(data.columns()[c], data.cell(i, c).text());
        // Set after the columns, so the row number wins over a data column that is also called
        // "RowIndex".
        row->set("RowIndex", static_cast<int32_t>(i));
        table->set(PageData::rowKey(i), row);
    }
    return table;
}

// Beyond the address lookup, a type whose name merely contains "Color" or "FontFamily" counts as
// contained, so _UserObj gives such objects an empty table.
bool TemplateTool::_ListObjContains(const Value& obj, const std::vector<const void*>& listObj) {
    const std::string name = obj.type() ? obj.type()->name : std::string();
    if (name.find("Color") != std::string::npos || name.find("FontFamily") != std::string::npos) return true;
    return std::find(listObj.begin(), listObj.end(), obj.address()) != listObj.end();
}

// Needs a value that is not null, which _UserObj checks. Unlike DataLoad, it turns simple values
// into text and tests for lists before tables.
Value TemplateTool::memberValue(const Value& value, std::vector<const void*>& listObj) {
    if (_IsVariable3(value)) return value.text();
    const reflection::TypeInfo* type = value.type();
    if (type->generic || type->kind == Kind::Array || type->kind == Kind::List) return _ExeArrayOrGeneric(value);
    if (value.get<Hashtable>()) return _ExeHashtable(value);
    return _UserObj(value, listObj);
}

HashtablePtr TemplateTool::_UserObj(const Value& obj, std::vector<const void*>& listObj) {
    auto table = std::make_shared<Hashtable>();
    if (_ListObjContains(obj, listObj)) return table;
    // Recorded before the members are walked, so an object that leads back to itself meets its own
    // address and gets an empty table instead of endless recursion. Addresses are not taken out
    // again: an object reached twice in one conversion is expanded the first time only.
    listObj.push_back(obj.address());
    try {
        reflection::forEachMember(obj, [&](const reflection::MemberInfo& member, const Value& value,
                                           const std::exception* failure) {
            // A member that fails is left out either way, but a field fails silently while other
            // members leave a Debug log entry.
            if (member.kind == reflection::MemberInfo::Kind::Field) {
                if (failure || value.isNull()) return;
                try {
                    table->set(member.name, memberValue(value, listObj));
                } catch (const std::exception&) {
                    // A field that cannot be converted is left out.
                }
                return;
            }
            if (failure) {
                FileTool::FileLog(*failure, VarnuEnum::LogLevel::Debug, VarnuEnum::LogLevel::Debug);
                return;
            }
            if (value.isNull()) return;
            try {
                table->set(member.name, memberValue(value, listObj));
            } catch (const std::exception& error) {
                FileTool::FileLog(error, VarnuEnum::LogLevel::Debug, VarnuEnum::LogLevel::Debug);
            }
        });
    } catch (const std::exception&) {
        // Listing the members failed: the entries made so far are the result.
    }
    return table;
}

std::string TemplateTool::ReadFile(const std::string& filePath) {
    try {
        if (!std::filesystem::is_regular_file(filePath)) return "";
        std::ifstream in(filePath, std::ios::binary);
        if (!in) return "";
        std::stringstream buffer;
        buffer << in.rdbuf();
        // A read that broke off halfway gives "" rather than part of the text.
        if (in.bad()) return "";
        std::string bytes = buffer.str();
        // The byte order mark is valid UTF-8, so validUtf8 would keep it as a character at the
        // start of the text.
        if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
        bytes = TemplateRegex::validUtf8(bytes);
        // Lines end at "\r\n", "\r" or "\n"; each is written back with one "\n".
        std::string text;
        text.reserve(bytes.size() + 1);
        std::size_t i = 0;
        while (i < bytes.size()) {
            const std::size_t end = bytes.find_first_of("\r\n", i);
            if (end == std::string::npos) {
                text.append(bytes, i, std::string::npos);
                // A last line without an ending gets one, so "a\r\nb" becomes "a\nb\n"; this is
                // the one byte extra in the reserve.
                text += '\n';
                break;
            }
            text.append(bytes, i, end - i);
            text += '\n';
            // "\r\n" is stepped over as one ending; otherwise it would add an empty line.
            i = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
        }
        return text;
    } catch (const std::exception&) {
        return "";
    }
}

// The frames counted are real frames: this function must not be inlined into its caller.
__attribute__((noinline)) std::string TemplateTool::GetTplFunction() {
    void* frames[8];
    const int count = ::backtrace(frames, 8);
    // Frame 0 is this function and frame 3 the one wanted, so at least four frames are needed.
    if (count < 4) return "";
    // backtrace_symbols returns one allocated block holding the pointers and the strings, so a
    // single free releases it all.
    std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, count), std::free);
    if (!symbols) return "";
    // "binary(mangled+0x1f) [0x...]": the name sits between "(" and "+".
    const std::string symbol = symbols.get()[3];
    const std::size_t open = symbol.find('(');
    const std::size_t plus = symbol.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return "";
    const std::string mangled = symbol.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                     std::free);
    // A name that does not demangle, such as that of a C function, is used as it stands.
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // The method's own name: without its parameters and the classes or namespaces around it.
    int depth = 0;
    std::size_t cut = name.size();
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Parentheses inside template arguments are passed over. "ns::Page<int (char)>::Show(int)"
        // is cut at the last "(", not the first, and the text after the last "::" is "Show".
        if (name[i] == '<') ++depth;
        else if (name[i] == '>') --depth;
        else if (name[i] == '(' && depth == 0) {
            cut = i;
            break;
        }
    }
    name.resize(cut);
    const std::size_t scope = name.rfind("::");
    if (scope != std::string::npos) name.erase(0, scope + 2);
    return name;
}
