/*
 * Builds the SQL text and parameters that write model rows to their table, driven by the class's
 * property list. A property's value becomes a bound view (null, integer, real or text) and then an
 * owned value named "@" plus the property's name, the same name the statement uses as its
 * placeholder. The single-row methods return one insert or update and fill the caller's
 * parameters; mergeBatch appends a run of statements, each paired by index with a parameter list
 * of its own. Some methods count the rows with the same key first, to choose between insert and
 * update.
 */
#include <algorithm>
#include <type_traits>

#include "data/JsonModel.h"
#include "data/JsonWriter.h"
#include "data/QorSqliteTool.h"
#include "data/StringUtil.h"
#include "platform/EngineLog.h"

using model_detail::BoundView;

namespace {

bool listed(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// toSqlValue's text of a date-time ("yyyy-MM-dd HH:mm:ss.FFFFFFF": the fraction without its
// trailing zeros, none at all for a whole second), written into out without a new string.
void sqlDateText(const DateTime& x, std::string& out) {
    const DateTime::Parts t = x.parts();
    // The fixed layout below has room for four year digits only, so other years take the general
    // conversion.
    if (t.year < 1 || t.year > 9999) {
        out = std::get<std::string>(toSqlValue(x));
        return;
    }
    const auto put = [&out](size_t at, int value, int digits) {
        // Fills the digits from the right and pads with zeros: 7 with two digits at position 5 is
        // written as "07" over positions 5 and 6.
        for (int i = digits - 1; i >= 0; --i, value /= 10) out[at + static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    out.assign("0000-00-00 00:00:00.000");
    put(0, t.year, 4);
    put(5, t.month, 2);
    put(8, t.day, 2);
    put(11, t.hour, 2);
    put(14, t.minute, 2);
    put(17, t.second, 2);
    put(20, t.millisecond, 3);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
}

// The text of the result is not copied: it points into the member or into scratch. It therefore
// holds only as long as the row lives and scratch is not written again.
template <class X>
BoundView viewOf(const X& x, std::string& scratch) {
    BoundView b;
    if constexpr (model_detail::IsOptional<X>::value) {
        // An absent optional gives the untouched default view; a present one is viewed as its
        // inner type.
        if (!x.has_value()) return b;
        return viewOf(*x, scratch);
    } else if constexpr (std::is_same_v<X, std::string>) {
        b.kind = BoundView::Kind::Text, b.text = x;
    } else if constexpr (std::is_same_v<X, DateTime>) {
        // The statement text of a date-time is toSqlValue's.
        sqlDateText(x, scratch);
        b.kind = BoundView::Kind::Text, b.text = scratch;
    } else if constexpr (std::is_floating_point_v<X>) {
        b.kind = BoundView::Kind::Real, b.real = std::get<double>(toSqlValue(x));
    } else {
        b.kind = BoundView::Kind::Integer, b.integer = std::get<int64_t>(toSqlValue(x));
    }
    return b;
}

// Gives the differently typed viewOf versions one common signature, so that they can be kept as
// function pointers. The pointer passed in must really point to an X, as nothing here checks it.
template <class X>
BoundView view(const void* value, std::string& scratch) {
    return viewOf(*static_cast<const X*>(value), scratch);
}

}  // namespace

namespace model_detail {

// The bound form of a property's value, made straight from the member (no PropertyValue in
// between: the merge makes one per column and row). Rows, lists and maps are not columns of
// any table; should one be written anyway it binds its JSON text.
BoundView boundView(const PropertyInfo& p, const JsonModel& row, std::string& scratch) {
    return boundView(p, row, p.in(row), scratch);
}

// Maps a property type to the view function for its member type. boundView tests the result for
// null and handles the types without such a function itself.
MemberView memberView(ValueType type) {
    return byScalarType<MemberView>(type, [](auto* member) -> MemberView {
        return view<std::remove_pointer_t<decltype(member)>>;
    });
}

BoundView boundView(const PropertyInfo& p, const JsonModel& row, const void* v, std::string& scratch) {
    if (const MemberView of = memberView(p.type)) return of(v, scratch);
    switch (p.type) {
        case ValueType::Enum: {
            BoundView b;
            b.kind = BoundView::Kind::Integer, b.integer = p.enumGet(v);
            // An enum is bound as its integer, read through the property's own accessor.
            return b;
        }
        case ValueType::BoolMap:
        case ValueType::Other: {
            BoundView b;
            if (!model_detail::holdsValue(p, row)) return b;
            // scratch may still hold the text of an earlier property, which must not end up in
            // front of the JSON.
            scratch.clear();
            JsonWriter writer(scratch);
            if (p.type == ValueType::Other) p.writeOther(writer, v);
            else writeJsonValue(writer, *static_cast<const std::map<std::string, bool>*>(v));
            b.kind = BoundView::Kind::Text, b.text = scratch;
            return b;
        }
        default: break;
    }
    return {};
}

}  // namespace model_detail

namespace {

// The same as a value of its own, for a parameter list.
SqlValue boundValue(const PropertyInfo& p, const JsonModel& row) {
    std::string scratch;
    const BoundView b = model_detail::boundView(p, row, scratch);
    switch (b.kind) {
        case BoundView::Kind::Null: return nullptr;
        case BoundView::Kind::Integer: return b.integer;
        case BoundView::Kind::Real: return b.real;
        case BoundView::Kind::Text:
            // Equal data pointers mean that the text was built in scratch, which can be returned
            // as it is; otherwise the view points into the row and is copied.
            if (b.text.data() == scratch.data()) return scratch;
            return std::string(b.text);
    }
    return nullptr;
}

// The "@" name must match the placeholder in the statement exactly, which is why both are formed
// from the property's name.
void addParameter(SqliteParameters& parameters, const PropertyInfo& p, const JsonModel& row) {
    parameters.emplace_back("@" + std::string(p.name), boundValue(p, row));
}

// "a, b" gives "a" and "b" with removeBlanks, but "a" and " b" without it. An empty text gives no
// columns at all rather than one empty name.
std::vector<std::string> splitColumns(std::string_view text, bool removeBlanks) {
    std::string s(text);
    if (removeBlanks) s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    std::vector<std::string> columns;
    if (s.empty()) return columns;
    size_t start = 0;
    while (true) {
        const size_t comma = s.find(',', start);
        columns.push_back(s.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return columns;
}

// Cuts a trailing separator; a text shorter than count becomes empty instead of the size wrapping
// round.
void dropLast(std::string& text, size_t count) { text.resize(text.size() >= count ? text.size() - count : 0); }

}  // namespace

namespace model_detail {

// The flag turns the meaning of the list round. With properties id, name and note and the list
// {note}, false selects note, and true selects id and name. The result follows the order of the
// properties, and names that match none are ignored. The pointers refer into info, which has to
// outlive them.
std::vector<const PropertyInfo*> insertColumns(const ModelInfo& info, const std::vector<std::string>& columns,
                                               bool columnsAreIgnored) {
    std::vector<const PropertyInfo*> included;
    included.reserve(info.properties.size());
    for (const PropertyInfo& p : info.properties)
        if (listed(columns, p.name) != columnsAreIgnored) included.push_back(&p);
    return included;
}

std::string insertText(const ModelInfo& info, const std::vector<const PropertyInfo*>& columns) {
    std::string names, values;
    for (const PropertyInfo* p : columns) {
        names += p->name;
        names += ',';
        values += '@';
        values += p->name;
        values += ',';
    }
    if (!names.empty()) dropLast(names, 1), dropLast(values, 1);
    std::string sql;
    // 24 is the length of the fixed pieces: 12 for "insert into ", 2 for " (", 9 for ") values("
    // and 1 for the closing bracket.
    sql.reserve(names.size() + values.size() + info.tableName.size() + 24);
    sql += "insert into ";
    sql += info.tableName;
    sql += " (";
    sql += names;
    sql += ") values(";
    sql += values;
    sql += ')';
    return sql;
}

}  // namespace model_detail

namespace {

using model_detail::insertColumns;
using model_detail::insertText;

// Parameters and text come from the same selection, so each placeholder has its value.
std::string insertStatement(const JsonModel& row, SqliteParameters& parameters,
                            const std::vector<std::string>& columns, bool columnsAreIgnored) {
    const ModelInfo& info = row.modelInfo();
    const std::vector<const PropertyInfo*> included = insertColumns(info, columns, columnsAreIgnored);
    for (const PropertyInfo* p : included) addParameter(parameters, *p, row);
    return insertText(info, included);
}

int countByKey(const JsonModel& row) {
    const std::string key = row.KeyPropertyName();
    const PropertyInfo* kp = row.GetPropertyInfo(key);
    SqliteParameters parameters;
    if (kp) addParameter(parameters, *kp, row);
    else parameters.emplace_back("@" + key, nullptr);
    return QorSqliteTool::getCountTable(std::string(row.modelInfo().tableName), key + "=@" + key, parameters);
}

void addKeyParameter(const JsonModel& row, const std::string& key, SqliteParameters& parameters) {
    if (const PropertyInfo* kp = row.GetPropertyInfo(key)) addParameter(parameters, *kp, row);
    else parameters.emplace_back("@" + key, nullptr);
}

}  // namespace

std::string JsonModel::GetInsertPartSql(SqliteParameters& sqliteParameters, const std::vector<std::string>& valCols) const {
    return insertStatement(*this, sqliteParameters, valCols, false);
}

std::string JsonModel::GetInsertPartSql(SqliteParameters& sqliteParameters, std::string_view valColStrs) const {
    return GetInsertPartSql(sqliteParameters, splitColumns(valColStrs, true));
}

// For valCols {name} and whereCols {id, unit} the result is "update t set name=@name where id= @id
// and unit= @unit ", with columns in property order. Both lists need at least one name that
// matches a property, or the statement is incomplete.
std::string JsonModel::GetUpdatePartSql(SqliteParameters& sqliteParameters, const std::vector<std::string>& valCols,
                                        const std::vector<std::string>& whereCols) const {
    const ModelInfo& info = modelInfo();
    std::string sets, conditions;
    for (const PropertyInfo& p : info.properties) {
        if (listed(valCols, p.name)) {
            sets += p.name;
            sets += "=@";
            sets += p.name;
            sets += ',';
            addParameter(sqliteParameters, p, *this);
        }
        if (listed(whereCols, p.name)) {
            if (!conditions.empty()) conditions += ' ';
            conditions += p.name;
            conditions += "= @";
            conditions += p.name;
            conditions += " and";
            addParameter(sqliteParameters, p, *this);
        }
    }
    if (!sets.empty()) dropLast(sets, 1);
    if (!conditions.empty()) dropLast(conditions, 3);  // the final "and"; its blank stays
    return "update " + std::string(info.tableName) + " set " + sets + " where " + conditions;
}

std::string JsonModel::GetUpdatePartSql(SqliteParameters& sqliteParameters, std::string_view valColStrs,
                                        std::string_view whereColStrs) const {
    // Blanks are removed from the value columns only. The where columns must be written without
    // blanks around the commas, because " unit" matches no property.
    return GetUpdatePartSql(sqliteParameters, splitColumns(valColStrs, true), splitColumns(whereColStrs, false));
}

// ignoreCols applies to the insert and ignoreCols1 to the update; the action decides which of the
// two is used.
std::string JsonModel::GetInsertSql2(SqliteParameters& sqliteParameters, const std::vector<std::string>& ignoreCols,
                                     const std::vector<std::string>& ignoreCols1, VarnuEnum::SqlAction action) const {
    // Only UNKNOWN costs a query. A caller that already knows whether the row exists passes the
    // action, as mergeBatch does after its delete.
    if (action == VarnuEnum::SqlAction::UNKNOWN)
        action = countByKey(*this) != 0 ? VarnuEnum::SqlAction::UPDATE : VarnuEnum::SqlAction::INSERT;
    if (action == VarnuEnum::SqlAction::INSERT) return insertStatement(*this, sqliteParameters, ignoreCols, true);

    const ModelInfo& info = modelInfo();
    const std::string key = KeyPropertyName();
    std::string sets;
    for (const PropertyInfo& p : info.properties) {
        // The key identifies the row and is not itself set; its parameter is added once, after the
        // loop, for the where clause.
        if (p.name == key || listed(ignoreCols1, p.name)) continue;
        if (!sets.empty()) sets += ',';
        sets += p.name;
        sets += "=@";
        sets += p.name;
        addParameter(sqliteParameters, p, *this);
    }
    addKeyParameter(*this, key, sqliteParameters);
    return "update " + std::string(info.tableName) + " set " + sets + " where " + key + "= @" + key;
}

// Always counts first, unlike GetInsertSql2 with a given action. An existing row is updated in the
// row-value form, for example "update t set (a,b)=(select @a,@b) where id= @id", so names and
// values must stay in step.
std::string JsonModel::GetInsertSql1(SqliteParameters& sqliteParameters, const std::vector<std::string>& ignoreCols,
                                     const std::vector<std::string>& ignoreCols1) const {
    if (countByKey(*this) == 0) return insertStatement(*this, sqliteParameters, ignoreCols, true);
    const ModelInfo& info = modelInfo();
    const std::string key = KeyPropertyName();
    std::string names, values;
    for (const PropertyInfo& p : info.properties) {
        if (p.name == key || listed(ignoreCols1, p.name)) continue;
        if (!names.empty()) names += ',', values += ',';
        names += p.name;
        values += '@';
        values += p.name;
        addParameter(sqliteParameters, p, *this);
    }
    addKeyParameter(*this, key, sqliteParameters);
    return "update " + std::string(info.tableName) + " set (" + names + ")=(select " + values + ") where " + key +
           "= @" + key;
}

// Replaces the text 'null' in date-time columns with a real null. The statements cover the whole
// table, not just this row, and use nothing but the class's description, so one call per table is
// enough.
void JsonModel::AppendUpdateSql1(std::vector<std::string>& list, std::vector<SqliteParameters>& sqliteParameters) const {
    const ModelInfo& info = modelInfo();
    for (const PropertyInfo& p : info.properties) {
        if (p.type != ValueType::DateTime && p.type != ValueType::OptDateTime) continue;
        const std::string column(p.name);
        list.push_back("update " + std::string(info.tableName) + " set " + column + " = null where " + column +
                       " = 'null'");
        // These statements have no parameters, but an empty list is added to keep both vectors
        // aligned by index.
        sqliteParameters.emplace_back();
    }
}

std::string JsonModel::GetInsertSql(SqliteParameters& sqliteParameters, const std::vector<std::string>& ignoreCols,
                                    const std::vector<std::string>& ignoreCols1) const {
    return GetInsertSql1(sqliteParameters, ignoreCols, ignoreCols1);
}

void JsonModel::AppendUpdateSql(std::vector<std::string>& list, std::vector<SqliteParameters>& sqliteParameters) const {
    AppendUpdateSql1(list, sqliteParameters);
}

// Replaces rows by deleting their keys and inserting them anew. rows must not be empty and must
// hold one class, since the first row supplies the table, the key and the columns. The appended
// order is prefix, delete, inserts, date clean-up, and it has to be kept when they are run: three
// rows with no prefix and two date-time columns give 1 + 3 + 2 = 6 statements.
void JsonModel::mergeBatch(const std::vector<const JsonModel*>& rows, bool rowsWriteOwnInsert,
                           std::vector<std::string>& statements, std::vector<SqliteParameters>& sqlParamsList,
                           const std::vector<std::string>& ignores, const std::function<void(int)>& refreshProgress) {
    const JsonModel& first = *rows.front();
    const ModelInfo& info = first.modelInfo();
    const std::string table(info.tableName);
    const std::string key = first.KeyPropertyName();
    // The extra 8 covers the prefix, the delete and six date-time columns; more merely cause a
    // reallocation.
    statements.reserve(statements.size() + rows.size() + 8);
    sqlParamsList.reserve(sqlParamsList.size() + rows.size() + 8);

    const std::string prefix = first.GetPrefixSql();
    if (!prefix.empty()) {
        statements.push_back(prefix);
        sqlParamsList.emplace_back();
    }
    // Keys are written as quoted literals (quotes doubled), which keeps any key text a plain
    // value and has no limit on the number of keys, unlike bound parameters. A NUL cannot
    // stand in a literal (SQLite reads the statement only up to it), so a row whose key holds
    // one is left out rather than failing the merge of the whole table.
    const PropertyInfo* keyProperty = first.GetPropertyInfo(key);
    std::vector<std::string> keys;
    std::vector<bool> skipped(rows.size(), false);
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string text =
            keyProperty ? PropertyValues::text(model_detail::getValue(*keyProperty, *rows[i])) : std::string();
        if (text.find('\0') != std::string::npos) {
            // Remembered for the second loop, so that the row gets no insert either. Its key is
            // not in the delete list, so nothing is removed on its behalf.
            skipped[i] = true;
            platform::engineLog(platform::LogType::Error, "merge of " + table + ": the row at " + std::to_string(i) +
                                                              " is skipped, its " + key + " holds a NUL character");
            continue;
        }
        keys.push_back(std::move(text));
    }
    statements.push_back("delete from " + table + " where " + key + " in (" + StringUtil::getStrWithSeparator(keys, ",") +
                         ")");
    sqlParamsList.emplace_back();

    // The rows are all of one class, so unless that class writes its own insert they share
    // one text and one list of columns, made here once rather than once per row.
    const std::vector<const PropertyInfo*> columns = insertColumns(info, ignores, true);
    const std::string insert = rowsWriteOwnInsert ? std::string() : insertText(info, columns);
    // Parallel to columns: names[c] is the placeholder of columns[c] for every row.
    std::vector<std::string> names;
    names.reserve(columns.size());
    for (const PropertyInfo* p : columns) names.push_back("@" + std::string(p->name));

    for (size_t i = 0; i < rows.size(); ++i) {
        if (skipped[i]) {
            // Skipped rows are reported as well, so the progress still runs through every index
            // from 0 to rows.size() - 1.
            if (refreshProgress) refreshProgress(static_cast<int>(i));
            continue;
        }
        SqliteParameters parameters;
        if (rowsWriteOwnInsert) {
            // INSERT is given outright because the delete comes earlier in the list; a count taken
            // now would still see the old row and could choose an update.
            statements.push_back(rows[i]->GetInsertSql2(parameters, ignores, ignores, VarnuEnum::SqlAction::INSERT));
        } else {
            parameters.reserve(columns.size());
            for (size_t c = 0; c < columns.size(); ++c) parameters.emplace_back(names[c], boundValue(*columns[c], *rows[i]));
            statements.push_back(insert);
        }
        // One parameter list for each statement pushed above, which keeps the pairing by index.
        sqlParamsList.push_back(std::move(parameters));
        if (refreshProgress) refreshProgress(static_cast<int>(i));
    }
    // Comes last so that the clean-up also reaches the rows inserted by this batch.
    first.AppendUpdateSql1(statements, sqlParamsList);
}
