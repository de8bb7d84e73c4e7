#pragma once
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Texture.h"

// The white surface of the signature pad: while the pointer is held on it, its movement
// becomes black strokes on a texture of the surface's own size, shown by the element's raw
// image. The element's pivot must be its lower-left corner: strokes and the settings panel's
// capture take its screen position as that corner. Main thread only.
class DrawingPad : public platform::Component {
public:
    // The drawing texture, made when the surface is first enabled, one pixel per canvas unit.
    std::shared_ptr<platform::ui::Texture> m_tex;
    // The surface on the screen: the element's screen position and its size times its
    // overall scale.
    platform::ui::Rect m_myScreenLocation;
    // Screen pixels per texture pixel (the overall x scale).
    float m_scale = 1;
    // The previous stroke point in texture pixels; (0, 0) is none.
    platform::Vec2 m_prevDrawLocation{0, 0};
    // The texture points to paint in the current step, each once.
    std::vector<platform::Vec2> m_drawingPoints;

    // Forgets the previous point and paints the whole texture white.
    void clearDrawing();
    // Adds the brush's diamond around (x, y) to m_drawingPoints.
    void prepareDrawAtLocation(float x, float y);
    // One stroke step, after the end of the frame: from the previous point to the pointer.
    platform::Routine drawAtNewLocation();

    // The brush's size at a scale: the whole part of 1 + scale (2 at scale 1, 3 at 2.5).
    static int brushCount(float scale);
    // The surface's screen rectangle and scale, as the strokes and the capture take them.
    static platform::ui::Rect screenLocation(const platform::Node& node, float* scale = nullptr);

    static void RegisterComponents();

protected:
    void onEnable() override;
    void update() override;

private:
    void paintStep(platform::Vec2 current);
    std::set<std::pair<float, float>> seen_;
};
