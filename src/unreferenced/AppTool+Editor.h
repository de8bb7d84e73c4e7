#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/AppTool.h"
#include "data/VarnuEnum.h"
#include "platform/Node.h"
#include "platform/ui/Events.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Texture.h"

// The tools AppTool carries over from the earlier drawing editor: binding pointer events,
// turning, scaling and centring objects, material colours, textures and drawing order, cursor
// pictures, colours read from text, freeing unused resources (AppTool+Objects.cpp); drawn-line
// paths, their curves and lengths, and the named line end caps (AppTool+PathGeometry.cpp).
// Nothing in the app calls them. Main thread only.
namespace AppTool {

// ---- Objects, materials and cursors ----------------------------------------------------

using EventHandler = std::function<void(platform::ui::EventData&)>;
// Adds an entry for the event kind to the object's event trigger (made when missing). Entries
// bound earlier stay, so handlers of one kind add up (VeskTrigger::BindEvent replaces them).
// Nothing for a null object.
void Eve_Bind(platform::Node* obj, VarnuEnum::ActionEventType type, EventHandler handler);
void EventBind(platform::Node* obj, VarnuEnum::ActionEventType type, EventHandler handler);

// The object's local rotation becomes the Euler angles (x, y + 180, z), in degrees
// (platform::LocalRotation, made when missing). Nothing for a null object.
void SetRotation(platform::Node* obj, float x, float y, float z);
void SetRotationY(platform::Node* obj, float y);
void SetRotationXy(platform::Node* obj, float x, float y);

// A colour from a number: 8 characters starting with "0x" are read as hexadecimal, anything
// else as a decimal integer (std::invalid_argument when it is not one, so "FF8000" fails);
// red from bits 16 to 23, green 8 to 15, blue 0 to 7; alpha as given, else 1.
platform::ui::Color GetColor(const std::string& text, std::optional<float> alpha = std::nullopt);

// The mesh renderer's first material, when it has "_Color": its alpha becomes a.
void SetMaterialAlpha(platform::Node* obj, float a);
// Every material of the mesh renderer whose name does not contain "LightShader" gets the
// colour as its main colour, or as the named colour property (nothing for an empty name).
void SetMaterialColor(platform::Node* obj, platform::ui::Color color);
void SetMaterialColor(platform::Node* obj, const std::string& property, platform::ui::Color color);
// The first material gets the picture in the named texture property (nothing for an empty
// name).
void SetMaterialTexture(platform::Node* obj, const std::string& property, std::shared_ptr<platform::ui::Sprite> image);
// The first material gets the drawing-order index.
void SetRenderQueue(platform::Node* obj, int index);
// Below tf (not tf itself), depth first: every mesh renderer is switched on or off by show;
// shown, a renderer outside "clickCylinder" nodes gets alpha textAlpha on all its materials
// when its node has a text mesh, else colorAlpha. A failure of that colour step (a material
// without "_Color") is logged at Error and thrown on.
void SetRendererVisiblity(platform::RectTransform* tf, bool show, float colorAlpha, float textAlpha);
// Centres the object horizontally in its parent and halfway down it: pivot (0.5, 1), anchored
// position (0, -(H - h) / 2) with H the parent's height, its size kept. Nothing without a
// parent.
void SetToCenter(platform::Node* obj);
// Local scale times s / (0, 0, 0) / the vector. Nothing for a missing object.
void ScaleWithFactor(platform::Node* obj, float s);
void ScaleWithFactor(platform::RectTransform* tf, float s);
void SetGameMin(platform::Node* obj);
void SetGameMin(platform::RectTransform* tf);
void SetGameScale(platform::Node* obj, platform::Vec3 scale);
void SetGameScale(platform::RectTransform* tf, platform::Vec3 scale);
// Larger when the two new points are further apart than the two old ones, Normal when exactly
// as far, Smaller otherwise.
VarnuEnum::ZoomType GetZoomType(platform::Vec2 oldPoint1, platform::Vec2 oldPoint2, platform::Vec2 newPoint1,
                                platform::Vec2 newPoint2);

// Loaded cursor pictures by the name of their size type ("Size8X8", "Size16X16"); no map
// until the first GetCurSorTexture.
inline std::optional<std::map<std::string, std::shared_ptr<platform::ui::Sprite>>> _curSorTextures;
// The cursor picture of the size: "QOR/Icons/cursor/cursor_hand16" or ".../cursor_hand8",
// loaded once and kept in _curSorTextures; null for any other value.
std::shared_ptr<platform::ui::Sprite> GetCurSorTexture(VarnuEnum::CursorSizeType type);
// Its hot spot: Size16X16 (8, 9), Size8X8 (12, 12), anything else (0, 0).
platform::Vec2 GetCurSorPoint(VarnuEnum::CursorSizeType type);
// Unloads every resource nothing uses any more, then hands free memory back to the system.
void ReleaseResources();

// ---- Path geometry and line end caps ---------------------------------------------------

platform::Vec3 FlipX(platform::Vec3 p);
platform::Vec3 FlipY(platform::Vec3 p);
platform::Vec3 FlipZ(platform::Vec3 p);
platform::Vec3 Flip(platform::Vec3 p);
// x|y|z, each number in its shortest text that reads back exactly, "." as decimal point.
std::string GetVector3Str(platform::Vec3 p);

// Path texts: numbers between "|", three a point, read with "." as decimal point in every
// locale. A number that does not parse is std::invalid_argument.
//
// The last point of the text, then the one before it (six numbers or more); the last point
// twice (three to five); nothing (fewer than three).
std::vector<platform::Vec3> GetLineStraightData(const std::string& pathText);
// The points of a path text with its "M|", "L|" and "C|" commands, thinned: a point within 50
// of the last one kept is dropped, unless the line type is "9" or it is the text's final point
// (and differs). A first point whose numbers do not parse is logged and left out, after which
// the next point has nothing to be compared with: std::invalid_argument, as for a later
// number that does not parse and a last group of fewer than three numbers.
std::vector<platform::Vec3> GetBlendPathData(const std::string& pathText, const std::string& lineType);
// The curve through the points, 20 steps a point, at most 30,000 points: segment pairs (p1,
// p0), (p2, p1), ... or, for line type "10", the run p1 ... pk followed by p(k-1).
// std::invalid_argument for fewer than two points.
std::vector<platform::Vec3> ParseBlendPathData(const std::vector<platform::Vec3>& points, const std::string& lineType);
// The path with a control point added at each end (the path's ends continued, or for a closed
// path the points next to the seam). std::invalid_argument for fewer than two points.
std::vector<platform::Vec3> PathControlPointGenerator(std::span<const platform::Vec3> path);
// The uniform Catmull-Rom curve through the control points at t from 0 (the second control
// point) to 1 (the one before the last). std::invalid_argument for fewer than four.
platform::Vec3 Interp(std::span<const platform::Vec3> pts, float t);
// The sum of the distances between consecutive points; 0 for fewer than two. In an untyped
// list a pair with an element that is not a platform::Vec3 is skipped.
float CalDistance(const std::vector<std::any>& points);
float CalDistance(std::span<const platform::Vec3> points);

// The end caps are registered with the line-drawing library, under EndCapNames.
inline bool _isLoadEndCap = false;
inline std::vector<std::string> EndCapNames;
// The line-drawing library's 3-D camera becomes the scene's main camera.
void UpdateLineCamera();
void InitEndCap();
// Registers the 64 end caps once: 16 kinds of plain end and arrow head, solid and dotted,
// straight and bent, each in the widths 2, 4, 6 and 8 (name suffixes 0 to 3).
void InitEndCap1();
// Removes every registered end cap, last first.
void DeleteEndCaps();
// Removes one registered end cap; nothing for a name that is not registered.
void DeleteEndCap(const std::string& name);

}  // namespace AppTool
