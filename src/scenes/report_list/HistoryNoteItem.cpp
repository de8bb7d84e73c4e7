/*
 * Fills one row of a notes list and reports when the note's photos have loaded. BindData writes
 * the texts, turns the photo list into names and passes them to BindPhotoCells, which reuses or
 * creates one child cell per name. The cells report back through photoLoaded, which runs the
 * caller's callback after the last one. Each BindData call takes a new binding number, so reports
 * for an earlier note are dropped. Callbacks hold the row weakly, because it may be gone before a
 * photo arrives.
 */
#include "scenes/report_list/HistoryNoteItem.h"

#include <filesystem>

#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "host/UnDestoryWrapper.h"
#include "host/UserText.h"
#include "host/VeskTrigger.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "widgets/PhotoCell.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

// Guards loadedPhotoCount. It is held only while counting and released before a callback runs.
std::mutex HistoryNoteItem::LockLoadPhoto;

void HistoryNoteItem::awake() {
    CellBase::awake();
    const platform::Weak<HistoryNoteItem> self(this);
    if (ItemName)
        VeskTrigger::BindEvent(&ItemName->node(), ActionEventType::OnClick, [self](Node*, EventData&) {
            // The note is read at press time, so this one binding stays right however often the
            // row is rebound.
            HistoryNoteItem* row = self.get();
            if (!row) return;
            if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) host->alert(row->_note.name.value_or(""), true, 80);
        });
}

// An unknown type returns before the suffix is added, so it gives "" even when desname is set.
std::string HistoryNoteItem::NoteTypeTitle(const inspection_notesEx& note) {
    std::string title;
    if (note.notetype == 1)
        title = "Inspection";
    else if (note.notetype == 0)
        title = "Repair";
    else
        return "";
    if (note.desname && !note.desname->empty()) title += " " + *note.desname;
    return title;
}

// Example: "a.jpg,,b.jpg" has 12 characters. The entries start at 0, 6 and 7; the empty one at 6
// is logged, and the result is a.jpg and b.jpg.
std::vector<std::string> HistoryNoteItem::PhotoNames(const std::string& photos) {
    std::vector<std::string> names;
    if (photos.empty()) return names;
    size_t start = 0;
    while (start <= photos.size()) {
        // find gives npos for the last entry. Without the clamp to the size, end + 1 would wrap to
        // 0 and the loop would start over.
        const size_t end = std::min(photos.find(',', start), photos.size());
        const std::string name = photos.substr(start, end - start);
        // BindPhotoCells joins the name to the attachments folder. A separator or ".." could lead
        // out of it, and an absolute path would replace the folder altogether.
        const bool bare = !name.empty() && name != "." && name != ".." &&
                          name.find_first_of("/\\") == std::string::npos &&
                          name.find('\0') == std::string::npos;
        if (bare)
            names.push_back(name);
        else
            FileTool::FileLog("notes history: photo name skipped, not a bare file name: \"" + name + "\"",
                              VarnuEnum::LogLevel::Warn);
        start = end + 1;
    }
    return names;
}

void HistoryNoteItem::BindData(const inspection_notesEx& note, VeskCallBack::CallBackFunction loaded) {
    VI_ASSERT_MAIN_THREAD();
    // Raised before any photo is requested, so callbacks still pending from the previous note
    // carry an older number.
    const int binding = ++binding_;
    _note = note;
    ::UserText::Show(IdText, note.id.value_or(""));
    ::UserText::Show(NoteTypeText, NoteTypeTitle(note));
    ::UserText::ShowWithoutMarkup(NotesText, note.notes.value_or(""));
    ::UserText::Show(UserText, note.create_by.value_or(""));
    const std::string date = note.create_dt ? note.create_dt->format("yyyy-MM-dd HH:mm:ss") : "";
    if (DateText) DateText->setText(date);
    ::UserText::Show(ItemName, note.name.value_or(""));
    if (ItemDate) ItemDate->setText(date);

    {
        // The reset has to come before BindPhotoCells, which reports a cell it cannot make during
        // the call itself.
        std::lock_guard lock(LockLoadPhoto);
        loadedPhotoCount = 0;
    }
    const std::vector<std::string> names = PhotoNames(note.photos.value_or(""));
    const platform::Weak<HistoryNoteItem> self(this);
    // Counts the accepted names, not the raw entries, so a skipped entry does not hold back the
    // final report.
    const size_t count = names.size();
    BindPhotoCells(PhotosContainer ? *PhotosContainer : node(), PhotosContainer, names, [self, binding, count, loaded] {
        if (HistoryNoteItem* row = self.get()) row->photoLoaded(binding, count, loaded);
    });
    if (names.empty() && loaded) loaded();
}

void HistoryNoteItem::BindPhotoCells(Node& container, Node* photosContainer, const std::vector<std::string>& names,
                                     const std::function<void()>& cellLoaded) {
    // Hides all cells first, then shows those needed. Going from three photos to one leaves
    // PhotoCell1 and PhotoCell2 hidden, ready for a later note.
    for (Node* child : container.children())
        if (child->name().find("PhotoCell") != std::string::npos) child->setActive(false);
    // A note without photos takes no room for them.
    if (photosContainer) photosContainer->setActive(!names.empty());
    const std::string folder = FileTool::getAttachmentsPath();
    // Each pass must lead to one cellLoaded call, made here on failure or handed to the cell;
    // otherwise the row's count never reaches its total.
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string cellName = "PhotoCell" + std::to_string(i);
        Node* cellNode = container.findChild(cellName);
        if (!cellNode) {
            cellNode = platform::instantiate(kPhotoCellPath, &container);
            if (!cellNode) {
                cellLoaded();
                continue;
            }
            // The name is the key findChild uses, so the next binding finds this cell instead of
            // creating another.
            cellNode->setName(cellName);
            cellNode->setLocalScale({1, 1, 1});
        }
        cellNode->setActive(true);
        auto* cell = cellNode->getComponent<PhotoCell>();
        if (!cell) {
            cellLoaded();
            continue;
        }
        cell->BindData(std::to_string(i), (std::filesystem::path(folder) / names[i]).string(), cellLoaded);
    }
}

void HistoryNoteItem::photoLoaded(int binding, size_t photos, const VeskCallBack::CallBackFunction& loaded) {
    bool all = false;
    {
        std::lock_guard lock(LockLoadPhoto);
        if (binding != binding_) return;
        ++loadedPhotoCount;
        all = loadedPhotoCount == static_cast<int>(photos);
    }
    // Runs outside the lock: a callback that rebinds a row would lock the same non-recursive mutex
    // again in BindData.
    if (all && loaded) loaded();
}

void HistoryNoteItem::RegisterComponents() {
    platform::registerComponent<HistoryNoteItem>("HistoryNoteItem")
        .field("IdText", &HistoryNoteItem::IdText)
        .field("NoteTypeText", &HistoryNoteItem::NoteTypeText)
        .field("NotesText", &HistoryNoteItem::NotesText)
        .field("UserText", &HistoryNoteItem::UserText)
        .field("DateText", &HistoryNoteItem::DateText)
        .field("ItemName", &HistoryNoteItem::ItemName)
        .field("ItemDate", &HistoryNoteItem::ItemDate)
        .field("PhotosContainer", &HistoryNoteItem::PhotosContainer);
}
