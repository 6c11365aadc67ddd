// The program starts without the cipher library and loads it only when a password is
// encrypted: from the installation's lib/ when the file there is trusted, else from the system.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include "e2e/E2eSupport.h"

namespace e2e {
namespace {

class CipherLibraryTest : public PolicyWorldTest {
 protected:
  void SetUp() override {
    PolicyWorldTest::SetUp();
    // A file the dynamic loader takes for the cipher library and then rejects: a program that
    // needs the library at start cannot start with this directory first in the search path.
    fs::create_directories(root_ / "broken");
    WriteFile(root_ / "broken/libcrypto.so.3", "not a shared object\n");
    env_["LD_LIBRARY_PATH"] = (root_ / "broken").string();
  }
  fs::path InstalledLibrary() const { return root_ / "install/lib/libcrypto.so.3"; }
  // The system's cipher library, where the dynamic loader finds it.
  static fs::path SystemLibrary() {
    void* handle = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return {};
    struct link_map* map = nullptr;
    fs::path path;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) path = map->l_name;
    ::dlclose(handle);
    return path;
  }
  int RunWithPassword() {
    return Run({"-o", "DownloadRootURL=http://user:s3cret@a.example/root", "-o",
                "GeneratePolicyOnly=True"});
  }
  std::string Ini() const { return ReadFile(ConfigIni()); }
};

TEST_F(CipherLibraryTest, RunWithoutPasswordsNeverLoadsTheLibrary) {
  EXPECT_EQ(Run({"-o", "GeneratePolicyOnly=True"}), 0);
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(CipherLibraryTest, TrustedInstalledLibraryIsUsedBeforeTheSystems) {
  const fs::path system = SystemLibrary();
  ASSERT_FALSE(system.empty());
  fs::create_directories(InstalledLibrary().parent_path());
  fs::copy_file(system, InstalledLibrary());
  ::chmod(InstalledLibrary().c_str(), 0644);
  ASSERT_EQ(RunWithPassword(), 0);
  const std::string ini = Ini();
  EXPECT_NE(ini.find("Password=!A"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("s3cret"), std::string::npos) << ini;
}

TEST_F(CipherLibraryTest, NoUsableLibraryMeansNoPasswordStoredAndNoCrash) {
  // The installed file is refused (writable by others) and the system's is the broken one.
  fs::create_directories(InstalledLibrary().parent_path());
  fs::copy_file(SystemLibrary(), InstalledLibrary());
  ::chmod(InstalledLibrary().c_str(), 0666);
  const int status = RunWithPassword();
  EXPECT_LT(status, 128) << "killed by a signal";
  const std::string ini = Ini();
  EXPECT_EQ(ini.find("s3cret"), std::string::npos) << ini;
  EXPECT_EQ(ReadFile(LogFile()).find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace e2e
