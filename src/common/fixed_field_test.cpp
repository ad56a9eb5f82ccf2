#include "common/fixed_field.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/test_files.h"

namespace hamsim {
namespace {

struct RealCase {
  const char* text;
  int decimals;
  double expected;
};

TEST(FixedFieldTest, RealFieldsFollowTheFixedFormatConventions) {
  const RealCase cases[] = {
      {"        35", 6, 0.000035},   // implied decimal point before 6 digits
      {"       35.", 6, 35.0},       // an explicit point wins
      {"      1234", 1, 123.4},      // one implied decimal (the time step)
      {"    3600.0", 1, 3600.0},
      {"          ", 6, 0.0},        // all blank is zero
      {"", 6, 0.0},                  // beyond the end of a short line
      {" 1 2 . 5  ", 6, 12.5},       // blanks inside are ignored
      {"  -0.25   ", 6, -0.25},
      {"  +7.5    ", 6, 7.5},
      {"    1.5E-3", 6, 0.0015},
      {"    1.5d+2", 6, 150.0},
      {"    1.5D2 ", 6, 150.0},
      {"     1.5-3", 6, 0.0015},     // bare signed exponent
      {"     2.0+1", 6, 20.0},
      {"      15E2", 1, 150.0},      // implied decimals apply to the mantissa
      {"       .75", 6, 0.75},
      {"        -.", 6, 0.0},        // a lone sign and point read as empty
  };
  for (const RealCase& c : cases) {
    double value = -1;
    ASSERT_TRUE(ParseFixedReal(c.text, c.decimals, &value)) << c.text;
    EXPECT_NEAR(value, c.expected, 1e-12 * (1 + std::abs(c.expected)))
        << '"' << c.text << '"';
  }
}

TEST(FixedFieldTest, RealFieldsRejectText) {
  for (const char* text : {"abc", "1.2.3", "1,5", "1.5E", "E5", "1.5e+",
                           "12x", "1e99999"}) {
    double value = 0;
    EXPECT_FALSE(ParseFixedReal(text, 6, &value)) << text;
  }
}

TEST(FixedFieldTest, IntegerFields) {
  const std::pair<const char*, int> good[] = {
      {"  42", 42}, {" -7 ", -7}, {"+ 3", 3}, {"    ", 0}, {"", 0},
      {"1 0 0", 100}, {"-2147483648", -2147483647 - 1}};
  for (const auto& [text, expected] : good) {
    int value = -1;
    ASSERT_TRUE(ParseFixedInt(text, &value)) << text;
    EXPECT_EQ(value, expected) << text;
  }
  for (const char* text : {"4.0", "x", "1-", "99999999999", "--1"}) {
    int value = 0;
    EXPECT_FALSE(ParseFixedInt(text, &value)) << text;
  }
}

TEST(FixedFieldTest, ShortLinesCountAsPaddedWithBlanks) {
  EXPECT_EQ(FieldText("abcdef", 3, 4), "cd");
  EXPECT_EQ(FieldText("abcdef", 5, 10), "ef");
  EXPECT_EQ(FieldText("abc", 5, 10), "");
}

TEST(FixedFieldTest, ErrorsNameFileLineColumnsFieldAndText) {
  const std::string path = "walls.dat";
  InputFile file;
  std::string err;
  OpenInputText(file, path, "first\n    12  x4\n");
  ASSERT_TRUE(NextLine(file, "a record", &err));
  ASSERT_TRUE(NextLine(file, "a record", &err));
  int value = 0;
  EXPECT_TRUE(ReadInt(file, 1, 6, {"count"}, &value, &err));
  EXPECT_EQ(value, 12);
  float real = 0;
  EXPECT_FALSE(
      ReadReal(file, 7, 10, 2, {"thickness of layer", 3}, &real, &err));
  EXPECT_EQ(err, path + ", line 2, columns 7-10 (thickness of layer 3): "
                        "not a number: \"  x4\"");

  EXPECT_FALSE(NextLine(file, "the layer lines of construction 1", &err));
  EXPECT_EQ(err, path + ": the file ends after line 2; still required: the "
                        "layer lines of construction 1");
}

// Read from a file on disk: the same lines as from text.
TEST(FixedFieldTest, TextFieldsLoseTrailingBlanksAndLineEnds) {
  TempDir dir;
  const std::string path = dir.Write("t.dat", "label     result.txt     \r\n");
  InputFile file;
  std::string err;
  ASSERT_TRUE(OpenInputFile(file, path, &err));
  ASSERT_TRUE(NextLine(file, "a line", &err));
  EXPECT_EQ(ReadText(file, 11, 30), "result.txt");
  EXPECT_EQ(ReadText(file, 1, 10), "label");
}

TEST(FixedFieldTest, ControlCharactersInAMessageAreShownAsCodes) {
  // A carriage return inside a field would otherwise break the one line
  // of the report, or hide the text before it on a terminal.
  InputFile file;
  std::string err;
  OpenInputText(file, "weather.dat", std::string("12\r4\0x  \t\r\n", 10));
  ASSERT_TRUE(NextLine(file, "a line", &err));
  int value = 0;
  EXPECT_FALSE(ReadInt(file, 1, 6, {"value"}, &value, &err));
  EXPECT_NE(err.find(": not an integer: \"12\\x0D4\\x00x\""), std::string::npos)
      << err;
  EXPECT_EQ(err.find_first_of(std::string("\r\n\t\0", 4)), std::string::npos);
  EXPECT_EQ(PrintableText("a\x7f\x1b b\xe9"), "a\\x7F\\x1B b\xe9");
}

TEST(FixedFieldTest, ADirectoryIsNoInputFile) {
  TempDir dir;
  InputFile file;
  std::string err;
  EXPECT_FALSE(OpenInputFile(file, dir.path.string(), &err));
  EXPECT_EQ(err, dir.path.string() + ": is a directory, not a file");
}

// Input that is no file is refused before a byte is read: a FIFO without a
// writer would wait for ever, /dev/zero never end.
TEST(FixedFieldTest, OnlyRegularFilesOfBoundedSizeAreInputFiles) {
  TempDir dir;
  const std::string fifo = (dir.path / "weather.dat").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir.Write("big.toml", std::string(3 << 20, 'x'));
  const std::string small = dir.Write("small.toml", "a = 1\n");
  const struct {
    std::string name;
    std::uintmax_t most;
    std::string message;  // empty: accepted
  } cases[] = {
      {fifo, kMaxInputFileBytes, fifo + ": is a FIFO (a named pipe), not a file"},
      {"/dev/zero", kMaxInputFileBytes, "/dev/zero: is a character device, not a file"},
      {big, std::uintmax_t{2} << 20, big + ": holds 3 MB, more than the 2 MB an input file may hold"},
      {big, kMaxInputFileBytes, ""},
      {small, kMaxInputFileBytes, ""},
  };
  for (const auto& c : cases) {
    InputFile file;
    std::string err;
    EXPECT_EQ(OpenInputFile(file, c.name, &err, c.most), c.message.empty())
        << c.name;
    EXPECT_EQ(err, c.message);
  }
  std::string text, err;
  ASSERT_TRUE(ReadInputText(small, &text, &err)) << err;
  EXPECT_EQ(text, "a = 1\n");
  EXPECT_FALSE(ReadInputText(fifo, &text, &err));
}

TEST(FixedFieldTest, MissingFileIsReported) {
  InputFile file;
  std::string err;
  EXPECT_FALSE(OpenInputFile(file, "/nonexistent/dir/weather.dat", &err));
  EXPECT_EQ(err,
            "/nonexistent/dir/weather.dat: cannot open the file for reading "
            "(No such file or directory)");
}

}  // namespace
}  // namespace hamsim
