#pragma once

#include <string>

// A fresh folder under /tmp for one test, removed with its contents at the end. Tests run as
// separate processes side by side, so every test that writes files works in one of these.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return mPath; }
    std::string File(const std::string& name) const { return mPath + "/" + name; }

    // Makes the folder the working folder until the end of the test.
    void Enter();

    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;

private:
    std::string mPath;
    std::string mOldCwd;
};
