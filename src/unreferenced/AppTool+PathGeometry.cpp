// Drawn-line paths, their curves and lengths, and the named line end caps of the earlier
// drawing editor's tools.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "data/FileTool.h"
#include "platform/LineCaps.h"
#include "platform/SceneObjects.h"
#include "unreferenced/AppTool+Editor.h"

namespace AppTool {

using platform::Vec3;

namespace {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(float s, Vec3 v) { return {s * v.x, s * v.y, s * v.z}; }

float distance(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Empty pieces are kept: "1||2" gives three parts, a trailing bar adds an empty last one, and an
// empty text gives one empty part, so the result is never empty. The parts are views into the
// text, which must outlive them.
std::vector<std::string_view> splitBars(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t bar = text.find('|', from);
        out.push_back(text.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        if (bar == std::string_view::npos) return out;
        from = bar + 1;
    }
}

// One number of a path text: "." as decimal point whatever the locale, surrounding blanks
// and a leading "+" allowed.
float number(std::string_view text) {
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    // std::from_chars refuses a leading plus, so it is removed here. In "+-5" it is left in place,
    // which makes the text fail instead of being read as -5.
    if (t.size() > 1 && t.front() == '+' && t[1] != '-') t.remove_prefix(1);
    float v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole trimmed text must be used up, so "12a" is refused and not read as 12.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw std::invalid_argument("\"" + std::string(text) + "\" is not a number");
    return v;
}

// The callers pass a first index inside parts; the count in the message is an unsigned subtraction
// and relies on that.
Vec3 pointAt(const std::vector<std::string_view>& parts, std::size_t first) {
    if (first + 3 > parts.size())
        throw std::invalid_argument("a path point needs three numbers, " + std::to_string(parts.size() - first) +
                                    " left");
    return {number(parts[first]), number(parts[first + 1]), number(parts[first + 2])};
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement is not scanned again and the
    // loop ends even when to contains from.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string shortest(float v) {
    char buffer[32];
    // Without a precision argument std::to_chars writes the shortest text that reads back to the
    // same float, and 32 characters are enough for it.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("NaN");
}

constexpr std::size_t kMaxCurvePoints = 30000;

}  // namespace

// Negating a coordinate of 0 gives minus zero, which equals 0 as a float but is written as "-0" by
// GetVector3Str.
Vec3 FlipX(Vec3 p) { return {-p.x, p.y, p.z}; }
Vec3 FlipY(Vec3 p) { return {p.x, -p.y, p.z}; }
Vec3 FlipZ(Vec3 p) { return {p.x, p.y, -p.z}; }
Vec3 Flip(Vec3 p) { return {-p.x, -p.y, -p.z}; }

std::string GetVector3Str(Vec3 p) { return shortest(p.x) + "|" + shortest(p.y) + "|" + shortest(p.z); }

std::vector<Vec3> GetLineStraightData(const std::string& pathText) {
    const auto parts = splitBars(pathText);
    const std::size_t n = parts.size();
    // Points are counted from the end of the text: "1|2|3|4|5|6" gives (4, 5, 6) and then (1, 2,
    // 3). Anything before the last six parts is not parsed.
    if (n >= 6) return {pointAt(parts, n - 3), pointAt(parts, n - 6)};
    if (n >= 3) {
        const Vec3 last = pointAt(parts, n - 3);
        return {last, last};
    }
    return {};
}

std::vector<Vec3> GetBlendPathData(const std::string& pathText, const std::string& lineType) {
    std::string text = replaceAll(pathText, "|C|", "|");
    // With the commands gone only numbers and bars remain, so each group of three parts is one
    // point: "M|0|0|0|L|30|0|0" becomes "0|0|0|30|0|0".
    for (std::string_view command : {"C|", "L|", "M|"}) text = replaceAll(std::move(text), command, "");
    const auto parts = splitBars(text);
    std::vector<Vec3> kept;
    for (std::size_t i = 0; i < parts.size(); i += 3) {
        if (i == 0) {
            if (parts.size() < 3) pointAt(parts, 0);  // too short to be a point: thrown on
            // Only a first point with unreadable numbers gets here, since a text of fewer than
            // three parts has already thrown outside this try.
            try {
                kept.push_back(pointAt(parts, 0));
            } catch (const std::invalid_argument& e) {
                FileTool::FileLog(e, VarnuEnum::LogLevel::Debug, VarnuEnum::LogLevel::Debug);
            }
            continue;
        }
        const Vec3 p = pointAt(parts, i);
        if (kept.empty())
            throw std::invalid_argument("the path's first point could not be read, so the next has nothing to follow");
        // The distance is taken from the last point kept, not the last one read, so small steps
        // add up. From (0, 0, 0), a point at x = 30 is dropped, and the next at x = 60 is 60 away
        // and kept.
        const Vec3 last = kept.back();
        const bool finalPoint = i + 3 >= parts.size();
        // Line type "9" keeps repeated points as well. The final point is kept even when close, so
        // the thinned path still ends where the text does.
        if (lineType == "9" || distance(p, last) > 50 || (finalPoint && !(p == last))) kept.push_back(p);
    }
    return kept;
}

std::vector<Vec3> ParseBlendPathData(const std::vector<Vec3>& points, const std::string& lineType) {
    if (points.size() < 2) throw std::invalid_argument("a curve needs two points or more");
    const std::vector<Vec3> control = PathControlPointGenerator(points);
    const bool continuous = lineType == "10";
    Vec3 previous = Interp(control, 0);
    // Three points make 60 steps: 120 points as segment pairs, or 61 for line type "10". Pairs
    // reach the cap of 30,000 after 15,000 steps, that is from 750 input points, and the curve
    // then stops there.
    const std::size_t steps = points.size() * 20;
    std::vector<Vec3> out;
    for (std::size_t i = 0; i < steps && out.size() < kMaxCurvePoints; ++i) {
        // previous already holds the curve at t = 0, so the steps run from 1 / steps up to exactly
        // 1.
        const Vec3 p = Interp(control, static_cast<float>(i + 1) / static_cast<float>(steps));
        // At step i the run holds i + 1 points, so index i is the trailing copy of the previous
        // point. Removing it turns p1, p0 into p1, p2, p1 and then p1, p2, p3, p2.
        if (continuous && !out.empty()) out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        out.push_back(p);
        out.push_back(previous);
        previous = p;
    }
    return out;
}

std::vector<Vec3> PathControlPointGenerator(std::span<const Vec3> path) {
    const std::size_t n = path.size();
    if (n < 2) throw std::invalid_argument("a curve needs two points or more");
    // The path occupies indexes 1 to n, leaving 0 and n + 1 for the added ends. For (0, 0, 0) and
    // (10, 0, 0) these become (-10, 0, 0) and (20, 0, 0).
    std::vector<Vec3> out(n + 2);
    std::copy(path.begin(), path.end(), out.begin() + 1);
    out[0] = out[1] + (out[1] - out[2]);
    out[n + 1] = out[n] + (out[n] - out[n - 1]);
    if (out[1] == out[n]) {
        // A closed path: the curve runs on across the seam.
        out[0] = out[n - 1];
        // For the path A, B, C, A the control points are C, A, B, C, A, B, so the curve leaves the
        // seam in the direction in which it arrives.
        out[n + 1] = out[2];
    }
    return out;
}

Vec3 Interp(std::span<const Vec3> pts, float t) {
    if (pts.size() < 4) throw std::invalid_argument("a curve needs four control points or more");
    // Each section needs a neighbour on both sides, so n path points with their two added ends
    // give n - 1 sections.
    const int sections = static_cast<int>(pts.size()) - 3;
    // At t = 1 the floor equals the number of sections, one too many; the limit keeps the last
    // section and u becomes 1. With five control points and t = 0.75, two sections give 1.5, so
    // section 1 is used at u = 0.5, between pts[2] and pts[3].
    const int current = std::min(static_cast<int>(std::floor(t * static_cast<float>(sections))), sections - 1);
    const std::size_t i = static_cast<std::size_t>(std::max(current, 0));
    const float u = t * static_cast<float>(sections) - static_cast<float>(current);
    const Vec3 a = pts[i], b = pts[i + 1], c = pts[i + 2], d = pts[i + 3];
    // At u = 0 the terms reduce to b and at u = 1 to c, so neighbouring sections meet and the
    // curve passes through the path's own points.
    return 0.5f * ((2.0f * b) + (u * (c - a)) + ((u * u) * ((2.0f * a) - (5.0f * b) + (4.0f * c) - d)) +
                   ((u * u * u) * ((3.0f * b) - a - (3.0f * c) + d)));
}

float CalDistance(const std::vector<std::any>& points) {
    float total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        // The pointer form of std::any_cast gives null for another type instead of throwing. Such
        // an element drops the pairs on both sides of it, and the gap is not bridged: (0, 0, 0),
        // an int, (10, 0, 0) totals 0.
        const auto* a = std::any_cast<Vec3>(&points[i - 1]);
        const auto* b = std::any_cast<Vec3>(&points[i]);
        if (a && b) total += distance(*a, *b);
    }
    return total;
}

float CalDistance(std::span<const Vec3> points) {
    float total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) total += distance(points[i - 1], points[i]);
    return total;
}

