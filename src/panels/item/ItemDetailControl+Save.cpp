// The item defect panel's save: its rows turned back into the item's defect and repair texts,
// NSC text and flags, written into the row widget's state and the editor's pending changes.
//
// The defect text lists every sub-code of the item: the marked ones (defect list) first, then
// the unmarked rows, then the sub-codes without a row. The repair text has an entry for every
// marked sub-code, the repaired ones first. Entries already in the item's texts are kept as they
// stand, so marks and repairs on record keep their dates and repairers; new ones are dated now.
#include <set>
#include <string_view>
#include <vector>

#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/ItemType.h"
#include "data/ItemUseType.h"
#include "data/ReqObjStatus.h"
#include "data/SubcodeMMGroupEx.h"
#include "host/SceneBase.h"
#include "host/UiTool.h"
#include "panels/item/ItemDetailControl.h"
#include "panels/item/SubCodeDataItem.h"
#include "platform/MainThread.h"
#include "scenes/report_editor/InspectionItem.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"

namespace {

// Empty pieces are kept and at least one piece comes back, so callers may read the first one
// unchecked: "7|1|" gives "7", "1" and "". The pieces are views into the text, which must outlive
// them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// A whole number of the text (an optional sign, then digits only).
std::optional<long long> wholeNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // A lone sign is no number. The cap of 18 characters, sign included, keeps the value below ten
    // to the eighteenth, so the multiplication further down cannot overflow a long long.
    if (i == text.size() || text.size() > 18) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return text[0] == '-' ? -value : value;
}

// The literal text "undefined" counts as no date, just as an empty one does.
std::string dateOrNow(const std::string& date, const std::string& now) {
    return date.empty() || date == "undefined" ? now : date;
}

// Takes off one character at most. The writers append a separator after each entry, so exactly one
// is left over at the end.
void dropLast(std::string& text, char c) {
    if (!text.empty() && text.back() == c) text.pop_back();
}

// The pointer leads into the given vector and holds only while that vector is unchanged. It is
// null when no entry has the id.
const SubcodeMMEx* loadedEntry(const std::vector<SubcodeMMEx>& entries, int id) {
    for (const SubcodeMMEx& entry : entries)
        if (entry.id == id) return &entry;
    return nullptr;
}

// What both writers read when they start.
struct WriteContext {
    // Read once per writer, so the new entries of one text share a single time stamp.
    std::string now = DateTime::now().format("yyyyMMddHHmmss");
    std::string account;
    std::string defects;
    std::string repairs;
    // Ids already dealt with. The last pass of each writer skips them, so a sub-code with a row is
    // not added again from its loaded state.
    std::set<int> written;
};

}  // namespace

// Looks an entry up by its first field and returns it whole, without the ';'. In "5|0|T|D;7|1|T|D"
// id 7 gives "7|1|T|D", while id 5 gives "" if only checked entries are wanted. When an id occurs
// twice, the later match wins.
std::string ItemDetailControl::getFromExistingSubcodemm(const std::string& mysubcodemm, std::optional<int> subcodeid,
                                                        bool bOnlyReturnChecked) {
    if (mysubcodemm.empty() || !subcodeid) return "";
    std::string found;
    for (std::string_view entry : split(mysubcodemm, ';')) {
        const auto fields = split(entry, '|');
        // An id field that is not a number yields an empty optional, which is unequal to any int,
        // so such an entry is passed over.
        if (wholeNumber(fields[0]) != *subcodeid) continue;
        if (bOnlyReturnChecked) {
            // The second field is the checked flag in a defect text and the status in a repair
            // text. Missing, non-numeric or zero, it counts as not checked in both.
            const auto flag = fields.size() > 1 ? wholeNumber(fields[1]) : std::nullopt;
            if (!flag || *flag <= 0) continue;
        }
        found = std::string(entry);
    }
    return found;
}

void ItemDetailControl::SaveSelect() {
    VI_ASSERT_MAIN_THREAD();
    if (isReadOnly()) {
        Hide();
        return;
    }
    // The order matters: the defect writer sets _majorCount and puts a repair text into the row
    // widget, and the repair writer then reads that text and takes the repaired majors off the
    // count. The toast below therefore speaks of majors still open.
    tempSaveSelSubcode();
    tempSaveRepairSubcode();
    if (SceneEditInspectionReport* scene = editor("the defect summary")) scene->checkDefectAll();
    alert(_majorCount <= 0 ? kSavedToast : kSavedMajorToast, true, 80);
    // The panel may be gone when the delay ends, so the closure holds it weakly.
    const platform::Weak<ItemDetailControl> self(this);
    UiTool::RunMethodDelay(
        this,
        [self] {
            ItemDetailControl* panel = self.get();
            if (!panel) return;
            // The rows are looked at before Hide, which empties _selectsubCodesItemList.
            // NotesCount stands last in the condition, so the notes are counted only for a marked
            // item that can be edited.
            bool marked = false;
            for (SubCodeDataItem* row : panel->_selectsubCodesItemList) marked = marked || panel->inDefectList(row);
            if (marked && !panel->isReadOnly() && panel->NotesCount() == 0)
                panel->alert(kNotesRequiredToast, false, 80);
            panel->Hide();
        },
        0.3);
}

