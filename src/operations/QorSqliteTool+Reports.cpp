// The report operations: the draft, completing and amend saves, the soft delete, the
// major-defect write and the sub-code text normalisation of item rows.
#include "operations/QorSqliteTool+Reports.h"

#include <boost/json.hpp>

#include <algorithm>
#include <any>
#include <cstdint>
#include <exception>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "data/AppTool.h"
#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/ItemType.h"
#include "data/ItemUseType.h"
#include "data/ModelCopy.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "data/SubcodeMMGroup.h"
#include "data/t_user.h"
#include "data/trigger_message.h"
#include "data/v_vehicleinfo.h"
#include "data/vehicle.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "net/App_VehicleOdometerAndHour.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Statements.h"
#include "operations/QorSqliteTool+Vehicles.h"
#include "platform/EngineLog.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// Written when a stored report is saved again. The list has no inspectionname and no qorguid, so
// the stored row keeps its own name and guid.
constexpr std::string_view kReportUpdateColumns =
    "vehicleid,vehiclename,companyname,address,reporttype,triptype,inspectiontime,odometer,hour,location,"
    "tractorlic0,jurisdiction0,hight0,width0,tractorlic1,trailer1id,trailer2id,enroutedefect,inspectresult,"
    "deficiencytype,inspector,status,attatchment,repairer,userid,create_dt,assignuserid,create_by,edit_by,edit_dt,"
    "local_status,change_his,operator_,employee,cvip,driver,cvipexpiration";
// delete_dt is in the list so that an update can write null there and revive a soft-deleted row.
// create_by, create_dt, qorguid, status and forwardto are left out, so a revived row keeps what it
// was first stored with.
constexpr std::string_view kItemUpdateColumns =
    "delete_dt,code,userid,driver0,repairer0,driver1,repairer1,driver2,repairer2,edit_by,templateid,edit_dt,"
    "local_status,check1,check2,inspectionid,itemid,nc0,nc1,nc2,dsubcodemm0,dsubcodemm1,dsubcodemm2,rsubcodemm0,"
    "rsubcodemm1,rsubcodemm2";
constexpr std::string_view kNoteColumns =
    "id,inspobjectid,notes,notetype,create_by,create_dt,edit_by,edit_dt,forwardto,templateid,itemid,vehicleid,"
    "qorguid,local_status,photos,isopenitem";
constexpr std::string_view kInfoInsertColumns =
    "inspectionid,info,ftype,edit_by,edit_dt,qorguid,create_by,create_dt,local_status";
// No inspectionid here: an update changes the text of the stored row but does not move it to
// another report.
constexpr std::string_view kInfoUpdateColumns = "info,ftype,edit_by,edit_dt,local_status";
constexpr std::string_view kMessageColumns =
    "ftitle,fcontent,fsender,frecipient,fmsgtype,ftimestamp,other_param,vehicleid,edit_dt,local_status,other_param2,fid";
// prev_status and status are written together, so the state a unit had before it went out of
// service stays readable on its row.
constexpr std::string_view kOutOfServiceColumns = "prev_status,status,edit_by,edit_dt,driver,local_status";

// Taken as the previous status in setVehicleStatusForMajorDefect when the unit has no stored row
// to read it from.
constexpr int kInService = 1;
constexpr int kOutOfService = 2;
constexpr int kStatusMessage = 3;
// A report of this type keeps the inspectiont time it was given and is inserted without its
// result, deficiency and repair columns.
constexpr int kScanReport = 1;
// The status argument that makes NewInspectionReport1 judge major defects and check out trailers;
// with another value it only stores the report.
constexpr int kCompleted = 2;
// Ids bound in one "in (...)" list; well below SQLite's limit on parameters.
constexpr size_t kIdsPerQuery = 400;

// Drops the milliseconds by subtracting them: 10:15:30.250 less 250 ms gives 10:15:30.000. The
// stamps in the rows then agree with the history text, which shows whole seconds.
DateTime nowToSecond() {
    const DateTime now = DateTime::now();
    return now.addMilliseconds(-now.millisecond());
}

std::string sqlTime(const DateTime& time) { return time.format("yyyy-MM-dd HH:mm:ss"); }

// An absent text and an empty one count as the same; ids and sub-code texts are tested this way
// throughout.
bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

// The search goes on behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again. The searched text must not be empty: it would be found at every
// position and the loop would not end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

using Batch = StatementBatch;

// A save that cannot go on: the save logs the reason and answers "false".
struct SaveRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// New row numbers for the signed-in account, from its user row.
class RowIds {
public:
    // Keeps a copy of the number and no reference to the user, so it may be built from a
    // temporary, as the amend save does.
    explicit RowIds(const t_user& user) : fid_(user.fid) {}
    std::string next() {
        // Zero is taken as failure. Throwing here ends the save while its statements are still
        // only queued, so no row is stored under the id 0.
        const int64_t id = QorVar::getRuleNum(fid_);
        if (id == 0) throw SaveRefused("a new row id could not be made");
        return std::to_string(id);
    }

private:
    std::optional<int32_t> fid_;
};

// Throws instead of returning an empty user, so callers can use the fields without a test. It must
// run inside the try block of a save.
t_user requireUser(const std::string& account) {
    std::optional<t_user> user = getUserByAccount(account);
    if (!user) throw SaveRefused("the signed-in account has no user row");
    return *user;
}

// Every column of the row class except those listed.
template <class Row>
std::vector<std::string> columnsExcept(std::initializer_list<std::string_view> left) {
    // Keeps the order of the row class's properties. A name in the exclusion list that matches no
    // property is ignored without notice, so a misspelt one leaves its column in.
    std::vector<std::string> columns;
    for (const PropertyInfo& p : ModelInfo::of<Row>().properties)
        if (std::find(left.begin(), left.end(), p.name) == left.end()) columns.emplace_back(p.name);
    return columns;
}

// Each list is made once, on the first call, and lives until the program ends, so the returned
// reference stays valid. A scanned report leaves out inspectresult, deficiencytype, repairresult
// and repairer on top of the three columns that both lists omit.
const std::vector<std::string>& reportInsertColumns(bool scan) {
    static const std::vector<std::string> normal =
        columnsExcept<inspection_report>({"otherdefect", "enroutedefect", "delete_dt"});
    static const std::vector<std::string> scanned = columnsExcept<inspection_report>(
        {"otherdefect", "enroutedefect", "delete_dt", "inspectresult", "deficiencytype", "repairresult", "repairer"});
    return scan ? scanned : normal;
}

