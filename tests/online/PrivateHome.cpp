// The online tests log in and out and keep friends lists, which write the player's data and the
// progress save: the whole program runs with a home and data folders of its own, made before any
// test reads a path and removed when the program ends.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace online_private_home {

struct PrivateHome {
    PrivateHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pb-online-home-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder = pattern;
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    }
    ~PrivateHome() {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
} gHome;

} // namespace online_private_home
