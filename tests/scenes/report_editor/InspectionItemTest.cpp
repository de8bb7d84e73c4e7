// The checklist row: its repaint (colours, C and D, notes picture, status line), its taps, and
// Check all and the defect summary over the rows placed in the editor.
#include <any>
#include <memory>

#include "platform/Templates.h"
#include "scenes/report_editor/EditorFixture.h"
#include "scenes/report_editor/InspectionItem.h"

namespace {

using platform::ui::Color;

// The second field is the checked flag and the third the major flag; the three texts differ in
// nothing else, so a changed repaint can be put down to one of them.
constexpr const char* kMajorChecked = "5|1|1|driver1|20240101000000";
constexpr const char* kMinorChecked = "5|1|0|driver1|20240101000000";
constexpr const char* kMajorUnchecked = "5|0|1|driver1|20240101000000";

// Makes the state of an item in the power unit's table that is due today. An empty options
// argument leaves obj->options unset, which is a different case from options that are present but
// lack a flag. The tests keep the shared pointer and change the state after binding, so a repaint
// has to read the same object.
std::shared_ptr<InspectionItemData> state(const std::string& name, const std::string& options = "") {
    auto data = std::make_shared<InspectionItemData>();
    data->obj = std::make_shared<inspectionobjectEx2>();
    data->obj->itemid = 57;
    data->obj->name = name;
    if (!options.empty()) data->obj->options = options;
    data->vehicleid = 101;
    data->truckTrailerInd = 0;
    data->ShouldCheckToday = true;
    return data;
}

}  // namespace

// Starts each test with a new report and an emptied grid, so that Check all and the defect summary
// see just the rows a test adds through addRow.
class InspectionItemRows : public EditorFixture {
protected:
    SceneEditInspectionReport* e = nullptr;

    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_TRUE(signedInDirectly());
        ASSERT_TRUE(openEditor({{"vehicleid", 101}, {"isreadonly", 0}, {"inspectionid", std::string("-1")}}));
        e = editor();
        ASSERT_NE(e, nullptr);
        // The rows of these tests are the only ones.
        e->clearItemList();
    }

    // A row of the row template, placed in the power unit's table as the grid places them.
    InspectionItem* addRow() {
        platform::Node* node = platform::instantiate("Game2D/Controls/EditReport/InspectionItem", e->TractorTable);
        if (!node) return nullptr;
        // The name is taken from the list's size before the row is added, so the first row is
        // TestRow0. The tap paths below rely on that.
        node->setName("TestRow" + std::to_string(e->_tractorItems.size()));
        auto* row = node->getComponent<InspectionItem>();
        // Instantiating the node is not enough: the row must also be in _tractorItems to count as
        // a row of the power unit. A missing component returns null, which the tests assert on.
        if (row) e->_tractorItems.push_back(row);
        return row;
    }
};

TEST_F(InspectionItemRows, TheRepaintPaintsOnlyACheckedMajorDefectWhiteOnRed) {
    InspectionItem* row = addRow();
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->CToggleSelect && row->DToggleSelect && row->ItemText && row->ItemBackground && row->BtnNotes &&
                row->ItemStatusText && row->NameMask && row->RToggleSelect);
    struct Case {
        const char* defect;
        bool checkD;
        bool redRow;
    };
    // Red needs three things at once: D on, an entry that is checked, and that entry major. Each
    // later case drops at least one of them. The same row is bound again and again, so the second
    // case also proves that the red of the first is taken back.
    for (const Case& c : {Case{kMajorChecked, true, true}, Case{kMinorChecked, true, false},
                          Case{kMajorChecked, false, false}, Case{kMajorUnchecked, true, false}, Case{"", true, false}}) {
        auto data = state("Brakes");
        data->CheckD = c.checkD;
        data->defectmm.loadFromDsubcodemm(std::string(c.defect));
        row->BindData(data, nullptr, nullptr, nullptr);
        SCOPED_TRACE(std::string(c.defect) + (c.checkD ? " D on" : " D off"));
        EXPECT_EQ(row->ItemText->color(), c.redRow ? InspectionItem::kMajorNameColor : InspectionItem::kNameColor);
        EXPECT_EQ(row->ItemBackground->color(), c.redRow ? InspectionItem::kMajorBackground : InspectionItem::kBackground);
        EXPECT_EQ(row->ItemText->text(), "Brakes");
    }
}

