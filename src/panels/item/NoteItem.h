#pragma once
#include <mutex>
#include <string>

#include "data/VeskCallBack.h"
#include "data/inspection_notesEx.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Text.h"

// One note of a checklist item in the item notes panel: its id, kind, text, writer and date,
// and its photos as thumbnail cells ("PhotoCell0", "PhotoCell1", ...). The row is reused by
// name for the next list of its tab, so every binding sets all it shows. Main thread only.
class NoteItem : public platform::Component {
public:
    // ---- Template fields
    platform::ui::Text* IdText = nullptr;
    platform::ui::Text* NoteTypeText = nullptr;
    platform::ui::Text* NotesText = nullptr;
    platform::ui::Text* UserText = nullptr;
    platform::ui::Text* DateText = nullptr;
    // Where the photo cells go; the row itself when not set.
    platform::Node* PhotosContainer = nullptr;

    inspection_notesEx _note;
    int loadedPhotoCount = 0;
    // Shared by every row: the photo cells report from their own loads.
    static std::mutex LockLoadPhoto;


    // Fills the row; loaded (may be null) runs once every photo of the note is in, or at once
    // when the note has none.
    void BindData(const inspection_notesEx& note, VeskCallBack::CallBackFunction loaded);

    static void RegisterComponents();

private:
    // Counts a photo cell's load for the binding it belongs to, so that a late load of an
    // earlier binding is not counted for the next.
    void photoLoaded(int binding, size_t photos, const VeskCallBack::CallBackFunction& loaded);
    int binding_ = 0;
};
