#pragma once

// The app's shared enumerations. A namespace stands for the never-instantiated class.
namespace VarnuEnum {

// Levels of the log service.
enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

// UI event kinds that handlers are bound to.
enum class ActionEventType {
    OnClick = 0,
    OnDown = 1,
    OnEnter = 2,
    OnExit = 3,
    OnUp = 4,
    OnSelected = 5,
    OnUpdateSelect = 6,
    OnDragBegin = 7,
    OnDraging = 8,
    OnDragEnd = 9,
    OnScroll = 10,
    OnDeselect = 11,
    OnInitializePotentialDrag = 12,
    OnSubmit = 13,
    OnCancel = 14,
};

// Statement choice of the model base's parameterised row statement.
enum class SqlAction { INSERT = 0, UPDATE = 1, UNKNOWN = 2 };

// A checklist item's defect type, with a value for "no defect" beside those of ItemType.
enum class InspectionItemType { NODEFECT = -1, MINOR = 0, MAJOR = 1, MAINTENANCE = 2 };

// The enumerations below belong to the tools the app carries over from the earlier drawing
// editor; only HoverTextPosition, CursorSizeType and ZoomType are read, by those tools.
enum class VideoProxyType { Play = 0, Delete = 1 };
enum class RenderType { Player = 0, Equipment = 1, Kit = 2, None = 3 };
enum class ScaleType { None = -1, Num = 0, ViewNum = 1, Other = 2 };
enum class SelectState { None = 0, PartSelect = 1, AllSelect = 2 };
enum class MouseButton { MouseButtonLeft = 0, MouseButtonRight = 1, MouseButtonMidle = 2 };
enum class CamereAction {
    RotationRight = 0,
    RotationLift = 1,
    RotationUp = 2,
    RotationDow = 3,
    ScaleMax = 4,
    ScaleMin = 5,
    _ = 6,
};
enum class TagType { Player = 0, Player2D = 1, Equipment = 2, Line = 3, Text = 4, None = 5 };
enum class DragGameType { Player = 0, Equipment = 1, Text = 2, None = 3 };
enum class CopyGameType { Player = 0, Equipment = 1, Line = 2, Text = 3, None = 4 };
enum class CursorSizeType { Size8X8 = 0, Size16X16 = 1 };
enum class TeamType { None = -1, Opposition = 0, Ours = 1, Coach = 2 };
enum class PropertyType {
    Player2D = 0,
    Player3D = 1,
    Equipment = 2,
    Line = 3,
    LineRectangle = 4,
    Text = 5,
    None = 6,
};
enum class AnimationType { Player2D = 0, Player3D = 1, Equipment = 2 };
enum class ReloadType { Add = 0, Delete = 1, RefreshContent = 2 };
enum class ZoomType { Smaller = -1, Normal = 0, Larger = 1 };
enum class PlayerType { OneFrame = 0, MultiFrame = 1 };
enum class PlayerState { Play = 0, Pause = 1, Stop = 2 };
enum class PlayerFormat { Player3D = 0, Player2DCircle = 1, Player2DYiFu = 2 };
enum class SessionProxyType {
    Edit = 0,
    Delete = 1,
    View = 2,
    Print = 3,
    Print1 = 4,
    Video = 5,
    Export = 6,
    ExportPdf = 7,
    ExportPdf1 = 8,
    Copy = 9,
    None = 10,
};
enum class PitchMarkId {
    PitchMarks = 1,
    PitchMarksCircle = 3,
    PitchMarksTriangle = 4,
    PitchMarksRectangle = 5,
    PitchMarksRectangleIn2 = 6,
    PitchMarksRectangleIn4 = 7,
    PitchMarksRectangleIn6 = 8,
    PitchMarksThirds = 9,
    PitchMarksFives = 55,
};
enum class HoverTextPosition {
    LeftTop = 0,
    CenterTop = 1,
    RightTop = 2,
    RightCenter = 3,
    RightBottom = 4,
    CenterBottom = 5,
    LeftBottom = 6,
    LeftCenter = 7,
};

}  // namespace VarnuEnum
