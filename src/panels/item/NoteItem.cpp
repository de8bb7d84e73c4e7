#include "panels/item/NoteItem.h"

#include <filesystem>

#include "data/FileTool.h"
#include "host/UserText.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "scenes/login/HistoryNoteItem.h"
#include "widgets/PhotoCell.h"

using platform::Node;

std::mutex NoteItem::LockLoadPhoto;

void NoteItem::BindData(const inspection_notesEx& note, VeskCallBack::CallBackFunction loaded) {
    VI_ASSERT_MAIN_THREAD();
    const int binding = ++binding_;
    _note = note;
    // The notes history rows name and split notes the same way.
    ::UserText::Show(IdText, note.id.value_or(""));
    ::UserText::Show(NoteTypeText, HistoryNoteItem::NoteTypeTitle(note));
    ::UserText::Show(NotesText, note.notes.value_or(""));
    ::UserText::Show(UserText, note.create_by.value_or(""));
    if (DateText) DateText->setText(note.create_dt ? note.create_dt->format("yyyy-MM-dd HH:mm:ss") : "");

    {
        std::lock_guard lock(LockLoadPhoto);
        loadedPhotoCount = 0;
    }
    Node* container = PhotosContainer ? PhotosContainer : &node();
    for (Node* child : container->children())
        if (child->name().find("PhotoCell") != std::string::npos) child->setActive(false);

    const std::vector<std::string> names = HistoryNoteItem::PhotoNames(note.photos.value_or(""));
    // A note without photos takes no room for them.
    if (PhotosContainer) PhotosContainer->setActive(!names.empty());
    if (names.empty()) {
        if (loaded) loaded();
        return;
    }
    const platform::Weak<NoteItem> self(this);
    const std::string folder = FileTool::getAttachmentsPath();
    const size_t count = names.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string cellName = "PhotoCell" + std::to_string(i);
        Node* cellNode = container->findChild(cellName);
        if (!cellNode) {
            cellNode = platform::instantiate(kPhotoCellPath, container);
            if (!cellNode) {
                photoLoaded(binding, count, loaded);
                continue;
            }
            cellNode->setName(cellName);
            cellNode->setLocalScale({1, 1, 1});
        }
        cellNode->setActive(true);
        auto* cell = cellNode->getComponent<PhotoCell>();
        if (!cell) {
            photoLoaded(binding, count, loaded);
            continue;
        }
        cell->BindData(std::to_string(i), (std::filesystem::path(folder) / names[i]).string(),
                       [self, binding, count, loaded] {
                           if (NoteItem* row = self.get()) row->photoLoaded(binding, count, loaded);
                       });
    }
}

void NoteItem::photoLoaded(int binding, size_t photos, const VeskCallBack::CallBackFunction& loaded) {
    bool all = false;
    {
        std::lock_guard lock(LockLoadPhoto);
        if (binding != binding_) return;
        ++loadedPhotoCount;
        all = loadedPhotoCount == static_cast<int>(photos);
    }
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
