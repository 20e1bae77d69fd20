#pragma once

// The version text of this build: the first line of every log, and the text the front end
// shows in its corner.
inline constexpr char kGameVersionText[] = "vs 1.71.19 Cabinet";
