// LoadStringA: at most bufferMax - 1 characters and a NUL, the number of
// characters copied as the answer, 0 and an empty buffer for a missing or
// empty string.
#include <cstring>
#include <string>

#include "test_module_fixture.h"

namespace {

std::string Digits(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

class LoadString : public TestModuleSuite {};

TEST_F(LoadString, CopiesAndTruncatesByTheBufferSize) {
  struct Case {
    UINT id;
    int bufferMax;
    std::string expected;
  };
  const Case cases[] = {
      {1, 256, "Short"},
      {1, 6, "Short"},    // exactly the text and its NUL
      {1, 5, "Shor"},     // one short: the NUL takes the last place
      {1, 2, "S"},
      {1, 1, ""},
      {3, 256, Digits(255)},  // the 300-character string, as the modules' 256-byte buffer takes it
      {3, 301, Digits(300)},
      {4, 256, ""},        // an empty string copies nothing
      {99, 256, ""},       // no such string
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("string " + std::to_string(c.id) + ", buffer " + std::to_string(c.bufferMax));
    char buffer[512];
    std::memset(buffer, 'x', sizeof buffer);
    const int copied = LoadStringA(Instance(), c.id, buffer, c.bufferMax);
    EXPECT_EQ(copied, static_cast<int>(c.expected.size()));
    EXPECT_EQ(std::string(buffer), c.expected);
    // Nothing is written past the terminating NUL.
    EXPECT_EQ(buffer[c.expected.size() + 1], 'x');
  }
}

TEST_F(LoadString, NeedsAModuleThatHasTheTable) {
  char buffer[16] = "unchanged";
  EXPECT_EQ(LoadStringA(nullptr, 1, buffer, sizeof buffer), 0);
  EXPECT_EQ(LoadStringA(Instance(), 1, nullptr, 16), 0);

  // A table linked into the program gets a handle of its own while registered.
  const ResourceString strings[] = {{7, "registered"}};
  const ModuleResourceTable table = {strings, 1, nullptr, 0};
  HINSTANCE own = HeadlessRegisterModule(&table);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(LoadStringA(own, 7, buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "registered");
  EXPECT_EQ(LoadStringA(own, 1, buffer, sizeof buffer), 0);  // not the loaded module's strings
  HeadlessUnregisterModule(own);
  EXPECT_EQ(LoadStringA(own, 7, buffer, sizeof buffer), 0);
}

}  // namespace
