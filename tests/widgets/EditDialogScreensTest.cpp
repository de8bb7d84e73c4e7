// The entry dialogs played from scenario scripts on a probe screen whose buttons open them as
// the app's screens do: the report notes (no limit, "OK" and "Cancel"), a problem description
// (200 characters, "Send" and "Cancel", refused when empty), the time of inspection, and a
// booking's from-date picker. The scripts write the pictures of docs/screens/.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>

#include "ScriptPlay.h"
#include "WidgetTestSupport.h"
#include "host/UiTool.h"
#include "host/VeskViewApi.h"
#include "platform/Templates.h"
#include "platform/scenario/Scenario.h"
#include "platform/ui/Text.h"
#include "widgets/DatePicker.h"
#include "widgets/MessageView.h"
#include "widgets/TextEdit.h"

using namespace platform;

namespace {

const char* kInspectionTime = "2024-03-05 07:09:00";

// The probe screen: each button opens its dialog on the screen's root; results go to Result.
class DialogProbe : public Component {
public:
    ui::Text* Result = nullptr;
    DatePicker* FromDatePicker = nullptr;

protected:
    void start() override {
        // A dialog's callback may run after the probe is gone. The weak handle turns empty then,
        // and the result is dropped.
        const Weak<DialogProbe> self(this);
        const auto show = [self](std::string text) {
            if (self && self->Result) self->Result->setText(text);
        };
        // The final true sets the limit of 20 aside. The problem dialog below passes false, so its
        // 200 characters do count.
        bind("NotesBtn", [this, show] {
            VeskViewApi::EditText("Report Notes", "", show, &node(), 20, nullptr, "OK", "Cancel", nullptr, true);
        });
        bind("ProblemBtn", [this, show] {
            const Weak<DialogProbe> probe(this);
            // The hook gets the dialog as TextEdit* and the text as std::string, both inside
            // std::any. The casts must name exactly these types, or any_cast throws. Setting
            // preventSave is what stops the save, and the toast only explains it.
            auto refuseEmpty = [probe](std::any dialog, std::any text) {
                if (!std::any_cast<std::string>(text).empty()) return;
                std::any_cast<TextEdit*>(dialog)->preventSave = true;
                if (probe) VeskViewApi::MessageView("Please describe the problem", &probe->node(), true, 80);
            };
            VeskViewApi::EditText("Problem description", "", show, &node(), 200, nullptr, "Send", "Cancel",
                                  refuseEmpty, false);
        });
        bind("InspectionTimeBtn", [this, show] {
            VeskViewApi::EditDateText1("Time of Inspection", "", inspectionTime_,
                                       [self = Weak<DialogProbe>(this), show](std::string text) {
                                           // The saved date becomes the text of the next opening,
                                           // so the dialog goes on from the last choice and not
                                           // from the starting time.
                                           if (self) self->inspectionTime_ = text;
                                           show(text);
                                       },
                                       &node());
        });
        // The picker is part of the scene and opens by its own click, so it needs its text and
        // callback here and no button.
        if (FromDatePicker) {
            FromDatePicker->_dateTimeStr = kInspectionTime;
            FromDatePicker->DatePickerEnd = [show](const std::string& text) { show(text); };
        }
    }

private:
    void bind(const char* button, std::function<void()> action) {
        // The handlers capture the probe. The scoped connections end together with it, so no click
        // can reach it afterwards. The button must exist under the given name, as the lookup
        // result is used without a check.
        connections_.emplace_back(node().find(button)->getComponent<ui::Button>()->onClick().connect(std::move(action)));
    }
    std::string inspectionTime_ = kInspectionTime;
    std::vector<ScopedConnection> connections_;
};

// The app's templates and the probe screen (tests/widgets/fixtures/DialogProbe) in one resource
// folder, linked together in a scratch folder.
struct ProbeResources {
    widget_testing::ScratchFolder folder;
    // Reads the current path before the constructor body replaces it, so that the destructor can
    // put it back.
    std::string previous = resourcePath();
    ProbeResources() {
        const std::filesystem::path source(VI_TEST_SOURCE_DIR);
        std::filesystem::create_directory_symlink(source / "resources/Game2D", folder.path / "Game2D");
        std::filesystem::create_directory_symlink(source / "tests/widgets/fixtures/DialogProbe/Scenes", folder.path / "Scenes");
        setResourcePath(folder.path.string());
    }
    // The body runs before the members are destroyed, so the path points away from the scratch
    // folder before that folder goes.
    ~ProbeResources() { setResourcePath(previous); }
};

struct EditDialogScreens : widget_testing::WidgetFixture {
    // As a member this is built before the constructor body below, so the resource path is already
    // in place when the probe is registered.
    ProbeResources resources;
    EditDialogScreens() {
        // The scene fills these two pointers by the field names given here, so the names must
        // match the ones in the scene.
        registerComponent<DialogProbe>("DialogProbe")
            .field("Result", &DialogProbe::Result)
            .field("FromDatePicker", &DialogProbe::FromDatePicker);
        screen().setSize(540, 960);
    }
    scenario::Hooks hooks() {
        scenario::Hooks h;
        // The engine is captured by reference and searched on every call, so a script sees the
        // toasts visible at that moment. Hidden toasts stay in the tree and are left out.
        h.toasts = [&eng = engine] {
            std::vector<std::string> shown;
            for (Node* root : eng.roots())
                for (MessageView* toast : root->getComponentsInChildren<MessageView>())
                    if (UiTool::IsVisiable(&toast->node()) && toast->MessageText)
                        shown.push_back(toast->MessageText->plainText());
            return shown;
        };
        return h;
    }
    scenario::Result play(const std::string& script) {
        return script_play::play(step, "widgets/" + script, hooks());
    }
};

TEST_F(EditDialogScreens, TheTextEditorCountsAndRefusesTooLongAText) {
    const scenario::Result r = play("text-edit.txt");
    // The report is printed when a script fails, because the result flag alone does not tell what
    // went wrong.
    EXPECT_TRUE(r.ok) << r.report();
}

TEST_F(EditDialogScreens, TheDateEditorRefusesADayTheMonthDoesNotHave) {
    const scenario::Result r = play("date-edit.txt");
    EXPECT_TRUE(r.ok) << r.report();
}

TEST_F(EditDialogScreens, TheCalendarPicksADay) {
    const scenario::Result r = play("date-picker.txt");
    EXPECT_TRUE(r.ok) << r.report();
}

}  // namespace
