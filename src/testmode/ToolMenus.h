#pragma once

// Registers the test menus of the cabinet outputs, balls, camera paths and triggers, emulation,
// the renderer's tuning and the path editor with their test-menu events.
void TestMode_RegisterToolMenus();
