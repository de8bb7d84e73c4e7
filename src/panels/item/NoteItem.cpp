/*
 * Shows one note in a reusable row and reports once when its photos have loaded. BindData starts a
 * numbered binding, and each photo cell reports to photoLoaded, which counts only loads of the
 * current number.
 */
#include "panels/item/NoteItem.h"

#include "host/UserText.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "scenes/report_list/HistoryNoteItem.h"

using platform::Node;

std::mutex NoteItem::LockLoadPhoto;

void NoteItem::BindData(const inspection_notesEx& note, VeskCallBack::CallBackFunction loaded) {
    VI_ASSERT_MAIN_THREAD();
    // Raised before any cell is bound: a load started under binding 4 no longer counts once the
    // row is at 5.
    const int binding = ++binding_;
    _note = note;
    // The notes history rows name and split notes the same way.
    ::UserText::Show(IdText, note.id.value_or(""));
    ::UserText::Show(NoteTypeText, HistoryNoteItem::NoteTypeTitle(note));
    ::UserText::ShowWithoutMarkup(NotesText, note.notes.value_or(""));
    ::UserText::Show(UserText, note.create_by.value_or(""));
    if (DateText) DateText->setText(note.create_dt ? note.create_dt->format("yyyy-MM-dd HH:mm:ss") : "");

    {
        // The count is reset before the cells are bound, since they may report as soon as they
        // start loading.
        std::lock_guard lock(LockLoadPhoto);
        loadedPhotoCount = 0;
    }
    const std::vector<std::string> names = HistoryNoteItem::PhotoNames(note.photos.value_or(""));
    const platform::Weak<NoteItem> self(this);
    const size_t count = names.size();
    HistoryNoteItem::BindPhotoCells(PhotosContainer ? *PhotosContainer : node(), PhotosContainer, names,
                                    [self, binding, count, loaded] {
                                        if (NoteItem* row = self.get()) row->photoLoaded(binding, count, loaded);
                                    });
    // Without photos no cell will report, so the callback has to run here.
    if (names.empty() && loaded) loaded();
}

void NoteItem::photoLoaded(int binding, size_t photos, const VeskCallBack::CallBackFunction& loaded) {
    bool all = false;
    {
        std::lock_guard lock(LockLoadPhoto);
        if (binding != binding_) return;
        ++loadedPhotoCount;
        // Equality makes it fire once: with three photos, only the third load matches.
        all = loadedPhotoCount == static_cast<int>(photos);
    }
    // Runs after the lock is released, so the callback may bind this row again; BindData takes the
    // same non-recursive mutex.
    if (all && loaded) loaded();
}

void NoteItem::RegisterComponents() {
    platform::registerComponent<NoteItem>("NoteItem")
        .field("IdText", &NoteItem::IdText)
        .field("NoteTypeText", &NoteItem::NoteTypeText)
        .field("NotesText", &NoteItem::NotesText)
        .field("UserText", &NoteItem::UserText)
        .field("DateText", &NoteItem::DateText)
        .field("PhotosContainer", &NoteItem::PhotosContainer);
}