TEST_F(InspectionItemRows, ALongItemNameShowsWholeOnTwoLines) {
    InspectionItem* row = addRow();
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->ItemText, nullptr);
    row->BindData(state("Emergency equipment and safety devices"), nullptr, nullptr, nullptr);
    e->Relayout();
    // The height of the name box is read below, so the layout gets a few frames to settle first.
    step().frames(3);
    const platform::ui::Text& name = *row->ItemText;
    const float oneLine = static_cast<float>(name.fontSize());
    // One and a half font sizes lies between one line and two: at a size of 20 the limit is 30,
    // which a single line stays under and two lines exceed.
    EXPECT_GT(name.preferredHeight(), 1.5f * oneLine) << "the name wraps";
    // Lines that do not fit whole are not drawn: the second line needs room in the name box.
    EXPECT_LE(name.preferredHeight(), name.node().rectTransform().height());
}

TEST_F(InspectionItemRows, DOnClearsCAndLocksIt) {
    InspectionItem* row = addRow();
    ASSERT_NE(row, nullptr);
    auto data = state("Lights");
    // C and D are set together on purpose. D wins, and the binding clears isChecked in the state
    // too, not just the toggle, so the contradiction does not survive in the data.
    data->isChecked = true;
    data->CheckD = true;
    row->BindData(data, nullptr, nullptr, nullptr);
    EXPECT_FALSE(row->CToggleSelect->isOn());
    EXPECT_FALSE(row->CToggleSelect->interactable());
    EXPECT_TRUE(row->DToggleSelect->isOn());
    EXPECT_FALSE(data->isChecked);

    // Reused for an item without D, the row gives C back; a disabled C stays locked.
    auto other = state("Horn");
    other->isChecked = true;
    row->BindData(other, nullptr, nullptr, nullptr);
    EXPECT_TRUE(row->CToggleSelect->isOn());
    EXPECT_TRUE(row->CToggleSelect->interactable());
    EXPECT_FALSE(row->DToggleSelect->isOn());
    other->isCheckCDisabled = true;
    // The state was changed behind the row's back, so the repaint has to pick it up. The lock from
    // isCheckCDisabled works on its own, as this item has no D.
    row->RefreshUI();
    EXPECT_FALSE(row->CToggleSelect->interactable());
}

TEST_F(InspectionItemRows, TheRowNeverSetsR) {
    InspectionItem* row = addRow();
    ASSERT_NE(row, nullptr);
    auto repaired = state("Lights");
    // The flag in the state must not reach the toggle: binding leaves R off even though CheckR is
    // true.
    repaired->CheckR = true;
    row->BindData(repaired, nullptr, nullptr, nullptr);
    EXPECT_FALSE(row->RToggleSelect->isOn());
    // Set by the item panel's save, R stays through a rebinding and a repaint.
    row->RToggleSelect->setIsOnWithoutNotify(true);
    auto other = state("Horn");
    row->BindData(other, nullptr, nullptr, nullptr);
    row->RefreshUI();
    EXPECT_TRUE(row->RToggleSelect->isOn());
    // The other direction holds as well: the toggle left on from before is not written into the
    // newly bound state.
    EXPECT_FALSE(other->CheckR);
}

