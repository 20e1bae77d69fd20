#pragma once

#include <string>

// The homes the tests run in (TestHome.cpp, TestHomeEachTest.cpp): HOME, XDG_DATA_HOME,
// XDG_CONFIG_HOME and XDG_CACHE_HOME point into a folder of the test program's own, and each test
// runs with a fresh one of its own inside it.
namespace test_home {

// The folder this process made for its homes; empty in a test program started by another one (a
// death test's child run afresh), which keeps the environment it was given.
const std::string& ProgramFolder();

// Points HOME and the XDG folders at "home", "home/.local/share", "home/.config" and
// "home/.cache" inside the folder, made as needed.
void PointHomeInto(const std::string& folder);

} // namespace test_home