// Leaves delete_dt to the table, since a row is inserted as a live one. ItemInsert relies on the
// order of this list.
const std::vector<std::string>& itemInsertColumns() {
    static const std::vector<std::string> columns = columnsExcept<inspection_object>({"delete_dt"});
    return columns;
}

// The handed-over item ids that name a stored item row (of any report, deleted or not), read
// in a few queries rather than one per item. A failed query ends the save.
std::set<std::string> storedItemIds(const std::vector<inspection_object>& items, const std::string& tag) {
    std::vector<std::string> wanted;
    // Items without an id are new and cannot be stored yet, so they are not asked for.
    for (const inspection_object& item : items)
        if (!isEmpty(item.inspobjectid)) wanted.push_back(*item.inspobjectid);
    // Sorting comes first because unique drops only neighbouring duplicates: 7, 3, 7 becomes 3, 7,
    // 7 and then 3, 7.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    std::set<std::string> found;
    // With 900 ids the ranges are 0 to 399, 400 to 799 and 800 to 899, so three queries run. With
    // no ids none runs and the set stays empty.
    for (size_t start = 0; start < wanted.size(); start += kIdsPerQuery) {
        const size_t end = std::min(wanted.size(), start + kIdsPerQuery);
        SqliteParameters parameters;
        std::string sql = "select inspobjectid from inspection_object where inspobjectid in (";
        for (size_t i = start; i < end; ++i) {
            // The names start again at @id0 in each query. Only these made-up names go into the
            // SQL text; the ids themselves are bound as values.
            const std::string name = "@id" + std::to_string(i - start);
            sql += (i == start ? "" : ",") + name;
            parameters.emplace_back(name, wanted[i]);
        }
        sql += ")";
        // Becomes true only once the reader has been read to its end, which tells a query that
        // found nothing from one that failed.
        bool ok = false;
        SelectDatasFromSqliteDB(
            sql, tag,
            [&](SqliteDataReader* reader) {
                if (!reader) return;
                while (reader->Read())
                    if (!reader->IsDBNull(0)) found.insert(reader->GetString(0));
                reader->Close();
                ok = true;
            },
            parameters);
        // Going on with an incomplete set would make queueItems take stored items for new ones and
        // insert them a second time.
        if (!ok) throw SaveRefused("the stored item rows could not be read");
    }
    return found;
}

// Filters by the id alone and reads the database directly, so statements waiting in a batch are
// not reflected in the row.
std::optional<vehicle> readUnit(std::optional<int> vehicleid, const std::string& tag) {
    return SelectDataFromSqliteDB<vehicle>("select * from vehicle where vehicleid = @vehicleid limit 1", tag, {},
                                           {{"@vehicleid", vehicleid}});
}

// ---- Major-defect fold -------------------------------------------------------------------

struct Fold {
    // One running result for each of the three slots of an item (driver0 to driver2). -1 is the
    // start value, before any text has been folded in.
    int unit[3] = {-1, -1, -1};
    // Each forward-to value followed by ",", in the order of first occurrence; items without
    // one form one group, written as the empty text.
    std::string forwardto;
};

// Goes through the items group by group so that forwardto lists each value once. Items with the
// values 5, none, 5 form the groups 5 and none, and the text becomes "5,,". An empty item list
// leaves the text empty and the units at -1.
Fold foldItems(std::vector<inspection_object>& items, bool emptyUnflaggedUnits) {
    std::vector<std::optional<int32_t>> groups;
    for (const inspection_object& item : items)
        if (std::find(groups.begin(), groups.end(), item.forwardto) == groups.end()) groups.push_back(item.forwardto);

    Fold fold;
    for (const std::optional<int32_t>& group : groups) {
        fold.forwardto += (group ? std::to_string(*group) : std::string()) + ",";
        for (inspection_object& item : items) {
            // An item's value equals exactly one group, so each item is folded once although the
            // list is walked once per group.
            if (item.forwardto != group) continue;
            // Pointers into the item let one loop handle the three slots and write the emptied
            // texts back to it.
            std::optional<int32_t>* flags[3] = {&item.driver0, &item.driver1, &item.driver2};
            std::optional<std::string>* defects[3] = {&item.dsubcodemm0, &item.dsubcodemm1, &item.dsubcodemm2};
            std::optional<std::string>* repairs[3] = {&item.rsubcodemm0, &item.rsubcodemm1, &item.rsubcodemm2};
            for (int u = 0; u < 3; ++u) {
                // Only an explicit 0 empties the texts; an absent flag leaves them. The change is
                // made in the caller's working items. The completing save has queued its item rows
                // by then, so it does not alter those rows.
                if (emptyUnflaggedUnits && *flags[u] == 0) {
                    *defects[u] = "";
                    *repairs[u] = "";
                }
                // The earlier result goes in again with the next item's defect and repair texts,
                // so the slot ends with the value consolidated over all items.
                fold.unit[u] = SubcodeMMGroup::consolidateItemType(fold.unit[u], *defects[u], *repairs[u]);
            }
        }
    }
    return fold;
}

// The out-of-service write of the unit and the status message of the state it writes. Nothing
// for a unit without a row (the update would match none, and no message follows).
void queueOutOfService(Batch& batch, const std::optional<vehicle>& unit, const std::string& vehiclename,
                       const std::string& account, const DateTime& now, const std::string& forwardto) {
    if (!unit) return;
    vehicle update;
    // Only the id and the columns named in kOutOfServiceColumns are filled, as the rest of the
    // unit's row must stay as stored.
    update.vehicleid = unit->vehicleid;
    update.prev_status = unit->status;
    update.status = kOutOfService;
    update.edit_by = account;
    update.edit_dt = now;
    update.driver = "";
    update.local_status = 2;
    batch.update(update, kOutOfServiceColumns, "vehicleid");

    // Built from the same status values as the update above, so the message and the unit's row
    // agree. When no message results, only the update is queued.
    const std::optional<trigger_message> message =
        statusMessageRow(unit->vehicleid, vehiclename, update.status, update.prev_status, account, now, forwardto);
    if (message) batch.insert(*message, kMessageColumns);
}

