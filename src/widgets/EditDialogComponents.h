#pragma once

// Registers the text and date-time entry dialogs and the calendar picker with the template
// reader (TextEdit, TitleEdit, DateEdit1, DateEdit, DateItem, YearSelect, MonthSelect,
// DatePicker, under those names and with their fields' names as properties). Part of
// RegisterWidgetComponents.
void RegisterEditDialogComponents();
