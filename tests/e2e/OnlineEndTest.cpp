// The real program (the test build's, under the sanitizers) online against the stand-in service
// and then ended by SIGTERM: it starts with the account's stored session and a score that an
// earlier game could not post; the score goes to the leaderboards as soon as the service answers;
// then a SIGTERM ends the program with exit code 0 within seconds and no sanitizer report, with
// the service answering and with the service gone away (the leaderboard interface connected, its
// reply buffer holding what the failed request left).

#include "online/OnlineStandIn.h"
#include "support/XSession.h"

#include "online/OnlineSession.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace online_end_test {

using namespace x_session;

class OnlineEndTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pbonline.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder = pattern;
        const std::filesystem::path data = std::filesystem::path(PB_BINARY_DIR) / "data";
        ASSERT_TRUE(std::filesystem::exists(data / "PC11" / "Resource" / "TableDefines.rez"))
            << "build demo_data";
        std::filesystem::copy(data, mFolder, std::filesystem::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure())
            std::filesystem::remove_all(mFolder, ignored);
        else
            std::printf("The program's folder and output: %s\n", mFolder.c_str());
    }

    // The program headless in the folder (its own home, configuration and data folders).
    pid_t Start() {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("SDL_", 0) == 0 || entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0 ||
                entry.rfind("ASAN_OPTIONS=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        for (const std::string& e :
             {"HOME=" + mFolder + "/home", "XDG_CONFIG_HOME=" + mFolder + "/config",
              "XDG_DATA_HOME=" + mFolder + "/data", std::string("SDL_VIDEODRIVER=offscreen"),
              std::string("SDL_AUDIODRIVER=dummy"), std::string("LIBGL_ALWAYS_SOFTWARE=1"),
              std::string("ASAN_OPTIONS=detect_leaks=0")})
            env.push_back(e);
        return Spawn({std::string(PB_BINARY_DIR) + "/pinball"}, &env, mFolder + "/stdout.txt",
                     mFolder + "/stderr.txt", mFolder);
    }
    std::string Log() const { return ReadFile(mFolder + "/Log.txt"); }
    bool WaitForLog(const std::string& line, int seconds, pid_t pid) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            if (Log().find(line) != std::string::npos) return true;
            if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
            Sleep(200);
        }
        return false;
    }
    // SIGTERM, then the exit code (-1 when the program was still running after the seconds).
    int Terminate(pid_t pid, int seconds) {
        kill(pid, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(-pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                return -1;
            }
            Sleep(20);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string mFolder;
};

TEST_F(OnlineEndTest, AfterOnlinePlaySigtermEndsTheProgramCleanly) {
    OnlineStandIn* service = OnlineStandIn::Get();
    ASSERT_NE(service, nullptr) << OnlineStandIn::Error();
    service->Sql("leaderboards", "DELETE FROM users");
    service->Sql("leaderboards", "DELETE FROM sdm_Stourvale_all_fwd");
    ASSERT_TRUE(service->AddAccount(7171, "Eve", "eve@x.org", "eve's password"));
    const std::string settings = ReadFile(service->Dir() + "/online.cfg");
    for (const bool away : {false, true}) {
        SCOPED_TRACE(away ? "the service gone away" : "the service answering");
        // The account's session as a login stores it, and a score an earlier game could not post.
        ASSERT_TRUE(service->LogIn(7171));
        const std::string token = OnlineSession_Header().substr(22);
        OnlineSession_Forget();
        const std::string save = mFolder + "/data/Silverdrome/";
        WriteFile(save + "OnlineSession.txt",
                  "userID=7171\nexpires=" + std::to_string(std::time(nullptr) + 3000) + "\ntoken=" + token +
                      "\n");
        std::filesystem::permissions(save + "OnlineSession.txt", std::filesystem::perms::owner_read |
                                                                     std::filesystem::perms::owner_write);
        WriteFile(save + "OnlineScores.txt",
                  away ? "7171 sdm_Stourvale_all 1357\n" : "7171 sdm_Stourvale_all 2468\n");
        std::string config = settings;
        if (away) {
            // Nothing listens at this address: every request fails at once.
            const size_t at = config.find("ServiceAddress=");
            ASSERT_NE(at, std::string::npos);
            config.replace(at, config.find('\n', at) - at, "ServiceAddress=https://127.0.0.1:1");
        }
        WriteFile(mFolder + "/config/Silverdrome/online.cfg", config);

        const pid_t pid = Start();
        ASSERT_GT(pid, 0);
        if (!away) {
            ASSERT_TRUE(WaitForLog("kept scores were posted", 300, pid)) << Log();
            EXPECT_EQ(
                service->Sql("leaderboards", "SELECT hiscore FROM sdm_Stourvale_all_fwd WHERE userid=7171"),
                "2468");
        } else {
            ASSERT_TRUE(WaitForLog("WebPostRequest", 300, pid)) << Log();
            Sleep(1000); // the worker's request over
        }
        const int code = Terminate(pid, 5);
        EXPECT_EQ(code, 0) << "-1: still running 5 s after SIGTERM";
        const std::string errors = ReadFile(mFolder + "/stderr.txt");
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
        EXPECT_NE(Log().find("Quit requested by SIGTERM"), std::string::npos);
        if (away)
            EXPECT_NE(ReadFile(save + "OnlineScores.txt").find("1357"), std::string::npos) << "still kept";
    }
}

} // namespace online_end_test