// ---- Notes and additional information ---------------------------------------------------

void queueNotes(Batch& batch, RowIds& ids, const std::vector<inspection_notes>& notes,
                const std::vector<inspection_object>& liveItems, const std::vector<std::optional<int>>& openItems,
                const std::string& operation) {
    // Each note is linked to an item row through its itemid, so the item rows must be queued
    // first: a new item gets its inspobjectid only then. A note without a live item is logged and
    // skipped, and the save goes on.
    for (const inspection_notes& note : notes) {
        const std::optional<inspection_object> item = getinspobjectid(liveItems, note.itemid);
        if (!item) {
            FileTool::FileLog(operation + ": a note was left out, its item " +
                                  (note.itemid ? std::to_string(*note.itemid) : std::string("(none)")) +
                                  " has no live row in the report",
                              LogLevel::Warn);
            continue;
        }
        // The note is copied because ids, guid and flags are set on it; the caller's note stays as
        // it was given.
        inspection_notes row = ModelCopy::CopyModel(note);
        row.inspobjectid = item->inspobjectid;
        row.id = ids.next();
        row.qorguid = QorVar::NewGuid();
        row.forwardto = 1;
        row.local_status = 1;
        // Marks notes on items that the caller lists as open: with open items 12 and 30, a note on
        // item 30 gets 1 and one on item 31 gets 0.
        row.isopenitem = std::find(openItems.begin(), openItems.end(), item->itemid) != openItems.end() ? 1 : 0;
        batch.insert(row, kNoteColumns);
    }
}

// The additional information, upserted by qorguid: inserted (local_status 1) when no row has
// its qorguid, else updated, staying 1 while the row has not been uploaded. Only a given row
// whose local_status is 1 or 2 is written. Returns the row as written.
std::optional<t_report_additional_info> queueAdditionalInfo(Batch& batch, const t_report_additional_info* given,
                                                            const std::optional<std::string>& inspectionid,
                                                            const std::string& account) {
    // An absent row, an absent local_status and any value other than 1 or 2 mean nothing to write.
    // The empty result also tells the caller to leave its own object alone.
    if (!given || !given->local_status || (*given->local_status != 1 && *given->local_status != 2)) return std::nullopt;
    t_report_additional_info row = ModelCopy::CopyModel(*given);
    const DateTime now = nowToSecond();
    row.edit_by = account;
    row.edit_dt = now;

    std::optional<t_report_additional_info> stored;
    // Without a qorguid there is nothing to look up, so the row is new and gets a fresh guid.
    if (!isEmpty(row.qorguid)) {
        stored = SelectDataFromSqliteDB<t_report_additional_info>(
            "select * from t_report_additional_info where qorguid = @qorguid limit 1", "addAdditionalDriver", {},
            {{"@qorguid", row.qorguid}});
    } else {
        row.qorguid = QorVar::NewGuid();
    }
    if (!stored) {
        // The report id passed in replaces the one the row carries. In a first save the row cannot
        // know it, because the id is made during that save.
        if (inspectionid) row.inspectionid = inspectionid;
        row.create_by = account;
        row.create_dt = now;
        row.local_status = 1;
        batch.insert(row, kInfoInsertColumns);
    } else {
        // A stored 1 stays 1, since a row that was not uploaded yet must still go up as new. Any
        // other stored value, an absent one included, becomes 2.
        row.local_status = stored->local_status == 1 ? 1 : 2;
        batch.update(row, kInfoUpdateColumns, "qorguid");
    }
    return row;
}


// The insert of new item rows, the hot statement of a save: its text made once by the row
// builder, the parameters of each row bound in the builder's order without making the text
// again. The stamps of a new row are the save's now, formatted once.
class ItemInsert {
public:
    // Built on first use and shared afterwards, so the check in the constructor and its warning
    // happen once per run.
    static const ItemInsert& get() {
        static const ItemInsert instance;
        return instance;
    }
    void add(Batch& batch, const inspection_object& o, const SqlValue& now) const {
        // When the check failed, the row builder makes both text and parameters for each row:
        // slower, but in agreement with the row class.
        if (!matches_) return batch.insert(o, itemInsertColumns());
        SqliteParameters p;
        // The number of parameters added below, so the list grows without reallocating.
        p.reserve(31);
        // From here to @forwardto the order must be that of itemInsertColumns. A column added to
        // the row class needs a line at the same place, or the check in the constructor turns this
        // fast path off.
        p.emplace_back("@inspectionid", o.inspectionid);
        p.emplace_back("@itemid", o.itemid);
        p.emplace_back("@code", o.code);
        p.emplace_back("@status", o.status);
        p.emplace_back("@userid", o.userid);
        p.emplace_back("@inspobjectid", o.inspobjectid);
        p.emplace_back("@driver0", o.driver0);
        p.emplace_back("@repairer0", o.repairer0);
        p.emplace_back("@driver1", o.driver1);
        p.emplace_back("@repairer1", o.repairer1);
        p.emplace_back("@driver2", o.driver2);
        p.emplace_back("@repairer2", o.repairer2);
        p.emplace_back("@create_by", o.create_by);
        p.emplace_back("@qorguid", o.qorguid);
        // Both stamps come from the value passed in and not from the row's fields. queueItems puts
        // the same moment into the row, so the rows it returns match what is stored.
        p.emplace_back("@create_dt", now);
        p.emplace_back("@edit_by", o.edit_by);
        p.emplace_back("@edit_dt", now);
        p.emplace_back("@templateid", o.templateid);
        p.emplace_back("@local_status", o.local_status);
        p.emplace_back("@check1", o.check1);
        p.emplace_back("@check2", o.check2);
        p.emplace_back("@nc0", o.nc0);
        p.emplace_back("@nc1", o.nc1);
        p.emplace_back("@nc2", o.nc2);
        p.emplace_back("@dsubcodemm0", o.dsubcodemm0);
        p.emplace_back("@dsubcodemm1", o.dsubcodemm1);
        p.emplace_back("@dsubcodemm2", o.dsubcodemm2);
        p.emplace_back("@rsubcodemm0", o.rsubcodemm0);
        p.emplace_back("@rsubcodemm1", o.rsubcodemm1);
        p.emplace_back("@rsubcodemm2", o.rsubcodemm2);
        p.emplace_back("@forwardto", o.forwardto);
        batch.add(text_, std::move(p));
    }

private:
    // The hand-made list is used only while it names the builder's parameters in its order.
    ItemInsert() {
        // An empty row is enough here, because only the SQL text and the parameter names are used
        // and not the values.
        inspection_object probe;
        SqliteParameters expected;
        text_ = probe.GetInsertPartSql(expected, itemInsertColumns());
        // Set before the call to add, which would otherwise take the builder path and compare the
        // builder with itself.
        matches_ = true;
        Batch mine;
        // Runs the hand-made list into a throwaway batch. The stamp can be null because only names
        // are compared.
        add(mine, probe, nullptr);
        const SqliteParameters& got = mine.params.front();
        // The sizes are compared before the names, as std::equal would read past the end of a
        // shorter expected list. If @nc1 and @nc2 changed places, for instance, the names would
        // differ at that position and the flag would become false.
        matches_ = mine.sql.front() == text_ && got.size() == expected.size() &&
                   std::equal(got.begin(), got.end(), expected.begin(),
                              [](const SqliteParameter& a, const SqliteParameter& b) { return a.name == b.name; });
        if (!matches_) FileTool::FileLog("the item insert's parameters differ from the row class's", LogLevel::Warn);
    }
    std::string text_;
    bool matches_ = false;
};

