// The sub-code picker over a plain probe screen: rows built from the caller's entries, ticks
// tracked by item id, the row texts, and OK emptying the caller's list.
#include <gtest/gtest.h>

#include "alternatives/AlternativePanels.h"
#include "alternatives/SubCodeDialog.h"
#include "platform/Templates.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDriver.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/PhotosTestSupport.h"

// The report editor declares a member of the picker's type, which it leaves unset.
static_assert(std::is_same_v<decltype(SceneEditInspectionReport::SelectSubCodeDialog), SubCodeDialog*>);

namespace {

std::shared_ptr<SubcodeMMEx> entry(std::optional<int> itemid, const char* name, int mmType, bool checked) {
    auto e = std::make_shared<SubcodeMMEx>();
    e->itemid = itemid;
    e->name = name;
    e->mmType = mmType;
    e->isChk = checked;
    return e;
}

}  // namespace

class SubCodeDialogTest : public PhotosTest {
protected:
    void SetUp() override {
        PhotosTest::SetUp();
        platform::screen().setSize(1080, 1920);
        RegisterAlternativePanels();
        loadProbe();
        ASSERT_NE(platform::instantiate("Game2D/Controls/EditReport/SubCodeDialog", &probe()->node()), nullptr);
        frames().frames(2);
    }
    SubCodeDialog& dialog() const {
        return *probe()->node().findChild("SubCodeDialog")->getComponent<SubCodeDialog>();
    }
    SubCodeItem* row(std::size_t i) const {
        platform::Node* n = dialog().SubCodeTable->findChild("SubCodeItem" + std::to_string(i));
        return n ? n->getComponent<SubCodeItem>() : nullptr;
    }
    std::size_t activeRows() const {
        std::size_t count = 0;
        for (platform::Node* child : dialog().SubCodeTable->children())
            if (child->activeSelf() && child->name().find("SubCodeItem") != std::string::npos) ++count;
        return count;
    }
    void show(std::shared_ptr<SubCodeDialog::EntryList> list) {
        dialog().Show(std::move(list), 0, nullptr);
        frames().frames(12);
    }
    // A tick as a tap gives it (rows below the list's view included).
    void tick(std::size_t i) {
        platform::ui::Toggle* toggle = row(i)->SelToggle;
        toggle->setIsOn(!toggle->isOn());
        frames().frames(1);
    }
};

TEST_F(SubCodeDialogTest, RowsShowIdNameAndType) {
    auto list = std::make_shared<SubCodeDialog::EntryList>(SubCodeDialog::EntryList{
        entry(7, "Cracked lens", 0, false), entry(8, "Brake fade", 1, true), entry(9, "Service due", 2, false),
        entry(10, "Odd type", 3, false), entry(std::nullopt, "No item", 0, false)});
    show(list);
    ASSERT_EQ(activeRows(), 5u);
    struct Row {
        const char* id;
        const char* name;
        const char* type;
        bool on;
    };
    const Row rows[] = {{"7", "Cracked lens", "Minor", false}, {"8", "Brake fade", "Major", true},
                        {"9", "Service due", "Maintenance", false}, {"10", "Odd type", "", false},
                        {"", "No item", "Minor", false}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        SubCodeItem* r = row(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->IdText->text(), rows[i].id);
        EXPECT_EQ(r->NameText->text(), rows[i].name);
        EXPECT_EQ(r->TypeText->text(), rows[i].type);
        EXPECT_EQ(r->SelToggle->isOn(), rows[i].on);
        EXPECT_EQ(r->_item, (*list)[i]) << "the caller's own entry";
    }
    EXPECT_EQ(dialog()._selectitemList, SubCodeDialog::EntryList{(*list)[1]});
}

// Two ticked entries of one item are both kept at the opening; the first of them goes when
// either is unticked, and a tick on an item that already has one adds nothing.
TEST_F(SubCodeDialogTest, TicksAreTrackedByItemIdFirstMatch) {
    auto list = std::make_shared<SubCodeDialog::EntryList>(SubCodeDialog::EntryList{
        entry(5, "A", 0, true), entry(5, "B", 0, true), entry(6, "C", 1, false), entry(6, "D", 1, false),
        entry(std::nullopt, "E", 0, false), entry(std::nullopt, "F", 0, false)});
    const auto& e = *list;
    show(list);
    auto& picked = dialog()._selectitemList;
    EXPECT_EQ(picked, (SubCodeDialog::EntryList{e[0], e[1]}));

    tick(1);  // B off: the first entry of item 5 goes
    EXPECT_FALSE(e[1]->isChk);
    EXPECT_EQ(picked, (SubCodeDialog::EntryList{e[1]}));

    tick(2);  // C on
    tick(3);  // D on: item 6 already has one
    EXPECT_TRUE(e[3]->isChk) << "the entry is ticked all the same";
    EXPECT_EQ(picked, (SubCodeDialog::EntryList{e[1], e[2]}));

    tick(4);  // entries without an item id count as one item
    tick(5);
    EXPECT_EQ(picked, (SubCodeDialog::EntryList{e[1], e[2], e[4]}));
    tick(5);  // F off: E, the first without an id, goes
    EXPECT_EQ(picked, (SubCodeDialog::EntryList{e[1], e[2]}));
}

TEST_F(SubCodeDialogTest, OkMovesItOffToTheRightAndEmptiesTheCallersList) {
    auto list = std::make_shared<SubCodeDialog::EntryList>(
        SubCodeDialog::EntryList{entry(1, "A", 0, false), entry(2, "B", 1, false)});
    auto kept = (*list)[0];
    show(list);
    tick(0);
    platform::ui::UiDriver ui(frames());
    ui.tap(*dialog().OKBtn);
    frames().frames(1);
    EXPECT_TRUE(list->empty());
    EXPECT_TRUE(dialog()._selectitemList.empty());
    EXPECT_TRUE(kept->isChk) << "the tick stays in the caller's entry";
    const platform::RectTransform& rect = dialog().node().rectTransform();
    EXPECT_FLOAT_EQ(rect.anchoredPosition().x, rect.width());
    EXPECT_FLOAT_EQ(rect.anchoredPosition().y, 0);

    // Shown again with fewer entries: the rows are reused by name and the extra one stays off.
    auto again = std::make_shared<SubCodeDialog::EntryList>(SubCodeDialog::EntryList{entry(3, "C", 0, false)});
    platform::Node* first = dialog().SubCodeTable->findChild("SubCodeItem0");
    show(again);
    EXPECT_EQ(dialog().SubCodeTable->findChild("SubCodeItem0"), first);
    EXPECT_EQ(activeRows(), 1u);
    EXPECT_FLOAT_EQ(rect.anchoredPosition().x, 0) << "it fills its parent again";
}

TEST_F(SubCodeDialogTest, AnEmptyListShowsNoRowsAndRefreshesTheList) {
    show(std::make_shared<SubCodeDialog::EntryList>(SubCodeDialog::EntryList{entry(1, "A", 0, false)}));
    dialog().Hide();
    show(std::make_shared<SubCodeDialog::EntryList>());
    EXPECT_EQ(activeRows(), 0u);
    EXPECT_EQ(dialog().MainScrollRect->content()->rectTransform().height(), 0.f);
}
