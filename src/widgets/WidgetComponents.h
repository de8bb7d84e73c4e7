#pragma once

// Registers the component types of the shared dialogs and widgets with the template reader
// (MessageBox, MessageView, ProcessBar, Loading, ProcessView, LoadingBox, under those names and
// with their fields' names as properties),
// after those of every layer below (RegisterHostComponents). Calling again changes nothing.
void RegisterWidgetComponents();
