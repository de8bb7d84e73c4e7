#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "data/VeskCallBack.h"
#include "data/inspection_notesEx.h"
#include "host/CellBase.h"
#include "platform/Node.h"
#include "platform/ui/Text.h"

// One note of a vehicle's notes history: its kind, text, writer, date, the checklist item it
// was written on, and its photos as thumbnail cells ("PhotoCell0", "PhotoCell1", ...). A pooled
// row, rebound whenever the panel's list is rebuilt.
class HistoryNoteItem : public CellBase {
public:
    // ---- Template fields
    platform::ui::Text* IdText = nullptr;
    platform::ui::Text* NoteTypeText = nullptr;
    platform::ui::Text* NotesText = nullptr;
    platform::ui::Text* UserText = nullptr;
    platform::ui::Text* DateText = nullptr;
    platform::ui::Text* ItemName = nullptr;
    platform::ui::Text* ItemDate = nullptr;
    // Where the photo cells go; the row itself when not set.
    platform::Node* PhotosContainer = nullptr;

    inspection_notesEx _note;
    int loadedPhotoCount = 0;
    // Shared by every row: the photo cells report from their own loads.
    static std::mutex LockLoadPhoto;

    static constexpr const char* kPhotoCellPath = "Game2D/Controls/Photos/PhotoCell";

    // Fills the row; loaded runs once all photos of the note are in, or at once without photos.
    void BindData(const inspection_notesEx& note, VeskCallBack::CallBackFunction loaded);

    // "Inspection" / "Repair", with the item's defect type after a blank when it has one; ""
    // for any other note type.
    static std::string NoteTypeTitle(const inspection_notesEx& note);
    // The photo names of a note's "photos" list that are bare file names of the attachments
    // folder; any other entry (a path, "..", an empty entry) is left out and logged.
    static std::vector<std::string> PhotoNames(const std::string& photos);
    // The photo strip of a note row: the cells "PhotoCell<i>" of `container` show the photos
    // (a missing cell is made from kPhotoCellPath), the other cells are hidden, and
    // `photosContainer`, when set, is shown only with photos. `cellLoaded` runs once per photo,
    // when its cell has loaded it, or at once for a cell that could not be made; with no photos
    // nothing runs and the caller reports the row as loaded.
    static void BindPhotoCells(platform::Node& container, platform::Node* photosContainer,
                               const std::vector<std::string>& names, const std::function<void()>& cellLoaded);

    static void RegisterComponents();

protected:
    void awake() override;

private:
    // Counts a photo cell's load; the binding it belongs to, so a late load of an earlier
    // binding is not counted for the next.
    void photoLoaded(int binding, size_t photos, const VeskCallBack::CallBackFunction& loaded);
    int binding_ = 0;
};
