/*
 * Tests that WriteFileWhole leaves the new contents and no temporary, that symbolic links at the
 * target or at the temporary's name are replaced or removed rather than written through, and that
 * failures leave the old file and give the expected one-line message. Contents reads a file back
 * byte for byte, following links.
 */
#include "common/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/test_files.h"

namespace hamsim {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WriteFileWholeTest, ReplacesTheFileAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir.Write("summary.txt", "old");
  std::string err;
  ASSERT_TRUE(WriteFileWhole(path, "new text\n", &err)) << err;
  EXPECT_EQ(Contents(path), "new text\n");
  EXPECT_FALSE(fs::exists(PartialName(path)));
}

TEST(WriteFileWholeTest, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
  TempDir dir;
  const std::string input = dir.Write("house.toml", "the building");
  const fs::path link = dir.path / "summary.csv";
  fs::create_symlink(input, link);
  std::string err;
  // The rename replaces the link with a regular file; the file it pointed to keeps its text.
  ASSERT_TRUE(WriteFileWhole(link.string(), "figures", &err)) << err;
  EXPECT_EQ(Contents(input), "the building");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(Contents(link), "figures");
}

TEST(WriteFileWholeTest, ALinkInTheTemporarysPlaceIsNotFollowed) {
  TempDir dir;
  const std::string input = dir.Write("weather.dat", "the weather");
  const std::string path = (dir.path / "report.html").string();
  // ClearPath removes this link before the temporary is created anew.
  fs::create_symlink(input, PartialName(path));
  std::string err;
  ASSERT_TRUE(WriteFileWhole(path, "page", &err)) << err;
  EXPECT_EQ(Contents(input), "the weather");
  EXPECT_EQ(Contents(path), "page");
}

TEST(WriteFileWholeTest, AFailureLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  // A folder in the temporary's place: nothing can be written.
  const std::string path = dir.Write("summary.txt", "old");
  // The message names the temporary, since ClearPath reports the path it was given.
  fs::create_directory(PartialName(path));
  std::string err;
  EXPECT_FALSE(WriteFileWhole(path, "new", &err));
  EXPECT_EQ(err, PartialName(path) + ": is a folder, where the run writes a file");
  EXPECT_EQ(Contents(path), "old");

  // ClearPath finds nothing there and succeeds; the open then fails, and the message names the
  // target.
  const std::string missing = (dir.path / "no-such-folder" / "x.txt").string();
  EXPECT_FALSE(WriteFileWhole(missing, "new", &err));
  EXPECT_EQ(err, missing + ": cannot write the file (No such file or directory)");
}

TEST(ClearPathTest, RemovesALinkButNotWhatItPointsTo) {
  TempDir dir;
  const std::string input = dir.Write("t.dat", "control");
  const fs::path link = dir.path / "result.txt.partial";
  fs::create_symlink(input, link);
  std::string err;
  ASSERT_TRUE(ClearPath(link.string(), &err)) << err;
  // symlink_status looks at the link itself; exists on the plain path would follow it to the file,
  // which remains.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_EQ(Contents(input), "control");
  // An empty place counts as cleared.
  EXPECT_TRUE(ClearPath((dir.path / "nothing").string(), &err)) << err;
}

}  // namespace
}  // namespace hamsim