void UpdateLineCamera() { platform::lines::setCamera3D(platform::lines::mainCamera()); }

void InitEndCap() { InitEndCap1(); }

void InitEndCap1() {
    // The camera is set before the loaded check, so a repeated call still hands the current main
    // camera to the library even though it registers nothing.
    UpdateLineCamera();
    if (_isLoadEndCap) return;
    _isLoadEndCap = true;
    EndCapNames.clear();
    using platform::lines::EndCapType;
    const char* widths[] = {"2", "4", "6", "8"};
    for (int i = 0; i < 4; ++i) {
        const float w = number(widths[i]);
        const auto arrow = platform::loadPicture("Game3D/Line/Images/OkImg_Arrow2D");
        const auto solid = platform::loadPicture("Game3D/Line/Images/OkImg_Line2D");
        const auto dotted = platform::loadPicture("Game3D/Line/Images/OkImg_LineXX2D");
        struct Row {
            const char* name;
            bool dottedLine;
            float offsetFront, offsetBack, scaleFront, scaleBack;
        };
        // Offsets follow the width: for 4 they are -3 for straight solid, -2 for straight dotted
        // and 1/3 for bent lines.
        const float straightSolid = -0.5f * w - 1, straightDotted = -0.5f * w, bent = w / 3 - 1;
        const Row rows[] = {
            {"solidLine", false, 0, 0, 0, 0},
            {"solidLine_arrow_right", false, straightSolid, 0, w, 0},
            {"solidLine_arrow_left", false, 0, straightSolid, 0, w},
            {"solidLine_arrow", false, straightSolid, straightSolid, w, w},
            {"dottedline", true, 0, 0, 0, 0},
            {"dottedline_arrow_right", true, straightDotted, 0, w, 0},
            {"dottedline_arrow_left", true, 0, straightDotted, 0, w},
            {"dottedline_arrow", true, straightDotted, straightDotted, w, w},
            {"bend_solidLine", false, 0, 0, 0, 0},
            {"bend_solidLine_arrow_right", false, bent, 0, -w, 0},
            {"bend_solidLine_arrow_left", false, 0, bent, 0, -w},
            {"bend_solidLine_arrow", false, bent, bent, -w, -w},
            {"bend_dottedline", true, 0, 0, 0, 0},
            {"bend_dottedline_arrow_right", true, bent, 0, -w, 0},
            {"bend_dottedline_arrow_left", true, 0, bent, 0, -w},
            {"bend_dottedline_arrow", true, bent, bent, -w, -w},
        };
        std::vector<std::string> group;
        for (const Row& r : rows) {
            const std::string name = r.name + std::to_string(i);
            // Plain rows receive the arrow picture too, but with both scales and offsets 0. The
            // number added to the name is the width's index, so "solidLine2" is the width 6.
            platform::lines::setEndCap({name, EndCapType::Mirror, r.offsetFront, r.offsetBack, r.scaleFront,
                                        r.scaleBack, r.dottedLine ? dotted : solid, arrow});
            group.push_back(name);
            // Names reach EndCapNames in fours, and the 16 rows divide evenly. A row count that is
            // not a multiple of four would leave the last names registered but unlisted, and
            // DeleteEndCap ignores unlisted names.
            if (group.size() == 4) {
                EndCapNames.insert(EndCapNames.end(), group.begin(), group.end());
                group.clear();
            }
        }
    }
}

void DeleteEndCaps() {
    if (!_isLoadEndCap) return;
    // DeleteEndCap erases from EndCapNames, which would invalidate iterators over it, so the loop
    // walks a copy.
    const std::vector<std::string> names = EndCapNames;
    for (auto it = names.rbegin(); it != names.rend(); ++it) DeleteEndCap(*it);
    _isLoadEndCap = false;
}

void DeleteEndCap(const std::string& name) {
    if (name.empty()) return;
    auto it = std::find(EndCapNames.begin(), EndCapNames.end(), name);
    if (it == EndCapNames.end()) return;
    // The library is told before the erase because name may refer to the very element of
    // EndCapNames that is about to go.
    platform::lines::removeEndCap(name);
    EndCapNames.erase(it);
    // The flag falls only with the last name, and InitEndCap1 registers again only after that; a
    // single cap removed earlier does not come back while others remain.
    if (EndCapNames.empty()) _isLoadEndCap = false;
}

}  // namespace AppTool
