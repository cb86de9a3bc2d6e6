// The number and path rules each tool used to write out for itself.
#include <gtest/gtest.h>

#include <climits>

#include "number_text.h"
#include "path_names.h"

namespace {

// Leading blanks are accepted but trailing ones are not. The base decides what a leading zero
// means: "010" is 10 in base 10 and 8 with ANY_BASE, where "08" fails because 8 is no octal digit.
TEST(ToolNumbers, TheWholeTextIsOneNumberInRange) {
  struct Case {
    const char* text;
    int base;
    bool ok;
    long long value;
  } cases[] = {
      {"42", 10, true, 42},          {" 7", 10, true, 7},           {"-13", 10, true, -13},
      {"", 10, false, 0},            {"12x", 10, false, 0},         {"3 ", 10, false, 0},
      {"0x10", 10, false, 0},        {"0x10", ANY_BASE, true, 16},  {"010", 10, true, 10},
      {"010", ANY_BASE, true, 8},    {"08", ANY_BASE, false, 0},    {"101", 10, false, 0},
      {"-101", 10, false, 0},        {"99999999999999999999", 10, false, 0},
  };
  for (const Case& c : cases) {
    // The result is compared only after success, so the test sets no rule for what a refused text
    // leaves in it.
    long long value = -1;
    EXPECT_EQ(ParseInt(c.text, -100, 100, &value, c.base), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    // The same cases again with an int result, which must agree with the long long one.
    int narrow = -1;
    EXPECT_EQ(ParseInt(c.text, -100, 100, &narrow, c.base), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(narrow, c.value) << c.text;
    }
  }
  int value = 0;
  EXPECT_TRUE(ParseInt("2147483647", INT_MIN, INT_MAX, &value));
  EXPECT_EQ(value, INT_MAX);
  // One above INT_MAX must be refused, not wrapped to a negative number.
  EXPECT_FALSE(ParseInt("2147483648", INT_MIN, INT_MAX, &value));
}

// Only a dot in the last path component counts, and not one that starts it: "a.d/b" and
// "a/.hidden" stay whole, while "a/b.tar.gz" loses just ".gz".
TEST(ToolPathNames, NamesAndExtensions) {
  struct Case {
    const char* path;
    const char* base;
    const char* withoutExtension;
  } cases[] = {
      {"a/b.jpg", "b.jpg", "a/b"},       {"b.jpg", "b.jpg", "b"},          {"a.d/b", "b", "a.d/b"},
      {"a/.hidden", ".hidden", "a/.hidden"}, {"a/b.tar.gz", "b.tar.gz", "a/b.tar"}, {"a/b.", "b.", "a/b"},
      {"folder/", "", "folder/"},         {"/x/y.png", "y.png", "/x/y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaseName(c.path), c.base) << c.path;
    EXPECT_EQ(WithoutExtension(c.path), c.withoutExtension) << c.path;
  }
}

}  // namespace
