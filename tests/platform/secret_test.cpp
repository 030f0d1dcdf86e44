// Protected passwords: round trips, the key file, plain values, damaged and foreign values.
#include "platform/secret.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "tests/support/test_support.h"

namespace {

// Each test gets its own configuration folder, so its own key.
class Secret : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) saved_ = old, had_ = true;
    setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_)
      setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  bmtest::TempDir dir_;
  std::string saved_;
  bool had_ = false;
};

TEST_F(Secret, RoundTrips) {
  const std::string texts[] = {"fjord", "", "p\xE5ss w\xF6rd", std::string("a\0b", 3), std::string(116, 'x')};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    std::string p = platform::protect(t);
    ASSERT_FALSE(p.empty());
    EXPECT_TRUE(platform::is_protected(p));
    EXPECT_EQ(p.find(t.empty() ? "\x01" : t), std::string::npos);  // the text is not readable in it
    EXPECT_LE(p.size(), 5 + 4 * ((12 + t.size() + 16 + 2) / 3));
    std::string back;
    EXPECT_TRUE(platform::unprotect(p, &back));
    EXPECT_EQ(back, t);
  }
  // A 116-character password still fits the 200 characters of the PASSWORD field.
  EXPECT_LE(platform::protect(std::string(116, 'x')).size(), 200u);
}

TEST_F(Secret, KeyFileIsPrivateAndKept) {
  std::string a = platform::protect("one");
  std::string path = platform::secret_key_path();
  EXPECT_EQ(path, dir_.path() + "/brindlemarch/secret.key");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  std::string key = bmtest::read_file(path);
  std::string b = platform::protect("one");
  EXPECT_NE(a, b);  // a fresh nonce each time
  EXPECT_EQ(bmtest::read_file(path), key);
  std::string plain;
  EXPECT_TRUE(platform::unprotect(a, &plain));
  EXPECT_EQ(plain, "one");
}

TEST_F(Secret, PlainValuesAreTakenAsTheyAre) {
  const char* values[] = {"fjord", "", "BMP1", "bmp1:abc", " BMP1:x"};
  for (const char* v : values) {
    SCOPED_TRACE(v);
    std::string plain = "junk";
    EXPECT_FALSE(platform::is_protected(v));
    EXPECT_TRUE(platform::unprotect(v, &plain));
    EXPECT_EQ(plain, v);
  }
}

TEST_F(Secret, DamagedOrForeignValuesAreRefused) {
  std::string p = platform::protect("secret");
  std::string flipped = p;
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  const std::string bad[] = {flipped, p.substr(0, p.size() - 4), "BMP1:", "BMP1:!!!!", "BMP1:QUJD"};
  for (const std::string& v : bad) {
    SCOPED_TRACE(v);
    std::string plain = "junk";
    EXPECT_FALSE(platform::unprotect(v, &plain));
    EXPECT_EQ(plain, "");
  }
  // Another user's key (here: a new key) cannot open it.
  std::remove(platform::secret_key_path().c_str());
  platform::protect("other");
  std::string plain;
  EXPECT_FALSE(platform::unprotect(p, &plain));
}

TEST_F(Secret, AKeyOthersCanReadIsNotUsedNorReplaced) {
  platform::protect("x");
  std::string path = platform::secret_key_path();
  chmod(path.c_str(), 0644);
  std::string key = bmtest::read_file(path);
  EXPECT_EQ(platform::protect("y"), "");
  EXPECT_EQ(bmtest::read_file(path), key);
}

}  // namespace

TEST_F(Secret, KeyIsMadeOnAFreshHomeWithoutConfigurationFolder) {
  // XDG_CONFIG_HOME names a folder that does not exist yet.
  setenv("XDG_CONFIG_HOME", (dir_.path() + "/config").c_str(), 1);
  std::string plain;
  ASSERT_TRUE(platform::unprotect(platform::protect("pw"), &plain));
  EXPECT_EQ(plain, "pw");
  EXPECT_TRUE(bmtest::file_exists(dir_.path() + "/config/brindlemarch/secret.key"));
}
