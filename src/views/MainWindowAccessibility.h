#pragma once
// Accessibility of the main window's own widgets (page containers, the download
// progress bar): installs, once, the factory that gives them their interfaces.
void ensureMainWindowAccessibility();
