#include "host/Registry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>

namespace registry_test {

// Points HOME and XDG_CONFIG_HOME into a temporary folder for the test.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        Save("HOME", mOldHome, mHadHome);
        Save("XDG_CONFIG_HOME", mOldXdg, mHadXdg);
        setenv("HOME", mDir.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (mDir.Path() + "/xdg").c_str(), 1);
    }
    void TearDown() override {
        Restore("HOME", mOldHome, mHadHome);
        Restore("XDG_CONFIG_HOME", mOldXdg, mHadXdg);
    }
    // Keeps whether the variable was set apart from its text, so that Restore can tell an unset
    // variable from an empty one.
    static void Save(const char* name, std::string& value, bool& had) {
        const char* v = std::getenv(name);
        had = v != nullptr;
        value = v ? v : "";
    }
    static void Restore(const char* name, const std::string& value, bool had) {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }

    TempDir mDir;
    std::string mOldHome, mOldXdg;
    bool mHadHome = false, mHadXdg = false;
};

TEST_F(RegistryTest, UserFoldersFollowXdgThenHome) {
    const struct {
        int (*folder)(char*, int);
        const char* variable;
        const char* underHome;
    } cases[] = {
        {Host_RegStoreFolder, "XDG_CONFIG_HOME", "/.config/Silverdrome"},
        {Host_UserDataFolder, "XDG_DATA_HOME", "/.local/share/Silverdrome"},
    };
    // The fixture looks after HOME and XDG_CONFIG_HOME only, so this test saves the data variable
    // itself.
    std::string oldData;
    bool hadData = false;
    Save("XDG_DATA_HOME", oldData, hadData);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        char folder[512];
        setenv("HOME", mDir.Path().c_str(), 1);
        setenv(c.variable, (mDir.Path() + "/xdg").c_str(), 1);
        ASSERT_EQ(c.folder(folder, sizeof folder), 1);
        EXPECT_EQ(std::string(folder), mDir.Path() + "/xdg/Silverdrome");
        unsetenv(c.variable);
        ASSERT_EQ(c.folder(folder, sizeof folder), 1);
        EXPECT_EQ(std::string(folder), mDir.Path() + c.underHome);
        // A relative path in the variable counts as not set, and the folder under HOME is used.
        setenv(c.variable, "relative/ignored", 1);
        ASSERT_EQ(c.folder(folder, sizeof folder), 1);
        EXPECT_EQ(std::string(folder), mDir.Path() + c.underHome);
        // Five bytes beyond the home path cannot hold the rest: "/.config/Silverdrome" alone takes
        // 20 characters and a terminator.
        EXPECT_EQ(c.folder(folder, int(mDir.Path().size() + 5)), 0) << "too long for the buffer";
        // With neither variable there is nothing to build a path from. The next round sets HOME
        // again at its top.
        unsetenv("HOME");
        unsetenv(c.variable);
        EXPECT_EQ(c.folder(folder, sizeof folder), 0);
    }
    Restore("XDG_DATA_HOME", oldData, hadData);
}

