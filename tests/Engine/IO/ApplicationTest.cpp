#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "Engine/IO/Application.h"
#include "Support/ScopedEnvironmentVariable.h"
#include "Support/TestFolder.h"

using Engine::Application;
namespace fs = std::filesystem;

namespace {

// A cache home of the test's own; an instance folder of another process is stood in for by a
// lock this test holds on that folder's lock file, which conflicts as another process's would.
class ApplicationTest : public ::testing::Test {
protected:
    ~ApplicationTest() override {
        for (int fd : m_locks)
            ::close(fd);
    }

    fs::path Instances() const { return m_home / "orvex" / "instances"; }

    // An instance folder with a lock file and the given files; running: its lock is held.
    fs::path OtherInstance(const std::string& name, bool running, const std::vector<std::string>& files) {
        const fs::path folder = Instances() / name;
        fs::create_directories(folder);
        const int fd = ::open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        if (running) {
            EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        }
        m_locks.push_back(fd);
        for (const std::string& file : files)
            std::ofstream(folder / file) << file;
        return folder;
    }

    static bool CanLock(const fs::path& lockFile) {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return locked;
    }

    std::vector<fs::path> Swept() {
        std::vector<fs::path> folders;
        Application::SweepEndedInstances([&](const fs::path& folder) {
            folders.push_back(folder.filename());
            for (const fs::directory_entry& entry : fs::directory_iterator(folder))
                if (entry.path().extension() == ".ply")
                    fs::remove(entry.path());
        });
        return folders;
    }

    TestFolder m_folder;
    const fs::path m_home = m_folder.Path();
    ScopedEnvironmentVariable m_cacheHome{"XDG_CACHE_HOME", m_home.c_str()};
    std::vector<int> m_locks;
};

} // namespace

TEST_F(ApplicationTest, EachInstanceHoldsAFolderOfItsOwnUnderTheSharedOne) {
    const std::string pid = std::to_string(::getpid());
    // A folder of this process's name still held: another instance (a reused process id
    // elsewhere, or a sweep under way) has it.
    OtherInstance(pid, true, {"streamed_scene.ply"});

    const fs::path own = Application::TemporaryCachePath();
    EXPECT_EQ(own, Instances() / (pid + "-1"));
    EXPECT_TRUE(fs::is_directory(own));
    EXPECT_FALSE(CanLock(own / "instance.lock")) << "held for as long as the process runs";
    EXPECT_EQ(Application::TemporaryCachePath(), own) << "the same folder for the whole run";
    EXPECT_TRUE(fs::exists(Instances() / pid / "streamed_scene.ply")) << "the other's files untouched";
    EXPECT_EQ(Application::SharedCachePath(), m_home / "orvex");
}

TEST_F(ApplicationTest, OnlyFoldersOfEndedInstancesAreSweptAndRemovedWhenEmpty) {
    const fs::path running = OtherInstance("101", true, {"streamed_scene.ply"});
    const fs::path ended = OtherInstance("102", false, {"streamed_scene.ply"});
    const fs::path endedWithMore = OtherInstance("103", false, {"streamed_scene.ply", "notes.png"});
    fs::create_directories(Instances() / "104"); // no lock file: an instance setting it up
    const fs::path own = Application::TemporaryCachePath();
    std::ofstream(own / "downloaded_package.ply") << "mine";

    EXPECT_EQ(Swept(), (std::vector<fs::path>{"102", "103"}));
    EXPECT_TRUE(fs::exists(running / "streamed_scene.ply"));
    EXPECT_FALSE(fs::exists(ended)) << "emptied by the sweep: removed with its lock file";
    EXPECT_FALSE(fs::exists(endedWithMore / "streamed_scene.ply"));
    EXPECT_TRUE(fs::exists(endedWithMore / "notes.png")) << "what the sweep leaves stays, and its folder";
    EXPECT_TRUE(fs::is_directory(Instances() / "104"));
    EXPECT_TRUE(fs::exists(own / "downloaded_package.ply")) << "never its own folder";

    // The running one ends: its lock goes with it.
    ::close(m_locks.front());
    m_locks.erase(m_locks.begin());
    EXPECT_EQ(Swept(), (std::vector<fs::path>{"101", "103"}));
    EXPECT_FALSE(fs::exists(running));
}

TEST_F(ApplicationTest, ANewCacheHomeGetsANewInstanceFolder) {
    const fs::path first = Application::TemporaryCachePath();
    const fs::path otherHome = m_home / "other-home";
    ::setenv("XDG_CACHE_HOME", otherHome.c_str(), 1);
    const fs::path second = Application::TemporaryCachePath();
    EXPECT_EQ(second.parent_path(), otherHome / "orvex" / "instances");
    EXPECT_TRUE(CanLock(first / "instance.lock")) << "the folder under the old home is let go";
    EXPECT_FALSE(CanLock(second / "instance.lock"));
}

TEST_F(ApplicationTest, ALinkInTheInstancesFolderIsNeverTakenForAnInstanceFolder) {
    // Folders elsewhere that look like an ended instance's, reached through links in the
    // instances folder: one under another name, one under this process's own.
    const fs::path elsewhere = m_home / "scenes";
    const fs::path mine = m_home / "my-scenes";
    for (const fs::path& target : {elsewhere, mine}) {
        fs::create_directories(target);
        std::ofstream(target / "instance.lock");
        std::ofstream(target / "garden.ply") << "kept";
    }
    fs::create_directories(Instances());
    fs::create_directory_symlink(elsewhere, Instances() / "201");
    const std::string pid = std::to_string(::getpid());
    fs::create_directory_symlink(mine, Instances() / pid);

    const fs::path own = Application::TemporaryCachePath();
    EXPECT_EQ(own, Instances() / (pid + "-1")) << "not the folder the link leads to";
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(own)));

    EXPECT_EQ(Swept(), std::vector<fs::path>{});
    for (const fs::path& target : {elsewhere, mine}) {
        EXPECT_TRUE(fs::exists(target / "garden.ply")) << target;
        EXPECT_TRUE(fs::exists(target / "instance.lock")) << target;
    }
    EXPECT_TRUE(fs::is_symlink(Instances() / "201"));
}
