#pragma once
#include <memory>
#include <string>

#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "platform/ui/Texture.h"
#include "widgets/AlertView.h"

// The loading spinner: an image that turns once per fixed tick while the host's loading count
// is 1 or more. The host makes it at start-up and activates it by the count; it covers its
// parent and keeps its square in the middle.
class Loading : public AlertView {
public:
    platform::ui::Image* LoadingImage = nullptr;
    platform::ui::Text* LoadingText = nullptr;
    // The square: 30 % of the parent's smaller side, never below MinWidth.
    platform::Node* RootRectTransform = nullptr;
    platform::ui::VerticalLayoutGroup* VerticalLayoutGroup = nullptr;
    // Degrees per fixed tick.
    float Speed = 5;
    static constexpr float MaxProcess = 360;
    float MinWidth = 300;
    bool _isLoading = true;

    // Shows the spinner. It turns from the moment it is made, so this only activates it; the
    // rest (a new speed and text, the image sized to the text) applies to a spinner that was
    // stopped.
    void BeginLoading(float speed, const std::string& loadingText);
    void HideLoading();

    // The side of the square for a parent of that size (none: no parent).
    float SquareSide(const platform::Node* parent) const;

    // The ring the image shows unless its template gives a picture: three quarters of a
    // circle, fading towards its tail, white so the image's colour tints it.
    static std::shared_ptr<platform::ui::Texture> RingTexture(int size);

protected:
    void awake() override;
    void start() override;
    void fixedTick() override;

private:
    platform::Routine fitToText();
    platform::RoutineHandle fit_;
};
