#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/triphelp.h"
#include "host/SceneBase.h"
#include "platform/Routine.h"
#include "platform/Signal.h"
#include "platform/ui/Dropdown.h"

// The help notes of the trip's report: for each item marked defective and not repaired on the
// power unit and on the report's trailers, what to do about it on the road. Read from the local
// database only; the dropdowns and Search show the same list again (they filter nothing).
class SceneTripHelp : public SceneBase {
public:
    // ---- Template fields
    platform::ui::Dropdown* CategoryDropDown = nullptr;
    platform::ui::Dropdown* NoteTypeDropDown = nullptr;
    platform::Node* SearchBtn = nullptr;

    // ---- State
    std::vector<triphelp> helpList;
    std::string m_driver;
    std::optional<int> m_vehicleid;
    std::string m_edit_by;
    std::string m_inspectionid = "-1";

    static constexpr const char* kRowName = "HelpItem";
    static constexpr const char* kRowTemplate = "Game2D/Controls/TripHelp/HelpItem";

    void InitEnd() override;
    void reload();

    static void RegisterComponents();

protected:
    void start() override;

private:
    platform::Routine buildList(int generation);
    int generation_ = 0;
    platform::ScopedConnection categoryChanged_;
};
