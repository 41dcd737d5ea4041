// What an atomic export does to the file it replaces: permissions and owner kept, a symbolic link
// kept and its target replaced, stale temporaries of interrupted writes removed, and chunk base
// names kept inside their folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "analysis/AnalysisFixtures.h"
#include "analysis/AtomicFileWriter.h"
#include "analysis/export/SafeExporter.h"

namespace {
namespace fs = std::filesystem;

struct stat statusOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

void exportTo(const DatasetPtr& dataset, const fs::path& destination) {
    SafeExporter::exportDataset(*dataset, std::nullopt, destination.string(), ExportFormat::csv, true);
}
}  // namespace

TEST(AtomicWriteSafety, ReplacingAFileKeepsItsPermissions) {
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "t.csv", "a\n1\n");
    for (mode_t mode : std::initializer_list<mode_t>{0600, 0640, 0604, 0755}) {
        const fs::path destination = dir.write("out.csv", "old\n");
        ASSERT_EQ(::chmod(destination.c_str(), mode), 0);
        exportTo(dataset, destination);
        EXPECT_EQ(statusOf(destination).st_mode & 0777, mode) << std::oct << mode;
        EXPECT_EQ(readFile(destination), "a\n1\n");
    }
    // A new file gets the usual permissions of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    exportTo(dataset, dir.path() / "new.csv");
    EXPECT_EQ(statusOf(dir.path() / "new.csv").st_mode & 0777, 0666 & ~mask);
}

TEST(AtomicWriteSafety, ReplacingAFileKeepsItsOwnerWhenAllowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a file to another user";
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "t.csv", "a\n1\n");
    const fs::path destination = dir.write("out.csv", "old\n");
    ASSERT_EQ(::chown(destination.c_str(), 4321, 4321), 0);
    exportTo(dataset, destination);
    EXPECT_EQ(statusOf(destination).st_uid, 4321u);
    EXPECT_EQ(statusOf(destination).st_gid, 4321u);
}

TEST(AtomicWriteSafety, ASymbolicLinkStaysAndItsTargetIsReplaced) {
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "t.csv", "a\n1\n");
    fs::create_directories(dir.path() / "real");
    const fs::path target = dir.write("real/target.csv", "old\n");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    fs::create_symlink("real/target.csv", dir.path() / "relative.csv");
    fs::create_symlink(dir.path() / "relative.csv", dir.path() / "chain.csv");  // a link to a link
    fs::create_symlink(dir.path() / "real" / "missing.csv", dir.path() / "dangling.csv");

    exportTo(dataset, dir.path() / "chain.csv");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "chain.csv"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "relative.csv"));
    EXPECT_EQ(readFile(target), "a\n1\n");
    EXPECT_EQ(statusOf(target).st_mode & 0777, 0600u);

    exportTo(dataset, dir.path() / "dangling.csv");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.csv"));
    EXPECT_EQ(readFile(dir.path() / "real" / "missing.csv"), "a\n1\n");
    // No temporary is left in either folder.
    for (const fs::path& folder : {dir.path(), dir.path() / "real"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
        }
    }
}

TEST(AtomicWriteSafety, AnExportRemovesStaleTemporariesOfItsOwnNaming) {
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "t.csv", "a\n1\n2\n");
    const auto makeFile = [&](const std::string& name, int ageSeconds) {
        const fs::path path = dir.write(name, "partial");
        const timespec times[2] = {{time(nullptr) - ageSeconds, 0}, {time(nullptr) - ageSeconds, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    makeFile(".out.csv.tmp-4242-1-1a2b3c", 2 * 3600);     // interrupted two hours ago: removed
    makeFile(".out.csv.tmp-4243-7-ff", 60);               // a minute old, maybe still written: kept
    makeFile(".out.csv.tmp-backup", 2 * 3600);            // not our naming: kept
    makeFile(".other.csv.tmp-4242-2-abc", 2 * 3600);      // another destination: kept
    makeFile(".t_part001.csv.tmp-4242-3-abc", 2 * 3600);  // a chunk of base name t: removed by a split
    exportTo(dataset, dir.path() / "out.csv");
    EXPECT_FALSE(fs::exists(dir.path() / ".out.csv.tmp-4242-1-1a2b3c"));
    EXPECT_TRUE(fs::exists(dir.path() / ".out.csv.tmp-4243-7-ff"));
    EXPECT_TRUE(fs::exists(dir.path() / ".out.csv.tmp-backup"));
    EXPECT_TRUE(fs::exists(dir.path() / ".other.csv.tmp-4242-2-abc"));
    SafeExporter::splitExport(*dataset, std::nullopt, dir.path().string(), "t", 1, ExportFormat::csv, true);
    EXPECT_FALSE(fs::exists(dir.path() / ".t_part001.csv.tmp-4242-3-abc"));
    EXPECT_TRUE(fs::exists(dir.path() / ".other.csv.tmp-4242-2-abc"));
}

TEST(AtomicWriteSafety, UnfinishedTemporariesCanBeRemovedAtOnce) {
    TempDir dir;
    AtomicFileWriter first((dir.path() / "a.csv").string());
    AtomicFileWriter second((dir.path() / "b.csv").string());
    first.write("x");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    removeUnfinishedTemporaryFiles();  // what the command line's signal handler does
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

TEST(AtomicWriteSafety, ADestinationPathNearTheLengthLimitCanBeWritten) {
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "t.csv", "a\n1\n");
    // Folders of 200 characters down to a path of 4,089 with a name of 60: the temporary's
    // suffix must not push its path past PATH_MAX (4,096 with the final zero).
    fs::path folder = dir.path();
    while (folder.string().size() + 1 + 200 + 1 + 60 < 4089) folder /= std::string(200, 'f');
    const std::size_t lastFolder = 4089 - folder.string().size() - 1 - 1 - 60;
    folder /= std::string(lastFolder, 'g');
    fs::create_directories(folder);
    const fs::path destination = folder / (std::string(56, 'n') + ".csv");
    ASSERT_EQ(destination.string().size(), 4089u);
    exportTo(dataset, destination);
    EXPECT_EQ(readFile(destination), "a\n1\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no temporary left";
}

TEST(AtomicWriteSafety, ABaseNameWithAPathSeparatorIsRefused) {
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "t.csv", "a\n1\n");
    const std::string folder = (dir.path() / "parts").string();
    for (const std::string name : {"../x", "../../x", "a/b", "/tmp/x"}) {
        EXPECT_THROW(SafeExporter::splitExport(*dataset, std::nullopt, folder, name, 1, ExportFormat::csv, true),
                     SafeExporter::InvalidBaseName)
            << name;
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(dir.path() / "x_part001.csv"));
    // Dots alone stay inside the folder and are allowed.
    EXPECT_EQ(SafeExporter::splitExport(*dataset, std::nullopt, folder, "..", 1, ExportFormat::csv, true),
              (std::vector<std::string>{folder + "/.._part001.csv"}));
}
