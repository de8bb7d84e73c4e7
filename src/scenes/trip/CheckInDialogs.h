#pragma once
#include <functional>
#include <string>

#include "data/VeskCallBack.h"
#include "data/tmpvehiclesum.h"
#include "host/MyScrollRect.h"
#include "host/SubPanel.h"
#include "platform/Signal.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

// The one-unit check-in dialog: the unit's odometer and hours, Save and Cancel.
class FixDialog : public SubPanel {
public:
    platform::ui::Text* NameText = nullptr;
    platform::ui::InputField* odometerFixInput = nullptr;
    platform::ui::InputField* hourFixInput = nullptr;
    platform::Node* FixDialogSave = nullptr;
    platform::Node* FixDialogCancel = nullptr;

    static void RegisterComponents();
};

// The check-in dialog of several units: one row per unit in use, each ticked to check it in.
class CheckInVehiclesDialog : public SubPanel {
public:
    MyScrollRect* CheckInVehiclesScroll = nullptr;
    platform::Node* CheckInVehicleSave = nullptr;
    platform::Node* CheckInVehicleCancel = nullptr;

    static void RegisterComponents();
};

// One row of CheckInVehiclesDialog. The row edits the scene's record of the unit in place:
// a changed odometer or hour text that is a number (empty: 0) is stored at once; one that is no
// number leaves the stored value and is reported at Save.
class CheckInVehicleItem : public platform::Component {
public:
    platform::ui::Text* NameText = nullptr;
    platform::ui::Toggle* ToggleSelect = nullptr;
    platform::ui::InputField* odometerFixInput = nullptr;
    platform::ui::InputField* hourFixInput = nullptr;

    // toggleChangeCallback gets (the toggle's state as bool, the row's record).
    void BindData(tmpvehiclesum* device, VeskCallBack::CallBackByTwoObj toggleChangeCallback);
    // The unit's field ("odometer" or "hour") whose text is no number, or "" when both are.
    std::string InvalidField() const;

    static void RegisterComponents();

protected:
    void start() override;

private:
    void bindHandlers();

    tmpvehiclesum* _device = nullptr;
    VeskCallBack::CallBackByTwoObj _toggleChangeCallback;
    VeskCallBack::CallBackByOneObj _delCallback;
    platform::ScopedConnection toggleChanged_, odometerChanged_, hourChanged_;
    bool bound_ = false;
};