// Builds the texts in three passes: rows in the defect list, other rows, then loaded sub-codes
// that have no row. The item is touched only after all three, once the editor and the row widget
// are found.
void ItemDetailControl::tempSaveSelSubcode() {
    // Reset ahead of the first return, so SaveSelect never picks its toast by the count of an
    // earlier save.
    _majorCount = 0;
    if (!_data) return;
    SceneEditInspectionReport* scene = editor("the defect text");
    WriteContext c;
    c.account = (scene ? scene->Account() : SceneBase::StoredAccount()).value_or("");
    c.defects = _data->defectmm.getDsubcodemm();
    c.repairs = _data->repairmm.getRsubcodemm();
    const std::string base = NscBase(_data->nsc);
    std::string defectText, codes, repairText;
    int checked = 0, major = 0;

    // Adds one marked sub-code to codes, defects and repairs together, which keeps the three in
    // step. A stored defect entry is reused only if it was checked, a stored repair entry whatever
    // its status, so a repair on record survives this writer.
    const auto writeMarked = [&](int id, const std::string& code, int type, const std::string& date) {
        codes += code + ",";
        const std::string stored = getFromExistingSubcodemm(c.defects, id, true);
        defectText += (stored.empty() ? DefectEntry(id, true, type, date) : stored) + ";";
        const std::string repair = getFromExistingSubcodemm(c.repairs, id, false);
        repairText += (repair.empty() ? RepairEntry(id, 0, type, c.account, date) : repair) + ";";
        if (type == ItemType::MAJOR) {
            ++_majorCount;
            ++major;
        }
        ++checked;
    };

    for (SubCodeDataItem* row : _selectsubCodesItemList) {
        if (!inDefectList(row)) continue;
        const SubcodeMM& w = row->_tempObj;
        c.written.insert(w.id);
        std::string date = dateOrNow(w.actionDate, c.now);
        // The date of an unchecked entry says nothing about when the sub-code was marked, so only
        // one loaded as checked keeps its date.
        const SubcodeMMEx* loaded = loadedEntry(_dsubCodesMMList, w.id);
        if (!loaded || !loaded->isChk) date = c.now;
        writeMarked(w.id, w.code, w.mmType, date);
    }
    for (SubCodeDataItem* row : _selectsubCodesItemList) {
        // inDefectList is also false for a null row, so null has to be ruled out separately here.
        if (!row || inDefectList(row)) continue;
        const SubcodeMM& w = row->_tempObj;
        c.written.insert(w.id);
        defectText += DefectEntry(w.id, false, w.mmType, dateOrNow(w.actionDate, c.now)) + ";";
    }
    // Rows are placed tab by tab, so sub-codes of a tab that was not opened have none. Their
    // loaded state is written instead; without this pass a save from one tab would drop the other
    // tab's entries.
    for (const checklist_item_subcodesEx& s : _subCodesList) {
        const int id = s.subcodeid.value_or(0);
        if (c.written.count(id)) continue;
        const SubcodeMMEx* loaded = loadedEntry(_dsubCodesMMList, id);
        if (!loaded) continue;
        c.written.insert(id);
        const std::string date = dateOrNow(loaded->actionDate, c.now);
        if (!loaded->isChk)
            defectText += DefectEntry(id, false, loaded->mmType, date) + ";";
        else
            writeMarked(id, loaded->code, loaded->mmType, date);
    }
    dropLast(defectText, ';');
    dropLast(repairText, ';');
    dropLast(codes, ',');
    if (c.written.empty() || !scene) return;

    InspectionItem* row = scene->getInspectionItem(_data->truckTrailerInd, _data->itemid);
    if (!row || !row->_data) {
        FileTool::FileLog("item defect panel: no row widget for item " + std::to_string(_data->itemid.value_or(0)),
                          VarnuEnum::LogLevel::Warn);
        return;
    }
    InspectionItemData& item = *row->_data;
    // One major among the marked sub-codes makes the whole item major: three marked with one major
    // gives MAJOR. With nothing marked, the item type and isChecked stay as they were.
    if (checked >= 1) {
        item.CheckD = true;
        item.isChecked = false;
        if (!item.obj) item.obj = std::make_shared<inspectionobjectEx2>();
        item.obj->itemtype = major > 0 ? ItemType::MAJOR : ItemType::MINOR;
    } else {
        item.CheckD = false;
    }
    // With base "12" and codes "3,5" this gives "12/3,5". The next save cuts at the slash again,
    // so codes are replaced and do not pile up.
    item.nsc = codes.empty() ? base : base + "/" + codes;
    item.defectmm = SubcodeMMGroupEx(defectText, ItemUseType::DEFECT);
    item.repairmm = SubcodeMMGroupEx(repairText, ItemUseType::REPAIR);
    // Comes after all the fields are set, since the row is what the editor is given to save.
    scene->saveChangeForReportItem(row);
    row->RefreshUI();
}

