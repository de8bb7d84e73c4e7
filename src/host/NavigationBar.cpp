/*
 * Shows the title on its label and forwards taps on the Back button to the owner's action.
 */
#include "host/NavigationBar.h"

#include "host/VeskTrigger.h"

void NavigationBar::awake() {
    if (TitleLabel) TitleLabel->setText(Title);
    const platform::Weak<NavigationBar> bar(this);
    VeskTrigger::BindEvent(BackButton, VarnuEnum::ActionEventType::OnClick,
                           [bar](platform::Node*, platform::ui::EventData&) {
                               NavigationBar* self = bar.get();
                               // Backed is read at the tap, not when the button is bound, so the
                               // owner can set or replace it after awake.
                               if (!self || !self->Backed) return;
                               // A copy: the Back action may set another one.
                               const auto back = self->Backed;
                               back();
                           });
}

void NavigationBar::SetTitle(const std::string& title) {
    Title = title;
    if (TitleLabel) TitleLabel->setText(Title);
}
