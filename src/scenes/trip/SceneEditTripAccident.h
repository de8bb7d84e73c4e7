#pragma once
#include <optional>
#include <string>
#include <utility>

#include "data/driver_accident.h"
#include "host/SceneBase.h"
#include "platform/ui/InputField.h"

// A new accident of the unit in use, or a change to a recorded one: the position typed as
// "lat,lng" and the notes. Back hands the unit back to the accident list.
class SceneEditTripAccident : public SceneBase {
public:
    // ---- Template fields
    platform::Node* CancelBtn = nullptr;
    platform::Node* SaveBtn = nullptr;
    platform::ui::InputField* LocationInput = nullptr;
    platform::ui::InputField* NotesInput = nullptr;

    // ---- State
    std::optional<driver_accident> _accident;
    std::optional<int> m_vehicleid;

    void InitEnd() override;
    void ViewWillBack() override;
    void Save();

    // The position of a location text: (0, 0) when it is empty or has no comma after its first
    // character; else its first two comma-separated parts, trimmed, as decimal numbers with a
    // point whatever the locale (parts after the second are ignored). None when one of the two
    // is no number.
    static std::optional<std::pair<double, double>> ParseLocation(const std::string& location);
    // The editor's text of a recorded position: "{lat},{lng}", a null value an empty part.
    static std::string LocationText(const driver_accident& accident);

    static void RegisterComponents();

protected:
    void start() override;
};