TEST_F(InspectionItemRows, TheNotesButtonShowsWhetherTheItemHasNotes) {
    InspectionItem* row = addRow();
    ASSERT_NE(row, nullptr);
    auto data = state("Mirrors");
    row->BindData(data, nullptr, nullptr, nullptr);
    EXPECT_EQ(row->BtnNotes->sprite(), row->NoteSprite0);
    data->color = 1;
    row->RefreshUI();
    EXPECT_EQ(row->BtnNotes->sprite(), row->NoteSprite1);
    // Without this check the two comparisons above would also pass if both pictures were the same.
    EXPECT_NE(row->NoteSprite0, row->NoteSprite1);
}

TEST_F(InspectionItemRows, TheStatusLineFollowsUnitOptionsAndDueDate) {
    InspectionItem* row = addRow();
    ASSERT_NE(row, nullptr);
    struct Case {
        const char* what;
        VehicleType type;
        int unit;
        const char* options;
        bool today;
        const char* text;
        bool canSave;
    };
    // The unit is judged first: an item whose template belongs to another unit is not required,
    // even with requiredchecked "Y". Next come the options: none at all means required, while
    // options without the flag count as optional. The due date matters last, for required items.
    // In this table saving unchecked is refused exactly where the status line is empty.
    const Case cases[] = {
        {"another template's item in the power unit's table", VehicleType::TRAILER1, 0, "", true,
         InspectionItem::kNotRequiredText, true},
        {"trailer part of another template", VehicleType::TRAILER2, 3, R"({"requiredchecked":"Y"})", true,
         InspectionItem::kNotRequiredText, true},
        {"optional item", VehicleType::TRUCK, 0, R"({"requiredchecked":"N"})", true, InspectionItem::kOptionalText,
         true},
        {"options without the flag", VehicleType::TRUCK, 0, R"({"days_to_check":3})", true,
         InspectionItem::kOptionalText, true},
        {"required, due today", VehicleType::TRUCK, 0, "", true, "", false},
        {"trailer 1's own item, due today", VehicleType::TRAILER1, 1, R"({"requiredchecked":"Y"})", true, "", false},
        {"required, not due", VehicleType::TRUCK, 0, R"({"requiredchecked":"Y","days_to_check":7})", false,
         InspectionItem::kNotTodayText, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto data = state("Tyres", c.options);
        data->vehicleType = c.type;
        data->truckTrailerInd = c.unit;
        data->ShouldCheckToday = c.today;
        row->BindData(data, nullptr, nullptr, nullptr);
        EXPECT_EQ(row->ItemStatusText->text(), c.text);
        EXPECT_EQ(row->CanSaveWithoutChecked, c.canSave);
    }
}

TEST_F(InspectionItemRows, TapsGoToTheCallbacksAndDSnapsBack) {
    InspectionItem* row = addRow();
    ASSERT_NE(row, nullptr);
    auto data = state("Wipers");
    std::vector<std::pair<char, bool>> calls;
    // Makes a callback that records its letter and the reported value, so one list shows the order
    // across both toggles. The item is cast through a pointer, which gives null for a wrong type
    // and fails the assertion; the cast of the value would throw instead.
    const auto flag = [&calls](char which) {
        return [&calls, which](std::any value, std::any item) {
            ASSERT_TRUE(std::any_cast<std::shared_ptr<InspectionItemData>>(&item));
            calls.emplace_back(which, std::any_cast<bool>(value));
        };
    };
    int notes = 0;
    row->BindData(data, flag('C'), flag('D'), [&notes](std::any) { ++notes; });

    row->CToggleSelect->setIsOn(true);
    // The callback just records the call, so the change of isChecked is made by the row itself.
    EXPECT_TRUE(data->isChecked);
    row->DToggleSelect->setIsOn(true);
    EXPECT_FALSE(row->DToggleSelect->isOn()) << "D snaps back to the state";
    // The row reports the tap on D but leaves CheckD alone. Whoever handles the callback decides
    // about D, and until the state changes the toggle shows the old value.
    EXPECT_FALSE(data->CheckD);
    step().frames(2);
    scrollTo("TestRow0/Background/NameMask");
    ui().tap("TestRow0/Background/NameMask");
    scrollTo("TestRow0/Controls/BtnNotes");
    ui().tap("TestRow0/Controls/BtnNotes");
    // Both the name and the button were tapped, yet the notes callback ran once, so a tap on the
    // name does not open the notes.
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(calls, (std::vector<std::pair<char, bool>>{{'C', true}, {'D', true}, {'D', false}}));

    // Without callbacks a tap on D still only snaps it back.
    row->BindData(data, nullptr, nullptr, nullptr);
    row->DToggleSelect->setIsOn(true);
    EXPECT_FALSE(row->DToggleSelect->isOn());
    ui().tap("TestRow0/Controls/BtnNotes");
    // The count stays at 1 because binding again replaced the earlier callbacks, here with empty
    // ones that the row must tolerate.
    EXPECT_EQ(notes, 1);
}

TEST_F(InspectionItemRows, CheckAllMarksTheActiveRowsThatMayBeChecked) {
    InspectionItem* plain = addRow();
    InspectionItem* defective = addRow();
    InspectionItem* hidden = addRow();
    ASSERT_TRUE(plain && defective && hidden);
    auto a = state("A"), b = state("B"), c = state("C");
    b->CheckD = true;
    plain->BindData(a, nullptr, nullptr, nullptr);
    defective->BindData(b, nullptr, nullptr, nullptr);
    hidden->BindData(c, nullptr, nullptr, nullptr);
    hidden->node().setActive(false);
    // The three rows cover the cases: a plain row gets C in both state and toggle, a row with D is
    // skipped because D excludes C, and an inactive row is skipped although it is still in the
    // list.
    e->CheckAllItem();
    EXPECT_TRUE(a->isChecked);
    EXPECT_TRUE(plain->CToggleSelect->isOn());
    EXPECT_FALSE(b->isChecked);
    EXPECT_FALSE(defective->CToggleSelect->isOn());
    EXPECT_FALSE(c->isChecked) << "a hidden row is no row of the report";
}

TEST_F(InspectionItemRows, TheSummaryCountsTheActiveDefectiveRows) {
    InspectionItem* one = addRow();
    InspectionItem* two = addRow();
    ASSERT_TRUE(one && two);
    // Puts the three summary toggles into one string: N for no defect, m for minor, M for major.
    // Comparing the whole string also catches a toggle that should have gone off, as "mM" demands
    // that N is off.
    const auto summary = [&] {
        return std::string(e->DefectToggle->isOn() ? "N" : "") + (e->MinorToggle->isOn() ? "m" : "") +
               (e->MajorToggle->isOn() ? "M" : "");
    };
    auto a = state("A"), b = state("B");
    one->BindData(a, nullptr, nullptr, nullptr);
    two->BindData(b, nullptr, nullptr, nullptr);
    EXPECT_EQ(summary(), "N");
    a->CheckD = true;
    a->defectmm.loadFromDsubcodemm(std::string(kMinorChecked));
    one->RefreshUI();
    // Nothing calls checkDefectAll here, so the repaint of a single row has to bring the summary
    // up to date.
    EXPECT_EQ(summary(), "m");
    b->CheckD = true;
    b->defectmm.loadFromDsubcodemm(std::string(kMajorChecked));
    two->RefreshUI();
    EXPECT_EQ(summary(), "mM");
    one->node().setActive(false);
    // Hiding a row goes through no repaint of it, so the summary is recomputed by a direct call.
    // The minor defect of the hidden row then drops out.
    e->checkDefectAll();
    EXPECT_EQ(summary(), "M");
    b->CheckD = false;
    two->RefreshUI();
    // The checked major entry is still in b and a still has D, but b's D is off and a is hidden,
    // so neither counts.
    EXPECT_EQ(summary(), "N");
}
