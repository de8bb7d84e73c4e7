#pragma once

// Registers the component types of the host layer with the template reader, after those of the
// layers below it (the platform's UI, the server-API component): the host, its list of open
// dialogs, the scene and panel bases, the list scroll view, the navigation bar and the nested
// scroll router, under those names and with their fields' names as properties. Each layer
// registers its own types this way, so a test of one layer needs one call. Calling again
// changes nothing.
void RegisterHostComponents();