// Rebuilds the repair text in the order repaired rows, open marked rows, sub-codes without a row,
// and lowers _majorCount for each repaired major.
void ItemDetailControl::tempSaveRepairSubcode() {
    if (!_data) return;
    SceneEditInspectionReport* scene = editor("the repair text");
    if (!scene) return;
    InspectionItem* row = scene->getInspectionItem(_data->truckTrailerInd, _data->itemid);
    // Without the row widget the defect writer wrote nothing either.
    if (!row || !row->_data) return;
    WriteContext c;
    c.account = scene->Account().value_or("");
    // Taken from the row widget, where the defect writer has just put its result.
    c.repairs = row->_data->repairmm.getRsubcodemm();
    std::string repairText;
    int repaired = 0;

    for (SubCodeDataItem* r : _selectsubCodesItemList) {
        if (!r || r->_tempObj.useType != ItemUseType::REPAIR || !ReqObjStatus::isRepaire(r->_tempObj.status) ||
            !r->_tempRepaire)
            continue;
        const SubcodeMM& w = r->_tempObj;
        c.written.insert(w.id);
        std::string date = dateOrNow(w.actionDate, c.now);
        const SubcodeMMEx* loaded = loadedEntry(_rsubCodesMMList, w.id);
        // A repair made in this session is dated now; one loaded as repaired keeps its date.
        if (!loaded || !ReqObjStatus::isRepaire(loaded->status)) date = c.now;
        // Only a stored entry with a status above 0 is reused. The defect writer gives a fresh
        // mark a "7|0|..." entry, which must be rebuilt here with the row's repaired status.
        const std::string stored = getFromExistingSubcodemm(c.repairs, w.id, true);
        repairText += (stored.empty() ? RepairEntry(w.id, w.status, w.mmType, c.account, date) : stored) + ";";
        // The defect writer counted this major as marked: two marked majors with one repaired
        // leave a count of 1.
        if (w.mmType == ItemType::MAJOR) --_majorCount;
        ++repaired;
    }
    for (SubCodeDataItem* r : _selectsubCodesItemList) {
        if (!r || r->_tempObj.useType != ItemUseType::DEFECT) continue;
        const SubcodeMM& w = r->_tempObj;
        // Noted before the list check, so a sub-code unmarked in the panel does not get its old
        // repair entry back in the last pass.
        c.written.insert(w.id);
        if (!inDefectList(r)) continue;
        repairText += RepairEntry(w.id, 0, w.mmType, c.account, dateOrNow(w.actionDate, c.now)) + ";";
    }
    for (const checklist_item_subcodesEx& s : _subCodesList) {
        const int id = s.subcodeid.value_or(0);
        if (c.written.count(id)) continue;
        const SubcodeMMEx* loaded = loadedEntry(_rsubCodesMMList, id);
        if (!loaded) continue;
        c.written.insert(id);
        const std::string date = dateOrNow(loaded->actionDate, c.now);
        if (!ReqObjStatus::isRepaire(loaded->status)) {
            repairText += RepairEntry(id, 0, loaded->mmType, c.account, date) + ";";
            continue;
        }
        const std::string stored = getFromExistingSubcodemm(c.repairs, id, false);
        repairText += (stored.empty() ? RepairEntry(id, loaded->status, loaded->mmType, c.account, date) : stored) + ";";
        if (loaded->mmType == ItemType::MAJOR) --_majorCount;
        ++repaired;
    }
    dropLast(repairText, ';');
    // With no entry to write, the row keeps the repair text it got from the defect writer.
    if (c.written.empty() || repairText.empty()) return;

    InspectionItemData& item = *row->_data;
    item.repairmm = SubcodeMMGroupEx(repairText, ItemUseType::REPAIR);
    scene->saveChangeForReportItem(row);
    row->RefreshUI();
    int marked = 0;
    // Counted from the finished defect text, so marked sub-codes without a row are included.
    const std::string defects = item.defectmm.getDsubcodemm();
    if (!defects.empty())
        for (std::string_view entry : split(defects, ';')) {
            const auto fields = split(entry, '|');
            if (fields.size() > 1 && fields[1] == "1") ++marked;
        }
    // Repaired exactly when every marked sub-code is. Only the toggle shows it: the item's
    // CheckR stays as it was.
    const bool allRepaired = marked == repaired;
    // Set without notifying, so the toggle's own handler does not run. Three marked and two
    // repaired leave it off.
    if (row->RToggleSelect) row->RToggleSelect->setIsOnWithoutNotify(allRepaired);
}
