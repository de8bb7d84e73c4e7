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

}  // namespace VarnuEnum
