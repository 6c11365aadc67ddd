// The server-location manager over a real configuration store (files in a temporary
// directory): priority order, validation of stored locations, URL resolution, rules, side
// lists, the component registrations and the rewriting of the bootstrap locations.
#include "servers/LkiServerManagerC.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cmn/cmn_ConfigStoreC.h"
#include "cmn/cmn_ErrBufI.h"
#include "cmn/cmn_Services.h"
#include "env/EnvMSWPreferencesC.h"
#include "registry/ComRegistryC.h"
#include "registry/RegKeyC.h"
#include "security/RKEncryptionC.h"
#include "servers/LkiServerArrayC.h"
#include "servers/LkiServerComponents.h"
#include "servers/LkiServerLocationC.h"
#include "servers/LkiServerLocationFactoryC.h"
#include "servers/LkiServerResolutionC.h"
#include "servers/LkiServerRuleC.h"
#include "servers/LkiServerRuleFactoryC.h"
#include "tests/testing/FileUtil.h"
#include "tests/testing/StringHelpers.h"
#include "tests/testing/TempDirTest.h"

namespace fs = std::filesystem;

namespace {

using M = LkiServerManagerC;

using qlmtest::S;

// A location with the given attributes ({name, value} pairs); the caller's reference is held.
LkiLocationRefC Loc(const std::string& name,
                    std::vector<std::pair<std::string, std::string>> attributes) {
  LkiLocationRefC location(new LkiServerLocationC(name), true);
  for (const auto& [n, v] : attributes) location->Set(n, v);
  return location;
}

std::vector<std::string> Names(M& manager) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < manager.Count(); ++i) out.push_back(manager.Get(i)->Name());
  return out;
}

struct StampS {
  ino_t ino = 0;
  int64_t mtime_ns = 0;
  bool operator==(const StampS&) const = default;
};