// The item rows of a save: updated when a stored row has the id, else inserted with a new id
// (written back into the working item). Returns the rows as written.
std::vector<inspection_object> queueItems(Batch& batch, RowIds& ids, std::vector<inspection_object>& items,
                                          const std::set<std::string>& known, const std::string& inspectionid,
                                          const std::string& account, const DateTime& now) {
    // Converted once for all inserted rows instead of once per row.
    const SqlValue nowValue = toSqlValue(now);
    std::vector<inspection_object> written;
    written.reserve(items.size());
    for (inspection_object& item : items) {
        // The stamps and status go into this copy and on to the returned rows. The working item
        // receives only the ids.
        inspection_object row = item;
        row.inspectionid = inspectionid;
        row.edit_dt = now;
        // An id that is not stored does not count as known: if 70 is stored and 55 is not, item 70
        // is updated and item 55 is inserted under a newly made id.
        if (!isEmpty(item.inspobjectid) && known.count(*item.inspobjectid)) {
            // Writes null to delete_dt. In the draft save this undoes the soft delete queued just
            // before, so that statement has to come first in the batch.
            row.delete_dt.reset();
            row.local_status = 2;
            batch.update(row, kItemUpdateColumns, "inspobjectid");
        } else {
            row.inspobjectid = ids.next();
            row.create_by = account;
            row.create_dt = now;
            row.local_status = 1;
            row.edit_by = account;
            row.qorguid = QorVar::NewGuid();
            ItemInsert::get().add(batch, row, nowValue);
            // With the new id in the working item, which the save hands back after it succeeds,
            // the next save of the same item updates this row instead of inserting another.
            item.inspobjectid = row.inspobjectid;
        }
        item.inspectionid = inspectionid;
        written.push_back(std::move(row));
    }
    return written;
}

// Passes the batch's own lists, so the checkout statements are written together with the report
// and not ahead of it.
bool checkoutTrailerInBatch(Batch& batch, std::optional<int> trailerid, const std::string& account) {
    return CheckoutTrailer(trailerid, account, batch.sql, batch.params);
}

}  // namespace

// ---- Sub-code texts ---------------------------------------------------------------------

std::string getCurrentRightSubcodemm(const std::optional<std::string>& subcodemm) {
    // Cuts each entry after its fourth field. "a|b|c|d|e;x|y;" gives "a|b|c|d;x|y": the first
    // entry has four bars and is cut at the fourth, the second has one and is kept whole.
    if (isEmpty(subcodemm)) return "";
    std::string result;
    const std::string& text = *subcodemm;
    size_t start = 0;
    while (true) {
        // The last entry has no separator behind it; the minimum turns "not found" into the end of
        // the text.
        const size_t end = std::min(text.find(';', start), text.size());
        const std::string_view entry = std::string_view(text).substr(start, end - start);
        size_t bars = 0;
        size_t fourth = std::string_view::npos;
        for (size_t i = 0; i < entry.size(); ++i) {
            if (entry[i] != '|') continue;
            // Remembers the fourth bar only. Later bars still raise the count but do not move the
            // cut.
            if (++bars == 4) fourth = i;
        }
        result += bars >= 4 ? entry.substr(0, fourth) : entry;
        result += ';';
        // A text ending in ";" takes one more round with an empty entry, because the loop stops
        // only when no separator was found.
        if (end >= text.size()) break;
        start = end + 1;
    }
    // The entries joined by ";", without the ";" a text may end in.
    result.pop_back();
    // Removes the trace of that empty last entry. Just one is taken off, so "a;;" becomes "a;".
    if (!result.empty() && result.back() == ';') result.pop_back();
    return result;
}

