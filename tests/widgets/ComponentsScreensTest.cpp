// The probe screen of the small components, played by tests/scenarios/widgets/components.txt:
// a tab strip switched by taps, a trailer list opened and closed by a tap outside it, a save
// button locked (its mask shown), and a label that shortens a long company name.
#include <gtest/gtest.h>

#include <string>

#include "ScriptPlay.h"
#include "WidgetTestSupport.h"
#include "platform/Templates.h"
#include "platform/scenario/Scenario.h"
#include "platform/ui/Text.h"
#include "widgets/MyToggleGroup.h"
#include "widgets/VeskButton.h"
#include "widgets/VeskDropDown.h"
#include "widgets/VeskInputField.h"

using namespace platform;

namespace {

// Shows what the owning panel would receive: the tab reported and the number of reports, and
// whether the trailer list is open; locks the save button and passes the company to the label.
class ComponentsProbe : public Component {
public:
    MyToggleGroup* Tabs = nullptr;
    ui::Text* TabText = nullptr;
    ui::Text* ReportCount = nullptr;
    VeskDropDown* Trailers = nullptr;
    ui::Text* TrailerState = nullptr;
    VeskInputField* CompanyInput = nullptr;
    ui::Text* UnitName = nullptr;
    VeskButton* SaveBtn = nullptr;
    ui::Button* LockBtn = nullptr;

    static void Register() {
        registerComponent<ComponentsProbe>("ComponentsProbe")
            .field("Tabs", &ComponentsProbe::Tabs)
            .field("TabText", &ComponentsProbe::TabText)
            .field("ReportCount", &ComponentsProbe::ReportCount)
            .field("Trailers", &ComponentsProbe::Trailers)
            .field("TrailerState", &ComponentsProbe::TrailerState)
            .field("CompanyInput", &ComponentsProbe::CompanyInput)
            .field("UnitName", &ComponentsProbe::UnitName)
            .field("SaveBtn", &ComponentsProbe::SaveBtn)
            .field("LockBtn", &ComponentsProbe::LockBtn);
    }

protected:
    void start() override {
        // The panel sets up its first tab itself; binding reports nothing for it.
        TabText->setText("Open tab: Minor");
        ReportCount->setText("Reports: 0");
        Tabs->BindEvents(
            [this](std::string, std::string tab) {
                ++reports_;
                TabText->setText("Open tab: " + tab);
                ReportCount->setText("Reports: " + std::to_string(reports_));
            },
            nullptr);
        company_ = CompanyInput->onEndEdit().connect([this](const std::string& text) { UnitName->setText(text); });
        lock_ = LockBtn->onClick().connect([this] { SaveBtn->setInteractable(false); });
    }
    void update() override { TrailerState->setText(Trailers->isExpanded() ? "Trailer list open" : "Trailer list closed"); }

private:
    int reports_ = 0;
    ScopedConnection company_, lock_;
};

struct ComponentsScreens : widget_testing::WidgetFixture {
    widget_testing::ResourcesAt resources{"tests/widgets/fixtures/ComponentsProbe"};
    ComponentsScreens() {
        ComponentsProbe::Register();
        screen().setSize(540, 960);
    }
    scenario::Result play(const std::string& script) {
        return script_play::play(step, "widgets/" + script);
    }
};

TEST_F(ComponentsScreens, TabsTheTrailerListALockedButtonAndAShortenedName) {
    const scenario::Result r = play("components.txt");
    EXPECT_TRUE(r.ok) << r.report();
}

}  // namespace
