#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "ShellFixture.h"

using namespace Engine;
using namespace ShellTest;

namespace {
class CacheSweepTest : public ShellFixture {
protected:
    void Put(const std::string& relative) { WriteAll(CacheFolder() / relative, "bytes of " + relative); }
    bool Has(const std::string& relative) const { return fs::exists(CacheFolder() / relative); }
};

// Sets or clears the immutable attribute, which keeps even root from deleting the file.
bool SetImmutable(const fs::path& path, bool immutable) {
    // Opening for reading is enough, as the attribute is changed through ioctl and not by writing
    // to the file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first so that just the immutable bit changes. File systems
    // without such attributes fail here, and the caller then gets false.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
} // namespace

TEST_F(CacheSweepTest, CreationDeletesEveryTopLevelSceneFileInAnyLetterCase) {
    // Each name matches by its extension (.ply, .zip or .tmp) or by containing streamed_scene or
    // downloaded_package, without regard to case.
    const std::vector<std::string> scene = {"streamed_scene.ply", "downloaded_package.tmp", "Garden.PLY",
                                            "archive.Zip", "partial.TMP", "old_streamed_scene_notes.txt",
                                            "DOWNLOADED_PACKAGE.bak"};
    // The bare name "ply" has no extension, "scene.ply.bak" ends in another one, and files in
    // subfolders are not visited even when their names match.
    const std::vector<std::string> kept = {"thumbnail.png", "notes.txt", "ply", "scene.ply.bak",
                                           "sub/streamed_scene.ply", "sub/x.zip"};
    for (const auto& name : scene)
        Put(name);
    for (const auto& name : kept)
        Put(name);

    AddLoader();

    for (const auto& name : scene)
        EXPECT_FALSE(Has(name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(Has(name)) << name;
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(CacheSweepTest, TheCallAndTheDisableStepSweepAgain) {
    AddLoader();
    // Written after the loader's creation, so the first sweep cannot be what deletes it.
    Put("streamed_scene.ply");
    Put("keep.png");
    loader->ClearCacheFolder();
    EXPECT_FALSE(Has("streamed_scene.ply"));
    Put("downloaded_package.tmp");
    loader->SetEnabled(false);
    EXPECT_FALSE(Has("downloaded_package.tmp"));
    EXPECT_TRUE(Has("keep.png"));
}

TEST_F(CacheSweepTest, AnEmptyOrFreshCacheFolderLogsNothing) {
    ASSERT_FALSE(fs::exists(folder / "cache-home"));
    AddLoader();
    loader->ClearCacheFolder();
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(CacheSweepTest, AFileThatCannotBeDeletedEndsTheSweepWithOneLine) {
    // Listed in name order: a.ply, b.ply (stuck), c.ply.
    for (const char* name : {"a.ply", "b.ply", "c.ply"})
        Put(name);
    const bool immutable = SetImmutable(CacheFolder() / "b.ply", true);
    // The second way to block deletion: removing a file needs write permission on its folder. Root
    // is not bound by that permission, so this works for other users alone.
    const bool readOnlyFolder = !immutable && ::geteuid() != 0;
    if (readOnlyFolder)
        fs::permissions(CacheFolder(), fs::perms::owner_write, fs::perm_options::remove);
    if (!immutable && !readOnlyFolder)
        GTEST_SKIP() << "as root without the right to make a file immutable, every file can be deleted";

    AddLoader();
    if (immutable) {
        // Undone before the checks, because the attribute would outlast the test and keep the file
        // from being removed.
        SetImmutable(CacheFolder() / "b.ply", false);
        EXPECT_FALSE(Has("a.ply")) << "visited before the stuck file";
    } else {
        // In this variant a.ply is already the first file that cannot be deleted, so nothing is
        // claimed about it.
        fs::permissions(CacheFolder(), fs::perms::owner_write, fs::perm_options::add);
    }
    EXPECT_TRUE(Has("b.ply"));
    EXPECT_TRUE(Has("c.ply")) << "the sweep ended at the first error";
    const std::vector<std::string> errors = Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("[Cache Cleanup Error] File::Delete(): cannot delete '")) << errors[0];
}

TEST_F(CacheSweepTest, OtherViewersFilesStayWhileTheyRunAndGoWhenTheyHaveEnded) {
    const fs::path shared = Engine::Application::SharedCachePath();
    const fs::path running = shared / "instances" / "running";
    const fs::path ended = shared / "instances" / "ended";
    for (const fs::path& other : {running, ended}) {
        WriteAll(other / "downloaded_package.tmp", "body");
        WriteAll(other / "instance.lock", "");
    }
    // The running viewer's lock, as its process holds it.
    const int lock = ::open((running / "instance.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    WriteAll(shared / "scene.ply", "a scene the user keeps in the cache folder");

    AddLoader();
    EXPECT_TRUE(fs::exists(running / "downloaded_package.tmp"));
    EXPECT_FALSE(fs::exists(ended)) << "its scene files swept, then the folder itself";
    EXPECT_TRUE(fs::exists(shared / "scene.ply"));

    ::close(lock);
    loader->ClearCacheFolder();
    EXPECT_FALSE(fs::exists(running));
    EXPECT_TRUE(log.Entries().empty());
}