// Changes the item in place and returns it. The order matters: texts of unflagged slots are
// cleared, then missing texts are rebuilt from the catalogue, and last all defect texts are cut to
// four fields.
inspection_object& fixInspectionObjectSubcodemm(inspection_object& obj) {
    // Taken once, so the entries marked during this call carry the same date.
    const DateTime markDate = DateTime::now().addSeconds(-20);
    // Reads the item's catalogue entries anew and, when asked, marks those that belong to the NSC
    // text. It runs only where a text is missing.
    const auto rebuild = [&](const std::optional<std::string>& nc, bool check) {
        SubcodeMMGroup group;
        group.loadFromItemID(obj.itemid, ItemUseType::DEFECT, obj.templateid);
        if (check) group.setChecked(nc, true, markDate);
        return group.getDsubcodemm();
    };

    // Slot 0 keeps its entries and loses only the marks, whereas an unflagged trailer slot below
    // loses its whole text.
    if (obj.driver0 == 0) {
        obj.dsubcodemm0 = SubcodeMMGroup::clearCheckedFlag(obj.dsubcodemm0, ItemUseType::DEFECT);
        obj.rsubcodemm0 = "";
    }
    // Comes after the clearing, so a slot that has no text left is refilled. The entries are
    // marked only when driver0 is 1; otherwise the list is stored unmarked.
    if (isEmpty(obj.dsubcodemm0)) {
        obj.dsubcodemm0 = rebuild(obj.nc0, obj.driver0 == 1);
        if (obj.driver0 == 1) obj.rsubcodemm0 = SubcodeMMGroup::getRsubcodeFromD(obj.dsubcodemm0);
    }

    // Both trailers of an item rebuild from the same catalogue rows with the same date: the
    // second one with the same NSC text takes the first one's text instead of reading again.
    std::optional<std::pair<std::optional<std::string>, std::string>> rebuilt;
    // Works on one trailer slot: flag 0 empties both texts, a defect text that is present stays
    // untouched, and a missing one is rebuilt with its marks.
    const auto trailer = [&](const std::optional<int32_t>& flag, const std::optional<std::string>& nc,
                             std::optional<std::string>& dtext, std::optional<std::string>& rtext) {
        if (flag == 0) {
            dtext = "";
            rtext = "";
            return;
        }
        if (!isEmpty(dtext)) return;
        // The outer optional says whether anything was rebuilt yet, which an absent NSC text alone
        // could not tell. With the same text in nc1 and nc2 the catalogue is read once; with
        // different texts, twice.
        if (!rebuilt || rebuilt->first != nc) rebuilt.emplace(nc, rebuild(nc, true));
        dtext = rebuilt->second;
        // A repair text that came with the item is kept; it is derived from the defect text only
        // when there is none.
        if (isEmpty(rtext)) rtext = SubcodeMMGroup::getRsubcodeFromD(dtext);
    };
    trailer(obj.driver1, obj.nc1, obj.dsubcodemm1, obj.rsubcodemm1);
    trailer(obj.driver2, obj.nc2, obj.dsubcodemm2, obj.rsubcodemm2);

    // Last, so that given and rebuilt texts end up in the same form. The repair texts are not cut
    // here.
    obj.dsubcodemm0 = getCurrentRightSubcodemm(obj.dsubcodemm0);
    obj.dsubcodemm1 = getCurrentRightSubcodemm(obj.dsubcodemm1);
    obj.dsubcodemm2 = getCurrentRightSubcodemm(obj.dsubcodemm2);
    return obj;
}

// Returns a copy of the first row with this itemid, so the order of the rows decides between
// duplicates. An absent itemid matches a row whose itemid is absent too.
std::optional<inspection_object> getinspobjectid(const std::vector<inspection_object>& inspobjectdt,
                                                 std::optional<int> itemid) {
    try {
        for (const inspection_object& row : inspobjectdt)
            if (row.itemid == itemid) return row;
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("qor100==>") + e.what(), LogLevel::Error);
    }
    return std::nullopt;
}

void appendInspectionObjectRepair(std::vector<std::string>& sqlList, std::vector<SqliteParameters>& sqlParamsList) {
    // One update of each table: the NSC columns lose the text 'null', the sub-code columns also
    // the empty text. Its condition is that of the table's partial index of such rows
    // (ix_inspection_object_nc0, ix_request_object_rsubcodemm0) word for word, so the update
    // visits those rows alone instead of the whole table; a row none of them matches is not
    // written.
    static const std::vector<std::string> statements = [] {
        // For nc0 it makes "nc0 = case when nc0 = 'null' then null else nc0 end" and the condition
        // "nc0 = 'null'". The case is needed since a row is visited when any one of its columns
        // matches, and its good columns must keep their values.
        const auto repair = [](const char* table, std::initializer_list<const char*> nsc,
                               std::initializer_list<const char*> subcodes) {
            std::string sets;
            std::string where;
            const auto add = [&](const char* column, const char* bad) {
                // The same test goes into the assignment and the condition, so a row is visited
                // exactly when one of its columns will change.
                const std::string test = std::string(column) + bad;
                sets += (sets.empty() ? "" : ", ") + std::string(column) + " = case when " + test + " then null else " +
                        column + " end";
                where += (where.empty() ? "" : " OR ") + test;
            };
            // The order of the column lists becomes the order of the conditions joined by OR.
            // Changing it here without changing the index would break the word-for-word match.
            for (const char* column : nsc) add(column, " = 'null'");
            for (const char* column : subcodes) add(column, " IN ('null', '')");
            return std::string("update ") + table + " set " + sets + " where " + where;
        };
        return std::vector<std::string>{
            repair("inspection_object", {"nc0", "nc1", "nc2"},
                   {"dsubcodemm0", "dsubcodemm1", "dsubcodemm2", "rsubcodemm0", "rsubcodemm1", "rsubcodemm2"}),
            repair("request_object", {}, {"rsubcodemm0", "rsubcodemm1", "rsubcodemm2"})};
    }();
    // The two lists run in parallel, so each statement needs its entry even though it has no
    // parameters. Without it, later statements would be paired with the wrong parameters.
    for (const std::string& sql : statements) {
        sqlList.push_back(sql);
        sqlParamsList.emplace_back();
    }
}

// Runs the repair on its own, outside a save. An exception is logged and goes no further, and the
// caller gets no result.
void updateInspectionObject() {
    try {
        Batch batch;
        appendInspectionObjectRepair(batch.sql, batch.params);
        updateDataToSqliteDB(batch.sql, "updateInspectionObject", batch.params);
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("updateInspectionObject") + e.what(), LogLevel::Error);
    }
}

// ---- Report delete and the major-defect write -------------------------------------------

bool DelInspectionReport(const std::string& id, const std::string& edit_by) {
    // One moment serves as both edit and delete stamp. Only the report's row is marked; its item
    // rows and notes are not touched here. local_status 2 marks the row as changed, as in the
    // other updates.
    const DateTime now = nowToSecond();
    inspection_report row;
    row.inspectionid = id;
    row.edit_by = edit_by;
    row.edit_dt = now;
    row.delete_dt = now;
    row.local_status = 2;
    SqliteParameters parameters;
    const std::string sql = row.GetUpdatePartSql(parameters, "edit_by,edit_dt,delete_dt,local_status", "inspectionid");
    return updateDataToSqliteDB(sql, "qor90", parameters);
}

