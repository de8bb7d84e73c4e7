#pragma once

// Registers the component types of the shared dialogs and widgets with the template reader:
// MyScrollRect, MessageBox, MessageView, NavigationBar and ScrollViewLayers, under those names
// and with their fields' names as properties. Call once at start-up, after the platform's own
// (platform::ui::registerComponents); calling again changes nothing.
void RegisterWidgetComponents();
