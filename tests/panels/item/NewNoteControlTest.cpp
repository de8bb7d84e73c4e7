// The new-note panel: the refused blank note, the note record it appends to the editor's pending
// notes, its photos (the photo given, taken or picked, in order, bare names only).
#include "fleet-server/Documents.h"
#include "panels/item/ItemDetailFixture.h"
#include "widgets/LocalImageView.h"
#include "widgets/PhotoCell.h"

// Opens the real editor on unit 101 and works its new-note panel through the text field, the
// buttons and addPhoto. SetUp signs in before opening the editor and only then looks up the panel;
// a test then calls openNote, whose callback counts saves in saved. Results are read from the
// toast, from the panel's own noteImageList and from the editor's _tempInsepectionNotes, which
// carries notes from one opening to the next.
class NewNotes : public ItemDetailFixture {
protected:
    NewNoteControl* note = nullptr;
    // Runs on across all openings within one test, since openNote does not reset it.
    int saved = 0;

    void SetUp() override {
        ItemDetailFixture::SetUp();
        ASSERT_TRUE(signedInDirectly());
        ASSERT_TRUE(openOn(101));
        // The editor's field has the panel's base type, so the cast yields null if another kind of
        // panel sits there, and the assertion stops the test before note is used.
        note = dynamic_cast<NewNoteControl*>(e->NewNoteControl);
        ASSERT_NE(note, nullptr) << "the editor's template names no new-note panel";
    }

    // Opened as the defect panel opens it for a trailer item: the notes belong to the trailer.
    void openNote(const std::string& photo = "", int itemid = 14) {
        // The value types matter: a plain int stored here cannot be read back as
        // std::optional<int>. The two vehicle ids differ so that a saved note shows which one it
        // took: 201, not 101.
        note->Show({{"inspobjectid", std::string("-1")},
                    {"inspectionid", std::string("-1")},
                    {"templateid", std::optional<int>(1)},
                    {"notevehicleid", std::optional<int>(201)},
                    {"vehicleid", std::optional<int>(101)},
                    {"itemtype", 1},
                    {"itemid", std::optional<int>(itemid)}},
                   photo, [this] { ++saved; });
        settle();
    }

    // Skips inactive children, so hidden cells do not count as photos. The result holds full
    // paths, while noteImageList holds bare names.
    std::vector<std::string> cells() {
        std::vector<std::string> names;
        for (platform::Node* child : note->PhotosContainer->children())
            if (child->activeSelf()) names.push_back(child->getComponent<PhotoCell>()->_path);
        return names;
    }
};

TEST_F(NewNotes, ABlankNoteIsRefusedAndKeepsItsTextAndPhotos) {
    openNote("first.jpg");
    ui().type("NoteNameInput", "   ");
    // An older toast still on screen would otherwise be read as the answer to this tap.
    waitForNoToast();
    ui().tap("SaveNoteBtn");
    step().frames(2);
    // "Save Notes" comes first and gives way to the refusal at once.
    EXPECT_EQ(toast(), "notes can not be null");
    settle();
    EXPECT_TRUE(e->_tempInsepectionNotes.empty());
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(note->state(), SubPanel::State::Shown);
    EXPECT_EQ(note->NoteNameInput->text(), "   ");
    EXPECT_EQ(note->noteImageList, std::vector<std::string>{"first.jpg"});
}