bool setVehicleStatusForMajorDefect(std::optional<int> cur_vehicleid, const std::string& username) {
    try {
        // Used only when there is no stored row. A stored row with an absent status passes that
        // absence on.
        std::optional<int32_t> previous = kInService;
        if (const std::optional<vehicle> stored = readUnit(cur_vehicleid, "getTrailerIDFromLicense"))
            previous = stored->status;
        vehicle update;
        update.vehicleid = cur_vehicleid;
        update.prev_status = previous;
        update.status = kOutOfService;
        update.edit_by = username;
        update.edit_dt = nowToSecond();
        update.driver = "";
        update.local_status = 2;
        SqliteParameters parameters;
        const std::string sql = update.GetUpdatePartSql(parameters, kOutOfServiceColumns, "vehicleid");
        // Written at once and without a status message, unlike queueOutOfService, which adds both
        // to a save's batch.
        return updateDataToSqliteDB(sql, "setVehicleStatusForMajorDefect", parameters);
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("set vehiclestatus for major defect") + e.what(), LogLevel::Error);
        return false;
    }
}

// ---- Draft and completing save ----------------------------------------------------------

std::string NewInspectionReport1(inspection_report& insreport, std::vector<inspection_object>& inspection_objects,
                                 const std::vector<template_object>& /*lsttmpobj*/, bool changeodometer,
                                 bool changehours, const std::string& username,
                                 const std::vector<inspection_notes>& notes, std::optional<int> status, bool ismajor,
                                 bool isnodefects, const std::vector<std::optional<int>>& lstOpenItems,
                                 std::optional<double> old_odometer, std::optional<double> old_hour,
                                 t_report_additional_info* reportAdditionalInfo) {
    // The statements are collected in one batch and written by a single call near the end. An
    // exception before that call leaves the batch unwritten and the caller's objects unchanged.
    try {
        const DateTime now = nowToSecond();
        const bool completed = status == kCompleted;
        // The history is kept as one text with "<br/>" between its lines, so line breaks in the
        // new line are turned into that mark.
        const std::string line = replaceAll(reportHistoryLine(completed, sqlTime(now), username), "\r\n", "<br/>");
        // This is what the caller's report gets back after the save. For a stored report, the row
        // gets its old history followed by this text.
        const std::string callerHistory = insreport.change_his.value_or("") + line;
        const t_user user = requireUser(username);
        RowIds ids(user);

        inspection_report row = ModelCopy::CopyModel(insreport);
        // -1 stands for no trailer. The tests for an id above 0 further down then skip the
        // checkout.
        if (!row.trailer1id) {
            row.trailer1id = -1;
            row.tractorlic1 = "";
        }
        if (!row.trailer2id) {
            row.trailer2id = -1;
            row.tractorlic2 = "";
        }

        Batch batch;
        const std::string givenId = insreport.inspectionid.value_or("");
        // An empty id and "-1" both mean that the report has not been stored yet.
        const bool isNew = givenId.empty() || givenId == "-1";
        if (isNew) {
            row.inspectionid = ids.next();
            row.local_status = 1;
            row.inspectionname = QorVar::createInspectionName2(username);
            row.create_by = username;
            // The operator and employee are filled in together from the user row, and only when no
            // operator was given, so a given one is not overwritten.
            if (isEmpty(row.operator_)) {
                row.operator_ = user.faccount;
                row.employee = user.femployee;
            }
            // A scanned report keeps the time it came with; the others are dated by this save.
            if (row.reporttype != kScanReport) row.inspectiontime = now;
            row.create_dt = now;
            row.edit_by = username;
            row.edit_dt = now;
            row.driver = username;
            row.qorguid = QorVar::NewGuid();
            row.change_his = callerHistory;
            // A scanned report uses the shorter column list, so the result columns are left to the
            // table.
            batch.insert(row, reportInsertColumns(row.reporttype == kScanReport));
        } else {
            // Read for its type, history and name, which the update below must respect or carry
            // on.
            const std::optional<inspection_report> stored = SelectDataFromSqliteDB<inspection_report>(
                "select * from inspection_report where inspectionid = @inspectionid limit 1", "qor99_1", {},
                {{"@inspectionid", givenId}});
            // An id without a row: nothing to write, and nothing that failed.
            if (!stored) return ismajor ? kSaveMajor : kSaveTrue;
            row.local_status = 2;
            row.edit_by = username;
            row.edit_dt = now;
            row.driver = username;
            // The stored type decides here, not the type in the report handed over.
            if (stored->reporttype != kScanReport) row.inspectiontime = now;
            row.create_dt = now;
            row.create_by = username;
            // With stored history S and caller history C, the row gets S, C, the new line and a
            // closing "<br/>". The caller gets only C and the new line, so the stored part is not
            // doubled by its next save.
            row.change_his = stored->change_his.value_or("") + callerHistory + "<br/>";
            // Not among the updated columns; set so that the working row matches the stored one.
            row.inspectionname = stored->inspectionname;
            batch.update(row, kReportUpdateColumns, "inspectionid");
        }
        // From here on row is the saved report as the transaction leaves it.
        const std::string inspectionid = *row.inspectionid;

        // Item rows: all of the report's soft-deleted, the handed-over ones revived or inserted.
        {
            // Matches by report, so it stamps all of its item rows. With items 1, 2 and 3 stored
            // and 1 and 3 handed over, all three are deleted and queueItems then revives 1 and 3;
            // item 2 stays deleted.
            inspection_object gone;
            gone.inspectionid = inspectionid;
            gone.delete_dt = now;
            batch.update(gone, "delete_dt", "inspectionid");
        }
        // A working copy, so the caller's items do not show ids of rows that were not stored if
        // the save fails.
        std::vector<inspection_object> items = inspection_objects;
        // Includes deleted rows, so an item removed in an earlier save and handed over again is
        // revived under its old id.
        const std::set<std::string> known = storedItemIds(items, "NewReport1");
        const std::vector<inspection_object> liveItems = queueItems(batch, ids, items, known, inspectionid, username, now);

        // Unit readings. The unit's stored row is read only for a step that needs it (nothing of
        // the batch has been written yet, so it is the row as the save found it).
        std::optional<std::optional<vehicle>> unitRow;
        // The outer optional says whether the row was read, the inner one whether it exists. A
        // unit without a row is therefore not looked up twice.
        const auto unit = [&]() -> const std::optional<vehicle>& {
            if (!unitRow) unitRow = readUnit(row.vehicleid, "NewReport1");
            return *unitRow;
        };
        // Only a reading that changed is added to the columns, so the other keeps its stored
        // value. Both previous readings are written in either case.
        if (changeodometer || changehours) {
            vehicle update;
            update.vehicleid = row.vehicleid;
            update.local_status = 2;
            update.edit_by = username;
            update.edit_dt = now;
            update.previous_odometer = old_odometer;
            update.previous_hour = old_hour;
            std::string columns = "local_status,edit_by,edit_dt,previous_odometer,previous_hour";
            if (changeodometer) {
                update.odometer = row.odometer;
                columns += ",odometer";
            }
            if (changehours) {
                update.hour = row.hour;
                columns += ",hour";
            }
            batch.update(update, columns, "vehicleid");
        }

        // Must follow queueItems, whose rows supply the inspobjectid of each note.
        queueNotes(batch, ids, notes, liveItems, lstOpenItems, "NewInspectionReport1");
        batch.add(kNotesDeleteDtRepair);

        // The caller's answer stands for a draft and for a report without defects. A completed
        // report with defects is judged by the fold: a true passed in becomes false if slot 0 does
        // not come out as major.
        bool major = ismajor;
        if (completed && !isnodefects) {
            const Fold fold = foldItems(items, true);
            // Slot 0 alone decides; the results of the other two slots are not used here.
            major = fold.unit[0] == ItemType::MAJOR;
            if (major) queueOutOfService(batch, unit(), row.vehiclename.value_or(""), username, now, fold.forwardto);
        }

        // A trailer that can no longer be checked out (deleted since it was chosen) does not
        // stop the report from being stored: the save answers false for that step alone, and
        // the additional information waits for a save that succeeds.
        bool checkedOut = true;
        if (completed) {
            // Both trailers are tried even when the first fails, so one bad trailer does not keep
            // the other from being checked out.
            if (row.trailer1id > 0 && !checkoutTrailerInBatch(batch, row.trailer1id, username)) checkedOut = false;
            if (row.trailer2id > 0 && !checkoutTrailerInBatch(batch, row.trailer2id, username)) checkedOut = false;
        }

        const std::optional<t_report_additional_info> info =
            checkedOut ? queueAdditionalInfo(batch, reportAdditionalInfo, inspectionid, username) : std::nullopt;

        // The odometer-jump message of the readings just written.
        if ((changeodometer || changehours) && unit()) {
            const vehicle& stored = *unit();
            // The display name for the message comes from the view. If the view has no row, the
            // message is dropped with a log entry and the report is still saved.
            const std::optional<v_vehicleinfo> shown = SelectDataFromSqliteDB<v_vehicleinfo>(
                "select * from v_vehicleinfo1 where vehicleid = @vehicleid limit 1", "addtriggermessageforOdometer", {},
                {{"@vehicleid", stored.vehicleid}});
            if (!shown) {
                FileTool::FileLog("addtriggermessageforOdometer the unit view has no row for the unit", LogLevel::Error);
            } else {
                SqliteParameters parameters;
                // A changed reading comes from the report and an unchanged one from the stored
                // unit: if only the odometer changed, the hours passed are the stored ones.
                std::string sql = addtriggermessageforOdometer2(
                    &parameters, stored.vehicleid, shown->name.value_or(""), username,
                    changeodometer ? row.odometer : stored.odometer, changehours ? row.hour : stored.hour, old_odometer,
                    old_hour);
                // An empty text means that there is no message to write.
                if (!sql.empty()) batch.add(std::move(sql), std::move(parameters));
            }
        }

        // Queued behind the item rows so that it also cleans the texts this save writes.
        appendInspectionObjectRepair(batch.sql, batch.params);

        // Returns before anything is handed back, so the caller can try again with the objects it
        // still has.
        if (!updateDataToSqliteDB(batch.sql, "NewReport1", batch.params)) return kSaveFalse;

        // Committed: the caller's objects and the server hear of it.
        insreport.change_his = callerHistory;
        // Handing the id back makes the next save of this object an update instead of a second
        // report.
        if (isNew) insreport.inspectionid = inspectionid;
        // items began as a copy of the caller's list and kept its order, so equal positions are
        // the same item.
        for (size_t i = 0; i < items.size() && i < inspection_objects.size(); ++i)
            inspection_objects[i] = std::move(items[i]);
        if (info && reportAdditionalInfo) *reportAdditionalInfo = *info;
        // Sent only after the write succeeded, so the server does not hear of readings that were
        // not stored.
        if (AppTool::LocalNetConnectionStatus()) ReportUnitReadings(row.vehicleid, row.odometer, row.hour, "NewInspectionReport1");
        // The report is stored at this point although the answer is false. The caller already
        // holds its id, so saving again updates the same report.
        if (!checkedOut) return kSaveFalse;
        return major ? kSaveMajor : kSaveTrue;
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("NewInspectionReport1: the report was not saved: ") + e.what(), LogLevel::Error);
        return kSaveFalse;
    }
}