TEST_F(RegistryTest, KeysAreCreatedOnceAndValuesPersist) {
    HostRegKey* key = nullptr;
    int created = -1;
    ASSERT_EQ(Host_RegCreateKey("Software\\Silverdrome\\Silverdrome", &key, &created), 1);
    EXPECT_EQ(created, 1);
    const char path[] = "C:\\Users\\me\\My Games\\Silverdrome\\";
    // The size counts the terminator, 34 bytes here, and the queries below report the same number.
    ASSERT_EQ(Host_RegSetValue(key, "SavePath", kRegString, path, sizeof path), 1);
    const uint32_t zero = 0;
    ASSERT_EQ(Host_RegSetValue(key, "DisplayAdapter", kRegDword, &zero, 4), 1);
    Host_RegCloseKey(key);

    // Key names match without regard to case, so this opens the key made above and created becomes
    // 0.
    ASSERT_EQ(Host_RegCreateKey("software\\silverdrome\\silverdrome", &key, &created), 1);
    EXPECT_EQ(created, 0);
    uint32_t type = 0, size = 0;
    // A null buffer asks for the type and size only.
    ASSERT_EQ(Host_RegQueryValue(key, "savepath", &type, nullptr, &size), 1);
    EXPECT_EQ(type, uint32_t(kRegString));
    EXPECT_EQ(size, uint32_t(sizeof path));
    char buf[64] = {};
    // Size goes in as the buffer's room and comes out as the value's length, even on failure: 8
    // becomes 34. It therefore has to be set again before the next read.
    size = 8;
    EXPECT_EQ(Host_RegQueryValue(key, "SavePath", &type, buf, &size), 0); // does not fit
    EXPECT_EQ(size, uint32_t(sizeof path));
    size = sizeof buf;
    ASSERT_EQ(Host_RegQueryValue(key, "SavePath", &type, buf, &size), 1);
    EXPECT_STREQ(buf, path);
    // Starts at a value other than the stored 0, so the read has to write it.
    uint32_t number = 99;
    size = 4;
    ASSERT_EQ(Host_RegQueryValue(key, "DisplayAdapter", &type, &number, &size), 1);
    EXPECT_EQ(type, uint32_t(kRegDword));
    EXPECT_EQ(number, 0u);

    EXPECT_EQ(Host_RegQueryValue(key, "Missing", &type, nullptr, &size), 0);
    EXPECT_EQ(Host_RegDeleteValue(key, "DisplayAdapter"), 1);
    EXPECT_EQ(Host_RegQueryValue(key, "DisplayAdapter", &type, nullptr, &size), 0);
    Host_RegCloseKey(key);
}

TEST_F(RegistryTest, ValuesOfOtherKeysStayApart) {
    HostRegKey *a = nullptr, *b = nullptr;
    ASSERT_EQ(Host_RegCreateKey("Software\\A", &a, nullptr), 1);
    ASSERT_EQ(Host_RegCreateKey("Software\\B", &b, nullptr), 1);
    ASSERT_EQ(Host_RegSetValue(a, "V", kRegString, "a", 2), 1);
    uint32_t type = 0, size = 0;
    EXPECT_EQ(Host_RegQueryValue(b, "V", &type, nullptr, &size), 0);
    Host_RegCloseKey(a);
    Host_RegCloseKey(b);
}

TEST_F(RegistryTest, DamagedLinesAreIgnoredAndNamesWithLineBreaksRefused) {
    // Fields are separated by tabs: K lines name a key, V lines give key, value name, type and the
    // data in hex. 6F6B00 is "ok" with its terminator; ZZ is not hex, so that value alone is lost
    // and its neighbours survive.
    mDir.Write("xdg/Silverdrome/registry.txt", "K\tSoftware\\X\nV\tSoftware\\X\tGood\t1\t6F6B00\n"
                                               "V\tSoftware\\X\tBad\t1\tZZ\ngarbage\nV\tshort\n");
    HostRegKey* key = nullptr;
    int created = -1;
    ASSERT_EQ(Host_RegCreateKey("Software\\X", &key, &created), 1);
    EXPECT_EQ(created, 0);
    char buf[8];
    uint32_t type = 0, size = sizeof buf;
    ASSERT_EQ(Host_RegQueryValue(key, "Good", &type, buf, &size), 1);
    EXPECT_STREQ(buf, "ok");
    EXPECT_EQ(Host_RegQueryValue(key, "Bad", &type, buf, &size), 0);
    // Records end at a line break, so a name containing one would split its record in two.
    EXPECT_EQ(Host_RegSetValue(key, "Two\nLines", kRegString, "x", 2), 0);
    Host_RegCloseKey(key);
}

TEST_F(RegistryTest, AnUnwritableStoreRefusesToCreateAKey) {
    // A plain file in the folder's place blocks creation for every user, root included, which
    // permission bits would not.
    mDir.Write("xdg", "a file where the folder should be");
    HostRegKey* key = nullptr;
    EXPECT_EQ(Host_RegCreateKey("Software\\Silverdrome\\Silverdrome", &key, nullptr), 0);
    EXPECT_EQ(key, nullptr);
}

} // namespace registry_test
