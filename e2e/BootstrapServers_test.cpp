// A run with "DownloadRootURL" rewrites the bootstrap download locations in the store, every
// run, keeping other locations alone.
#include "e2e/E2eSupport.h"

namespace e2e {
namespace {

class BootstrapServersTest : public PolicyWorldTest {
 protected:
  std::string Ini() const { return ReadFile(ConfigIni()); }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(BootstrapServersTest, DownloadRootOfTwoAddressesGivesTwoBootstrapLocations) {
  WriteFile(ConfigIni(),
            "[Quillmarsh\\Common\\DownloadSettings\\Main]\n"
            "Protocol=http\nHost=main.example\nPriority=10\n");
  ASSERT_EQ(Run({"-o", "DownloadRootURL=http://a.example/root;https://b.example:8443/r2", "-o",
                 "GeneratePolicyOnly=True"}),
            0);
  std::string ini = Ini();
  EXPECT_TRUE(Has(ini, "DownloadSettings\\Bootstrap Server 1]")) << ini;
  EXPECT_TRUE(Has(ini, "DownloadSettings\\Bootstrap Server 2]")) << ini;
  EXPECT_TRUE(Has(ini, "Host=a.example")) << ini;
  EXPECT_TRUE(Has(ini, "Host=b.example")) << ini;
  EXPECT_TRUE(Has(ini, "Host=main.example")) << ini;

  // One address next time: the second location goes, the other names stay.
  ASSERT_EQ(Run({"-o", "DownloadRootURL=http://c.example/x", "-o", "GeneratePolicyOnly=True"}), 0);
  ini = Ini();
  EXPECT_TRUE(Has(ini, "DownloadSettings\\Bootstrap Server 1]")) << ini;
  EXPECT_FALSE(Has(ini, "Bootstrap Server 2")) << ini;
  EXPECT_TRUE(Has(ini, "Host=c.example")) << ini;
  EXPECT_FALSE(Has(ini, "Host=b.example")) << ini;
  EXPECT_TRUE(Has(ini, "Host=main.example")) << ini;

  // The same again changes nothing on disk.
  struct stat before {};
  ASSERT_EQ(::stat(ConfigIni().c_str(), &before), 0);
  ASSERT_EQ(Run({"-o", "DownloadRootURL=http://c.example/x", "-o", "GeneratePolicyOnly=True"}), 0);
  struct stat after {};
  ASSERT_EQ(::stat(ConfigIni().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(BootstrapServersTest, PasswordIsStoredEncryptedAndNeverLogged) {
  ASSERT_EQ(Run({"-o", "DownloadRootURL=http://user:s3cret@a.example/root", "-o",
                 "GeneratePolicyOnly=True"}),
            0);
  const std::string ini = Ini();
  EXPECT_TRUE(Has(ini, "Password=!A")) << ini;
  EXPECT_FALSE(Has(ini, "s3cret")) << ini;
  EXPECT_FALSE(Has(ReadFile(LogFile()), "s3cret"));
}

}  // namespace
}  // namespace e2e