// ---- Amend save -------------------------------------------------------------------------

std::string SaveInspectionObjectandNotes1(const std::string& inspectionid, std::vector<inspection_object>& lstinsobj,
                                          const std::vector<template_object>& /*lsttmpobj*/,
                                          const std::vector<inspection_notes>& lstnotesobj,
                                          std::optional<int> /*vehicleid*/, const std::string& /*vehiclename*/,
                                          std::optional<int> /*templateid*/, const std::string& username, bool ismajor,
                                          bool isnodefects, const std::vector<std::optional<int>>& openditems,
                                          const std::optional<trailerEx>& trailer1,
                                          const std::optional<trailerEx>& trailer2,
                                          t_report_additional_info* reportAdditionalInfo) {
    // Unlike the draft save, this one does not soft-delete the report's items first: stored items
    // that are not handed over stay live.
    try {
        const DateTime now = nowToSecond();
        const std::optional<inspection_report> stored = SelectDataFromSqliteDB<inspection_report>(
            "select * from inspection_report where inspectionid = @inspectionid limit 1",
            "SaveInspectionObjectandNotes=>01", {}, {{"@inspectionid", inspectionid}});
        // A missing report is a failure here, whereas NewInspectionReport1 answers as if it had
        // saved.
        if (!stored) throw SaveRefused("no stored report has the id " + inspectionid);
        RowIds ids(requireUser(username));

        Batch batch;
        // Holds only the values to be written. The column list below grows along with them, and a
        // field set without its column is not stored.
        inspection_report report;
        report.inspectionid = stored->inspectionid;
        report.change_his = stored->change_his.value_or("") + "Updated at " + sqlTime(now) + " by " + username + "<br/>";
        report.local_status = 2;
        report.edit_dt = now;
        report.edit_by = username;
        // Written back as it was stored; an amend does not change the result.
        report.inspectresult = stored->inspectresult;
        report.qorguid = stored->qorguid;
        std::string columns = "change_his,local_status,edit_dt,edit_by,inspectresult";
        // The trailer's sizes are floats and the report's are doubles. The conversion keeps an
        // absent size absent.
        const auto widen = [](const std::optional<float>& v) {
            return v ? std::optional<double>(*v) : std::optional<double>();
        };
        bool trailer1Changed = false;
        bool trailer2Changed = false;
        if (trailer1) {
            // The trailer columns are written only when the id differs, and the flag limits the
            // checkout below to trailers that this save brings in.
            if (trailer1->id != stored->trailer1id) {
                trailer1Changed = true;
                report.trailer1id = trailer1->id;
                report.tractorlic1 = trailer1->trailerlic;
                report.jurisdiction1 = trailer1->jurisdiction;
                report.width1 = widen(trailer1->width);
                report.hight1 = widen(trailer1->hight);
                columns += ",trailer1id,tractorlic1,jurisdiction1,width1,hight1";
            }
            if (trailer2 && trailer2->id != stored->trailer2id) {
                trailer2Changed = true;
                report.trailer2id = trailer2->id;
                report.tractorlic2 = trailer2->trailerlic;
                report.jurisdiction2 = trailer2->jurisdiction;
                report.width2 = widen(trailer2->width);
                report.hight2 = widen(trailer2->hight);
                columns += ",trailer2id,tractorlic2,jurisdiction2,width2,hight2";
            }
        }
        // Keyed by the id the report was found by: a row without a qorguid is still updated.
        batch.update(report, columns, "inspectionid");

        const std::string reportId = *stored->inspectionid;
        std::vector<inspection_object> items = lstinsobj;
        // Before the rows are queued and folded, so that both use the corrected texts.
        for (inspection_object& item : items) fixInspectionObjectSubcodemm(item);
        const std::set<std::string> known = storedItemIds(items, "SaveInspectionObjectandNotes1");
        // The report's live rows before the save, for the notes.
        const std::vector<inspection_object> storedLive = SelectDatasFromSqliteDB<inspection_object>(
            "select * from inspection_object where delete_dt is null and inspectionid = @inspectionid",
            "SaveInspectionObjectandNotes=>13", {}, {{"@inspectionid", reportId}});
        // Adds the handed-over rows to the batch; the returned copies are needed for the merge
        // below.
        const std::vector<inspection_object> written = queueItems(batch, ids, items, known, reportId, username, now);

        // The live rows as the transaction leaves them: the stored ones (a handed-over version
        // in place of its stored row), then the handed-over rows that were not live here.
        std::vector<inspection_object> liveItems;
        // Ids already taken over from the stored list. With A and B live and B and C handed over,
        // the result is A, the new B and C, and this set holds only B.
        std::set<std::string> placed;
        for (const inspection_object& row : storedLive) {
            // The test for an empty id keeps two rows without ids from being taken for the same
            // row.
            const auto replaced = std::find_if(written.begin(), written.end(), [&](const inspection_object& w) {
                return !isEmpty(row.inspobjectid) && w.inspobjectid == row.inspobjectid;
            });
            liveItems.push_back(replaced != written.end() ? *replaced : row);
            if (replaced != written.end()) placed.insert(*row.inspobjectid);
        }
        for (const inspection_object& w : written)
            if (!placed.count(w.inspobjectid.value_or(""))) liveItems.push_back(w);

        bool major = ismajor;
        if (!isnodefects) {
            // The texts are folded as they stand, because fixInspectionObjectSubcodemm has already
            // dealt with the unflagged slots.
            const Fold fold = foldItems(items, false);
            major = fold.unit[0] == ItemType::MAJOR;
            if (major)
                queueOutOfService(batch, readUnit(stored->vehicleid, "SaveInspectionObjectandNotes1"),
                                  stored->vehiclename.value_or(""), username, now, fold.forwardto);
        }

        // Uses the merged list, so a note can belong to an item that was not handed over with this
        // save.
        queueNotes(batch, ids, lstnotesobj, liveItems, openditems, "SaveInspectionObjectandNotes1");
        appendInspectionObjectRepair(batch.sql, batch.params);

        // A trailer taken off the report (no id above 0) has nothing to check out.
        if (trailer1Changed && report.trailer1id > 0 && !checkoutTrailerInBatch(batch, report.trailer1id, username))
            throw SaveRefused("trailer 1 could not be checked out");
        // A failed checkout refuses the whole amend, unlike in the completing save. It is thrown
        // before the batch is written, so nothing of the batch is stored.
        if (trailer2Changed && report.trailer2id > 0 && !checkoutTrailerInBatch(batch, report.trailer2id, username))
            throw SaveRefused("trailer 2 could not be checked out");

        // An id already on the additional information wins over that of the report being amended.
        std::optional<std::string> infoReport;
        if (reportAdditionalInfo && !isEmpty(reportAdditionalInfo->inspectionid))
            infoReport = reportAdditionalInfo->inspectionid;
        else
            infoReport = reportId;
        const std::optional<t_report_additional_info> info =
            queueAdditionalInfo(batch, reportAdditionalInfo, infoReport, username);

        // The single write of the batch. When it fails, the caller's items and additional
        // information stay as they were.
        if (!updateDataToSqliteDB(batch.sql, "SaveInspectionObjectandNotes1", batch.params)) return kSaveFalse;

        // Hands back the new ids and the corrected sub-code texts, so a later save finds these
        // items as stored rows.
        for (size_t i = 0; i < items.size() && i < lstinsobj.size(); ++i) lstinsobj[i] = items[i];
        if (info && reportAdditionalInfo) *reportAdditionalInfo = *info;
        return major ? kSaveMajor : kSaveTrue;
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("SaveInspectionObjectandNotes1: the report was not saved: ") + e.what(),
                          LogLevel::Error);
        return kSaveFalse;
    }
}

}  // namespace QorSqliteTool