class ServerStoreTest : public qlmtest::TempDirTest {
 protected:
  void SetUp() override {
    qlmtest::TempDirTest::SetUp();
    machineIni_ = dir_ + "/quillmarsh.ini";
    store_ = std::make_unique<cmn_ConfigStoreC>("");
    EnvMSWPreferencesC::SetRegistryForTest(store_.get());
    RegKeyC::SetRegistryForTest(store_.get());
    M::ReleaseManagers();
  }
  void TearDown() override {
    M::ReleaseManagers();
    RegKeyC::SetRegistryForTest(nullptr);
    EnvMSWPreferencesC::ClearRegistryForTest();
    qlmtest::TempDirTest::TearDown();
  }
  // Attaches `text` as the machine file below "HKLM\Software\Quillmarsh Corp".
  void Machine(const std::string& text) {
    ASSERT_TRUE(qlmtest::WriteFile(machineIni_, text));
    ASSERT_EQ(store_->AttachFile(machineIni_, "HKLM", "Software\\Quillmarsh Corp"), RC_OK);
  }
  std::string FileText() const { return qlmtest::ReadFile(machineIni_); }
  StampS Stamp() const {
    struct stat st {};
    EXPECT_EQ(::stat(machineIni_.c_str(), &st), 0);
    return {st.st_ino, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
  // A value of a download location's key, or nullopt when absent.
  std::optional<std::string> Value(const std::string& location, const char* name) {
    std::string text;
    const std::string key = M::DirectionKey(false).ToUtf8() + "\\" + location;
    if (store_->ReadText(cmn_kHKLM, key, name, &text) != RC_OK) return std::nullopt;
    return text;
  }
  bool KeyExists(const std::string& location) {
    RegKeyC key(cmn_kHKLM, S(M::DirectionKey(false).ToUtf8() + "\\" + location));
    bool exists = false;
    EXPECT_TRUE(key.Exists(&exists, nullptr).IsOk());
    return exists;
  }

  std::string machineIni_;
  std::unique_ptr<cmn_ConfigStoreC> store_;
};

// ---------------------------------------------------------------------------------------------
// Priorities

TEST(ServerArrayTest, ComparePriorityReadsDecimalPrioritiesAndDefaultsTo101) {
  struct CaseS {
    std::optional<std::string> a;
    std::optional<std::string> b;
    int32_t want;
  };
  const CaseS cases[] = {
      {"10", "20", -1},
      {"20", "10", 1},
      {"-5", "3", -1},
      {" 7 ", "7", 0},
      {"abc", "101", 0},
      {"abc", "100", 1},
      {std::nullopt, "101", 0},
      {"", "101", 0},
      {"10abc", "101", 0},
      {"+-5", "101", 0},
      {"99999999999999999999", "101", 0},
      {"0x10", "101", 0},
      {"+4", "4", 0},
      {std::nullopt, "102", -1},
  };
  for (const auto& c : cases) {
    auto a = Loc("a", {});
    auto b = Loc("b", {});
    if (c.a) a->Set("Priority", *c.a);
    if (c.b) b->Set("priority", *c.b);  // attribute names ignore case
    EXPECT_EQ(LkiServerArrayC::ComparePriority(a.get(), b.get()), c.want)
        << (c.a ? *c.a : "<none>") << " vs " << (c.b ? *c.b : "<none>");
  }
  auto a = Loc("a", {});
  EXPECT_EQ(static_cast<uint32_t>(LkiServerArrayC::ComparePriority(a.get(), nullptr)),
            RC_INVALIDARG);
  EXPECT_EQ(static_cast<uint32_t>(LkiServerArrayC::ComparePriority(nullptr, a.get())),
            RC_INVALIDARG);
}

TEST(ServerArrayTest, InsertGoesAfterEqualsAndSortIsStable) {
  struct CaseS {
    std::vector<std::pair<std::string, std::string>> adds;  // name, priority ("" = none)
    std::vector<std::string> inserted;                      // order after sorted insertion
  };
  const CaseS cases[] = {
      {{{"A", "10"}, {"B", ""}, {"C", "10"}}, {"A", "C", "B"}},
      {{{"x", "5"}, {"y", "5"}, {"z", "5"}}, {"x", "y", "z"}},
      {{{"low", "200"}, {"mid", "50"}, {"top", "-1"}, {"mid2", "50"}},
       {"top", "mid", "mid2", "low"}},
      {{{"bad", "abc"}, {"hundred", "100"}, {"none", ""}}, {"hundred", "bad", "none"}},
  };
  for (const auto& c : cases) {
    LkiServerArrayC array;
    LkiServerArrayC appended;
    for (const auto& [name, priority] : c.adds) {
      auto location = Loc(name, {});
      if (!priority.empty()) location->Set("Priority", priority);
      array.Insert(location.get());
      appended.Append(location.get());
    }
    appended.Sort();
    std::vector<std::string> got;
    std::vector<std::string> sorted;
    for (size_t i = 0; i < array.Count(); ++i) got.push_back(array.At(i)->Name());
    for (size_t i = 0; i < appended.Count(); ++i) sorted.push_back(appended.At(i)->Name());
    EXPECT_EQ(got, c.inserted);
    EXPECT_EQ(sorted, c.inserted);
  }
}

TEST(ServerManagerTest, AddGivesDefaultPriorityAndReplacesSameName) {
  LkiServerManagerC* m = new M();
  auto a = Loc("A", {{"Priority", "10"}});
  auto b = Loc("B", {});
  auto c = Loc("C", {{"Priority", "10"}});
  ASSERT_EQ(m->AddLocation(a.get()), RC_OK);
  ASSERT_EQ(m->AddLocation(b.get()), RC_OK);
  ASSERT_EQ(m->AddLocation(c.get()), RC_OK);
  EXPECT_EQ(Names(*m), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(b->Attribute("Priority"), "50");

  // Same name (any case): the listed one goes, the new one takes its place by priority.
  auto a2 = Loc("a", {{"Priority", "60"}});
  ASSERT_EQ(m->AddLocation(a2.get()), RC_OK);
  EXPECT_EQ(Names(*m), (std::vector<std::string>{"C", "B", "a"}));
  EXPECT_EQ(a->RefCount(), 1u);  // the manager dropped its reference
  // Adding a listed object again keeps it alive and listed once.
  ASSERT_EQ(m->AddLocation(a2.get()), RC_OK);
  EXPECT_EQ(m->Count(), 3u);

  EXPECT_EQ(m->AddFromUrl(S("C"), S("http://h/x"), S("")), RC_FAIL);
  EXPECT_EQ(m->AddFromUrl(S("D"), S("http://u:pw@h:81/x/"), S("")), RC_OK);
  LkiServerLocationC* d = m->FindByName(S("d"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Attribute("Priority"), "50");
  EXPECT_EQ(d->Attribute("Port"), "81");
  // The password is held in the stored form only.
  EXPECT_EQ(d->Attribute("Password").rfind("!A1", 0), 0u);
  {
    RKEncryptionC crypt(RKEncryptionC::mAES_128);
    std::unique_ptr<sec_BlobC> plain;
    ASSERT_EQ(crypt.Decrypt(d->Attribute("Password"), &plain), RC_OK);
    EXPECT_EQ(plain->TextView(), "pw");
  }
  EXPECT_EQ(d->Attribute("Directory"), "/x/");
  EXPECT_TRUE(RcFailed(m->AddFromUrl(S("E"), S("http://h:99999/"), S(""))));
  EXPECT_EQ(m->FindByName(S("E")), nullptr);

  EXPECT_EQ(m->RemoveLocation(nullptr), RC_INVALIDARG);
  EXPECT_EQ(m->RemoveLocation(a.get()), RC_FAIL);  // replaced, so no longer listed
  EXPECT_EQ(m->RemoveLocation(d), RC_OK);
  EXPECT_EQ(m->FindByName(S("D")), nullptr);
  EXPECT_EQ(m->AddFromUrl(S("D"), S("http://h/"), S("7")), RC_OK);  // the name is free again
  EXPECT_EQ(Names(*m).front(), "D");
  m->Release();
}

TEST(ServerManagerTest, SetAsideMovesOnAndRestoreBringsTheSecondListBack) {
  LkiServerManagerC* m = new M();
  for (const auto& [n, p] : {std::pair{"one", "1"}, {"two", "2"}, {"three", "3"}, {"four", "4"}}) {
    auto l = Loc(n, {{"Protocol", "http"}, {"Host", n}, {"Priority", p}});
    ASSERT_EQ(m->AddLocation(l.get()), RC_OK);
  }
  auto url = [&] {
    auto r = m->ResolvePath(S("f"), nullptr);
    return r ? r->UrlText() : std::string("<none>");
  };
  EXPECT_EQ(url(), "http://one/f");
  LkiLocationRefC one(m->FindByName(S("one")), false);
  {
    auto r = m->ResolvePath(S("f"), nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->Url(), nullptr);
    EXPECT_STREQ(r->Url()->Host(), "one");
    EXPECT_EQ(r->ReportFailure(true), RC_OK);  // "one" to the second side list
  }
  EXPECT_EQ(url(), "http://two/f");
  EXPECT_EQ(m->SetAside(nullptr, false), RC_OK);  // "two" to the first side list
  EXPECT_EQ(url(), "http://three/f");
  // Setting aside a location before the current one keeps the current one current.
  ASSERT_EQ(m->SetAside(m->FindByName(S("four")), true), RC_OK);
  EXPECT_EQ(url(), "http://three/f");
  EXPECT_EQ(m->SetAside(one.get(), true), RC_FAIL);  // not active any more
  EXPECT_EQ(m->FirstSideList().Count(), 1u);
  EXPECT_EQ(m->SecondSideList().Count(), 2u);
  EXPECT_EQ(m->RestoreSetAside(), RC_OK);
  EXPECT_EQ(Names(*m), (std::vector<std::string>{"one", "three", "four"}));
  EXPECT_EQ(m->SecondSideList().Count(), 0u);
  EXPECT_EQ(m->FirstSideList().Count(), 1u);
  m->Reset();
  EXPECT_EQ(m->Count(), 0u);
  EXPECT_EQ(m->Current(), nullptr);
  EXPECT_EQ(m->ResolvePath(S("x"), nullptr), nullptr);
  EXPECT_EQ(m->SetAside(nullptr, true), RC_FAIL);
  m->Release();
}

// ---------------------------------------------------------------------------------------------
// Resolution

TEST(ServerManagerTest, ResolvePathAssemblesTheLocationUrl) {
  struct CaseS {
    std::vector<std::pair<std::string, std::string>> attributes;
    const char* path;
    const char* want;
  };
  const CaseS cases[] = {
      {{{"Protocol", "http"}, {"Host", "h"}, {"Port", "8080"}, {"Directory", "/pub/"}},
       "/a/b.txt",
       "http://h:8080/pub/a/b.txt"},
      {{{"Protocol", "http"}, {"Host", "h"}, {"Directory", "pub"}}, "a", "http://h/pub/a"},
      {{{"Protocol", "ftp"}, {"Host", "h"}, {"User", "u"}, {"Port", "21"}, {"Password", "pw"}},
       "",
       "ftp://u@h:21/"},
      {{{"Protocol", "FILE"}, {"Host", "srv"}, {"User", "u"}, {"Directory", "/share"}},
       "/x",
       "FILE:////srv/share/x"},
      {{{"Protocol", "file"}, {"Directory", "/var/repo/"}}, "pkg", "file:///var/repo/pkg"},
      {{{"Protocol", "http"}, {"Host", "h"}, {"Directory", "/d"}},
       "$(ServerLocation)?q=1",
       "http://h/d?q=1"},
      {{{"Protocol", "http"}, {"Host", "h"}},
       "$(serverlocation)/$(Other)/z",
       "http://h/$(Other)/z"},
      {{{"Protocol", "http"}, {"Host", "h"}, {"Directory", "/$(ServerLocation)"}},
       "/p",
       "http://h/$(ServerLocation)/p"},
      // An IPv6 host in brackets (its ":" is not the port's), a zone's "%" as "%25".
      {{{"Protocol", "http"}, {"Host", "2001:db8::1"}, {"Port", "8080"}, {"Directory", "/d"}},
       "f",
       "http://[2001:db8::1]:8080/d/f"},
      {{{"Protocol", "https"}, {"Host", "fe80::1%eth0"}, {"User", "u"}, {"Directory", "/d"}},
       "",
       "https://u@[fe80::1%25eth0]/d/"},
  };
  LkiServerManagerC* m = new M();
  for (const auto& c : cases) {
    auto l = Loc("L", c.attributes);
    auto r = m->ResolvePath(S(c.path), l.get());
    ASSERT_NE(r, nullptr) << c.want;
    EXPECT_EQ(r->UrlText(), c.want);
    EXPECT_EQ(r->Location(), l.get());
    // An IPv6 host reads back as the location's host, apart from its port.
    if (l->Attribute("Host").find(':') != std::string::npos) {
      ASSERT_NE(r->Url(), nullptr) << c.want;
      EXPECT_EQ(std::string(r->Url()->Host()), l->Attribute("Host")) << c.want;
      if (!l->Attribute("Port").empty()) {
        EXPECT_EQ(std::to_string(r->Url()->Port()), l->Attribute("Port")) << c.want;
      }
    }
  }
  auto l = Loc("L", {{"Protocol", "http"},
                     {"Host", "h"},
                     {"User", "u"},
                     {"Password", "p"},
                     {"Proxy", "px:3128"}});
  auto r = m->ResolvePath(S("/"), l.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->User(), "u");
  EXPECT_EQ(r->Password(), "p");
  EXPECT_EQ(r->Proxy(), "px:3128");
  m->Release();                                 // the resolution keeps the manager alive
  EXPECT_EQ(r->ReportFailure(false), RC_FAIL);  // "L" was never listed
}

TEST(ServerManagerTest, RulesMapPathsToTargets) {
  struct RuleS {
    const char* pattern;
    const char* target;
  };
  const RuleS rules[] = {
      {"/catalog.xml", "$(ServerLocation)/cat/catalog.xml"},
      {"/pkg/*", "$(ServerLocation)/mirror/"},
      {"/pkg/special/*", "http://other.example/s/"},
      {"/PKG/exact", "$(ServerLocation)/exact"},
      {"/disabled", ""},
      {"/first", "$(ServerLocation)/1"},
      {"/FIRST", "$(ServerLocation)/2"},
  };
  struct CaseS {
    const char* path;
    const char* want;  // null: no rule applies
  };
  const CaseS cases[] = {
      {"/catalog.xml", "http://h/d/cat/catalog.xml"},
      {"/CATALOG.XML", "http://h/d/cat/catalog.xml"},
      {"/catalog.xml.bak", nullptr},
      {"/pkg/a.zip", "http://h/d/mirror/a.zip"},
      {"/pkg/", "http://h/d/mirror/"},
      {"/pkg/special/b", "http://other.example/s/b"},
      {"/pkg/exact", "http://h/d/exact"},
      {"/disabled", nullptr},
      {"/first", "http://h/d/1"},
      {"", nullptr},
  };
  LkiServerManagerC* m = new M();
  for (const auto& r : rules) m->Rules().Add(r.pattern, r.target);
  auto l = Loc("L", {{"Protocol", "http"}, {"Host", "h"}, {"Directory", "/d/"}});
  ASSERT_EQ(m->AddLocation(l.get()), RC_OK);
  for (const auto& c : cases) {
    auto res = m->ResolveByRule(S(c.path), nullptr);
    if (c.want == nullptr) {
      EXPECT_EQ(res, nullptr) << c.path;
    } else {
      ASSERT_NE(res, nullptr) << c.path;
      EXPECT_EQ(res->UrlText(), c.want) << c.path;
    }
  }
  m->Release();
}

// ---------------------------------------------------------------------------------------------
// Loading from the store

TEST_F(ServerStoreTest, LoadKeepsOnlyUsableLocations) {
  struct CaseS {
    const char* name;
    const char* values;
    bool loaded;
  };
  const CaseS cases[] = {
      {"http host", "Protocol=http\nHost=h\n", true},
      {"http dir only", "Protocol=http\nDirectory=/d\n", true},
      {"no protocol", "Host=h\nDirectory=/d\n", false},
      {"empty protocol", "Protocol=\nHost=h\n", false},
      {"nothing to reach", "Protocol=http\nPort=80\n", false},
      {"file local", "Protocol=file\nDirectory=/var/repo\n", true},
      {"file unc slashes", "Protocol=File\nDirectory=//srv/share\n", false},
      {"file unc backslashes", "Protocol=file\nDirectory=\\\\srv\\share\n", false},
      {"file just two slashes", "Protocol=file\nDirectory=//\n", true},
      {"file with host", "Protocol=file\nHost=srv\nDirectory=/share\n", false},
      {"dword port", "Protocol=http\nHost=h\nPort{dword}=8080\n", true},
  };
  std::string text;
  for (const auto& c : cases) {
    text += std::string("[Quillmarsh\\Common\\DownloadSettings\\") + c.name + "]\n" + c.values;
  }
  text += "[Quillmarsh\\Common\\Rules]\n/r=$(ServerLocation)/rule\n";
  Machine(text);
  LkiServerManagerC* m = M::DownloadManager();
  for (const auto& c : cases) {
    LkiServerLocationC* l = m->FindByName(S(c.name));
    EXPECT_EQ(l != nullptr, c.loaded) << c.name;
    if (l != nullptr) {
      EXPECT_EQ(l->Attribute("Type"), "Download");
      EXPECT_EQ(l->Attribute("Priority"), "50");
    }
  }
  auto r = m->ResolveByRule(S("/r"), m->FindByName(S("dword port")));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->UrlText(), "http://h:8080/rule");
  EXPECT_EQ(M::UploadManager()->Count(), 0u);
  EXPECT_EQ(M::UploadManager()->Load(S("HKLM\\Software\\Nothing\\Here"), S("Upload")), RC_FAIL);
  EXPECT_EQ(M::UploadManager()->Load(S("NoHive"), S("Upload")), RC_FAIL);
}

// ---------------------------------------------------------------------------------------------
// Bootstrap servers

TEST_F(ServerStoreTest, SetBootstrapServersRenumbersCarriesPasswordsAndKeepsOthers) {
  RKEncryptionC crypt(RKEncryptionC::mAES_128);
  StringC oldStored;
  ASSERT_EQ(crypt.Encrypt(S("old-secret"), &oldStored), RC_OK);
  const std::string dl = "[Quillmarsh\\Common\\DownloadSettings\\";
  const std::string mainSection = dl + "Main]\nProtocol=https\nHost=main.example\nPriority=5\n";
  Machine(mainSection +  //
          dl + "Bootstrap Server 1]\nProtocol=http\nHost=gone.example\nPort=80\nDirectory=/x\n" +
          dl + "Bootstrap Server 2]\nProtocol=http\nHost=a.example\nPort=80\nDirectory=/x\n" +
          "Password=" + oldStored.ToUtf8() + "\nProxy=stale:1\n" +  //
          dl + "Bootstrap Server 3]\nProtocol=ftp\nHost=b.example\nPort=21\n" + dl +
          "Bootstrap Server 4]\nHost=unusable.example\n" +  // never loaded
          "[Quillmarsh\\Common\\UploadSettings\\Bootstrap Server 1]\nProtocol=http\nHost=up\n");

  const std::string list =
      " http://a.example/x ; http://bad.example:99999/, https://u:pw@c.example/z/,,";
  ASSERT_EQ(M::SetBootstrapServers(S(list), "Download"), RC_OK);

  struct WantS {
    const char* name;
    const char* value;
    std::optional<std::string> want;
  };
  const WantS wants[] = {
      {"Bootstrap Server 1", "Protocol", "http"},
      {"Bootstrap Server 1", "Host", "a.example"},
      {"Bootstrap Server 1", "Port", "80"},
      {"Bootstrap Server 1", "Directory", "/x"},
      {"Bootstrap Server 1", "Priority", "100"},
      {"Bootstrap Server 1", "AutoPriority", "False"},
      {"Bootstrap Server 1", "User", ""},
      {"Bootstrap Server 1", "Password", oldStored.ToUtf8()},  // carried over by URL
      {"Bootstrap Server 1", "Proxy", std::nullopt},
      {"Bootstrap Server 2", "Protocol", "https"},
      {"Bootstrap Server 2", "Host", "c.example"},
      {"Bootstrap Server 2", "Port", "443"},
      {"Bootstrap Server 2", "User", "u"},
      {"Bootstrap Server 2", "Directory", "/z/"},
      {"Main", "Protocol", "https"},
      {"Main", "Priority", "5"},
  };
  for (const auto& w : wants) {
    EXPECT_EQ(Value(w.name, w.value), w.want) << w.name << " " << w.value;
  }
  const std::optional<std::string> stored = Value("Bootstrap Server 2", "Password");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->rfind("!A1", 0), 0u);
  StringC plain;
  ASSERT_EQ(crypt.Decrypt(S(*stored), &plain), RC_OK);
  EXPECT_EQ(plain.ToUtf8(), "pw");
  EXPECT_FALSE(KeyExists("Bootstrap Server 3"));
  EXPECT_FALSE(KeyExists("Bootstrap Server 4"));
  EXPECT_EQ(FileText().find("Bootstrap Server 3"), std::string::npos);
  EXPECT_EQ(FileText().find("unusable.example"), std::string::npos);
  EXPECT_NE(FileText().find(mainSection), std::string::npos);
  std::string upload;
  EXPECT_EQ(store_->ReadText(cmn_kHKLM, M::DirectionKey(true).ToUtf8() + "\\Bootstrap Server 1",
                             "Host", &upload),
            RC_OK);

  LkiServerManagerC* m = M::DownloadManager();
  EXPECT_EQ(Names(*m),
            (std::vector<std::string>{"Main", "Bootstrap Server 1", "Bootstrap Server 2"}));
  EXPECT_EQ(m->FindByName(S("Bootstrap Server 1"))->Attribute("Password"), oldStored.ToUtf8());
  EXPECT_EQ(M::BootstrapServers("download").ToUtf8(),
            "http://a.example:80/x/; https://u@c.example:443/z/");

  // The same list again changes nothing on disk.
  const StampS before = Stamp();
  ASSERT_EQ(M::SetBootstrapServers(S(list), "Download"), RC_OK);
  EXPECT_EQ(Stamp(), before);
  EXPECT_EQ(Value("Bootstrap Server 2", "Password"), stored);

  // A shorter list drops the entries above its count; the password stays with its URL.
  ASSERT_EQ(M::SetBootstrapServers(S("https://u@c.example/z/"), "Download"), RC_OK);
  EXPECT_EQ(Value("Bootstrap Server 1", "Host"), "c.example");
  EXPECT_EQ(Value("Bootstrap Server 1", "Password"), stored);
  EXPECT_FALSE(KeyExists("Bootstrap Server 2"));
  EXPECT_EQ(Names(*m), (std::vector<std::string>{"Main", "Bootstrap Server 1"}));

  // A fresh run (new process) reads the same.
  M::ReleaseManagers();
  EXPECT_EQ(M::BootstrapServers("Download").ToUtf8(), "https://u@c.example:443/z/");
}

// The store receives passwords in the stored form only: neither a location added from a URL
// nor one whose store value an administrator typed in clear passes a clear password on to the
// rewritten bootstrap entries.
TEST_F(ServerStoreTest, SetBootstrapServersNeverCopiesAClearPassword) {
  const std::string dl = "[Quillmarsh\\Common\\DownloadSettings\\";
  Machine(dl + "Typed]\nProtocol=http\nHost=typed.example\nPort=80\nUser=u\nDirectory=/t\n" +
          "Password=hunter3\n");
  LkiServerManagerC* m = M::DownloadManager();
  ASSERT_EQ(m->AddFromUrl(S("Added"), S("http://u:hunter2@added.example/a"), S("")), RC_OK);

  ASSERT_EQ(
      M::SetBootstrapServers(S("http://u@added.example/a; http://u@typed.example/t"), "Download"),
      RC_OK);
  struct CaseS {
    const char* name;
    const char* password;
  };
  const CaseS cases[] = {{"Bootstrap Server 1", "hunter2"}, {"Bootstrap Server 2", "hunter3"}};
  RKEncryptionC crypt(RKEncryptionC::mAES_128);
  for (const CaseS& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> stored = Value(c.name, "Password");
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(RKEncryptionC::IsStoredForm(*stored)) << *stored;
    std::unique_ptr<sec_BlobC> plain;
    ASSERT_EQ(crypt.Decrypt(*stored, &plain), RC_OK);
    EXPECT_EQ(plain->TextView(), c.password);
  }
  EXPECT_EQ(FileText().find("hunter2"), std::string::npos);
}

TEST_F(ServerStoreTest, AddLocationWritesTheKeyOnlyForAValidUrl) {
  Machine("");
  ASSERT_EQ(M::AddUploadLocation(S("Up"), S("ftp://me:pw@up.example:2121/in"), 7), RC_OK);
  std::string text;
  const std::string key = M::DirectionKey(true).ToUtf8() + "\\Up";
  ASSERT_EQ(store_->ReadText(cmn_kHKLM, key, "Port", &text), RC_OK);
  EXPECT_EQ(text, "2121");
  ASSERT_EQ(store_->ReadText(cmn_kHKLM, key, "Priority", &text), RC_OK);
  EXPECT_EQ(text, "7");
  ASSERT_EQ(store_->ReadText(cmn_kHKLM, key, "Password", &text), RC_OK);
  EXPECT_NE(text, "pw");
  EXPECT_EQ(FileText().find("pw\n"), std::string::npos);

  getErrBuf()->Clear();
  EXPECT_TRUE(RcFailed(M::AddDownloadLocation(S("Bad"), S("http://h:70000/"), 1)));
  EXPECT_FALSE(KeyExists("Bad"));
  EXPECT_EQ(FileText().find("70000"), std::string::npos);
  EXPECT_EQ(M::AddDownloadLocation(S(""), S("http://h/"), 1), RC_FAIL);
}

// ---------------------------------------------------------------------------------------------
// Components

TEST(ServerComponentsTest, FactoriesMakeLocationsAndRules) {
  ComRegistryC* registry = ComRegistryC::Instance();
  ASSERT_EQ(LkiRegisterServerComponents(registry), RC_OK);
  ASSERT_EQ(LkiRegisterServerComponents(registry), RC_OK);  // harmless twice
  EXPECT_EQ(LkiRegisterServerComponents(nullptr), RC_INVALIDARG);

  void* out = nullptr;
  ASSERT_EQ(registry->CreateInstanceByName(LkiServerLocationFactoryC::c_ShortName, nullptr,
                                           IID_ZelLKIServerLocation, &out),
            RC_OK);
  auto* location = static_cast<ZelLKIServerLocationI*>(out);
  EXPECT_EQ(location->SetAttribute("Host", "h"), RC_OK);
  EXPECT_EQ(location->SetAttribute("", "h"), RC_INVALIDARG);
  char* text = nullptr;
  EXPECT_EQ(location->GetAttribute("HOST", &text), RC_OK);
  EXPECT_STREQ(text, "h");
  delete[] text;
  EXPECT_EQ(location->GetAttribute("Port", &text), RC_FAIL);
  EXPECT_EQ(text, nullptr);
  void* names = &out;
  EXPECT_EQ(location->GetAttributeNames(&names), RC_NOTIMPL);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(location->AttributeCount(), 1u);
  void* other = nullptr;
  EXPECT_EQ(location->QueryInterface(IID_ComRegistry, &other), RC_NOINTERFACE);
  EXPECT_EQ(location->Release(), 0u);

  ASSERT_EQ(registry->CreateInstanceByName(LkiServerRuleFactoryC::c_Name, nullptr,
                                           IID_LkiServerRule, &out),
            RC_OK);
  auto* rule = static_cast<LkiServerRuleC*>(out);
  EXPECT_EQ(rule->Set("/a*", "T"), RC_OK);
  EXPECT_EQ(rule->Apply("/abc").value_or("<none>"), "Tbc");
  EXPECT_EQ(rule->Release(), 0u);
  ComRegistryC::ReleaseInstance();
}

}  // namespace