TEST_F(NewNotes, SavedNotesAreNumberedInTheReportAndBelongToTheItemsUnit) {
    openNote("first.jpg");
    note->addPhoto("second.jpg");
    settle();
    ui().type("NoteNameInput", "  Air line chafed  ");
    const DateTime before = DateTime::now();
    waitForNoToast();
    ui().tap("SaveNoteBtn");
    step().frames(2);
    EXPECT_EQ(toast(), "Save Notes");
    settle();
    ASSERT_EQ(e->_tempInsepectionNotes.size(), 1u);
    EXPECT_EQ(saved, 1);
    EXPECT_NE(note->state(), SubPanel::State::Shown);
    const inspection_notesEx& first = e->_tempInsepectionNotes[0];
    EXPECT_EQ(first.id, "1");
    // The surrounding spaces are stored as typed; blankness decides only whether a note is
    // refused.
    EXPECT_EQ(first.notes, "  Air line chafed  ");
    EXPECT_EQ(first.photos, "first.jpg,second.jpg");
    EXPECT_EQ(first.vehicleid, 201);
    EXPECT_EQ(first.itemid, 14);
    EXPECT_EQ(first.templateid, 1);
    EXPECT_EQ(first.itemtype, 1);
    EXPECT_EQ(first.inspobjectid, "-1");
    EXPECT_EQ(first.notetype, 1);
    EXPECT_EQ(first.create_by, "driver1");
    EXPECT_EQ(first.edit_by, "driver1");
    ASSERT_TRUE(first.create_dt);
    // One second of slack allows for a time kept in whole seconds: with before at 10:00:05.8, a
    // stored 10:00:05 still passes the bound of 10:00:04.8.
    EXPECT_GE(*first.create_dt, before.addSeconds(-1));
    EXPECT_EQ(first.forwardto, 1);
    EXPECT_EQ(first.isopenitem, 0);

    // The next note, of another item and without photos, counts on; the panel starts empty.
    openNote("", 2);
    EXPECT_EQ(note->NoteNameInput->text(), "");
    EXPECT_TRUE(note->noteImageList.empty());
    ui().type("NoteNameInput", "Door sticks");
    ui().tap("SaveNoteBtn");
    settle();
    ASSERT_EQ(e->_tempInsepectionNotes.size(), 2u);
    // The number counts the report's pending notes, not those of one item: item 2 has no earlier
    // note here, yet gets "2".
    EXPECT_EQ(e->_tempInsepectionNotes[1].id, "2");
    EXPECT_EQ(e->_tempInsepectionNotes[1].photos, "");
    EXPECT_EQ(e->_tempInsepectionNotes[1].itemid, 2);
}

TEST_F(NewNotes, PhotosAreCellsInTheirOrderAndOnlyBareNamesAreTaken) {
    openNote("first.jpg");
    note->addPhoto("second.jpg");
    note->addPhoto("../elsewhere/third.jpg");
    note->addPhoto("");
    settle();
    // Four names were offered; the one with a directory part and the empty one are dropped without
    // disturbing the others.
    EXPECT_EQ(note->noteImageList, (std::vector<std::string>{"first.jpg", "second.jpg"}));
    const std::string folder = FileTool::getAttachmentsPath();
    EXPECT_EQ(cells(), (std::vector<std::string>{folder + "first.jpg", folder + "second.jpg"}));
    EXPECT_NE(note->PhotosContainer->findChild("PhotoCell1"), nullptr);
    EXPECT_EQ(spinnerCount(), 0);
    // Cancel keeps what was there; the next opening starts empty.
    ui().tap("CancelNoteBtn");
    settle();
    EXPECT_EQ(note->noteImageList.size(), 2u);
    openNote();
    EXPECT_TRUE(cells().empty());
}

TEST_F(NewNotes, ACancelledGalleryPickLeavesThePhotosAndAnAcceptedOneIsAppended) {
    openNote("first.jpg");
    const std::string picked = package() + "/../gallery-note.jpg";
    writeFile(picked, fleet::makeJpegPhoto(640, 480, 3));
    // Cancel must come first: both passes share one opening, and the accepted pass relies on the
    // list still holding only first.jpg.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "cancelled");
        // Refilled on each pass, as each tap on the gallery button needs an answer waiting.
        fakes_.gallery->answers = std::deque<std::string>{picked};
        ui().tap("ImageBtn");
        // The preview's buttons are tapped only once the picked image has become a texture.
        ASSERT_TRUE(runUntil([this] { return e->LocalImageView->_tempImageTexture2D != nullptr; }, std::chrono::seconds(10)));
        step().frames(30);
        ui().tap(accept ? "LocalImageView/PreviewFooter/btn_PhotoSave" : "LocalImageView/PreviewFooter/btn_CancelView");
        settle();
        ASSERT_TRUE(waitForIdle());
        if (!accept) {
            EXPECT_EQ(note->noteImageList, std::vector<std::string>{"first.jpg"});
            continue;
        }
        ASSERT_EQ(note->noteImageList.size(), 2u);
        // The picked path contains slashes, so this proves that the list did not simply take that
        // path over.
        EXPECT_EQ(note->noteImageList[1].find('/'), std::string::npos);
        EXPECT_EQ(cells().size(), 2u);
    }
}
