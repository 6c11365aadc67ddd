// The log file: the line format, the prefixes, the level filter, credential masking, the
// opening (move aside, refused files) and several processes sharing one log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cmn/cmn_ErrBufI.h"
#include "cmn/cmn_SafeOpen_posix.h"
#include "cmn/cmn_Services.h"
#include "logmgr/log_LogFileLoggerC.h"
#include "logmgr/log_LogInstanceC.h"
#include "tests/logmgr/LogMgrTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace logmgrtest;

constexpr const char* kBanner = "\x01\x01i\x01%1$s";

// "%c" in the C locale: "Tue Mar  5 14:03:09 2024".
const char* const kTimePattern =
    R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4})";

std::string Pid() {
  return std::to_string(::getpid());
}

TEST(LogFileLoggerTest, WritesTheDefaultLine) {
  TempDirC dir;
  ManagerRefC manager(SettingsIn(dir));
  ASSERT_EQ(manager->InstanceCount(), 1u);
  EXPECT_EQ(manager->InstanceAt(0).Logger().Name().ToUtf8(), "default");

  const time_t before = ::time(nullptr);
  EXPECT_EQ(manager->Log('G', 0, 0xE1000064,
                         "\x01\x01i\x01"
                         "Applying policy %1$s for %2$s",
                         "machine", "root"),
            RC_OK);
  EXPECT_EQ(manager->Log('G', 0, 0xE1000065, "plain %1$d", 42), RC_OK);
  const time_t after = ::time(nullptr);

  const std::vector<std::string> lines = ReadLines(dir.File("log/test.log"));
  ASSERT_EQ(lines.size(), 2u);
  const std::regex line(std::string(R"(\[()") + kTimePattern + R"() \(G, 0\)\] \{)" + Pid() +
                        R"(\} (.*))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, line)) << lines[0];
  EXPECT_EQ(m[2].str(), "Applying policy machine for root");
  // The time is the local time of the call, rendered by strftime("%c").
  std::set<std::string> times;
  for (time_t t = before; t <= after; ++t) {
    struct tm local {};
    ::localtime_r(&t, &local);
    char text[128];
    ::strftime(text, sizeof text, "%c", &local);
    times.insert(text);
  }
  EXPECT_EQ(times.count(m[1].str()), 1u) << m[1].str();
  ASSERT_TRUE(std::regex_match(lines[1], m, line)) << lines[1];
  EXPECT_EQ(m[2].str(), "plain 42");
}

TEST(LogFileLoggerTest, FlagsChooseTheProcessPrefix) {
  struct Case {
    const char* flags;
    std::string prefix;  // a regular expression
  };
  const std::string times = R"([0-9]+\.[0-9]{3}U\+[0-9]+\.[0-9]{3}K)";
  const Case cases[] = {
      {"0", ""},
      {"", R"(\{)" + Pid() + R"(\} )"},
      {"1", R"(\{)" + Pid() + R"(\} )"},
      {"2", R"(\{)" + times + R"(\} )"},
      {"3", R"(\{)" + Pid() + ": " + times + R"(\} )"},
      {" 3", R"(\{)" + Pid() + ": " + times + R"(\} )"},
      {"4", R"(\{\} )"},
  };
  for (const Case& c : cases) {
    TempDirC dir;
    log_LogSettingsC settings = SettingsIn(dir);
    settings.logFlags = S(c.flags);
    ManagerRefC manager(settings);
    (void)manager->Log('G', 0, 0xE1000064, kBanner, "the text");
    const std::vector<std::string> lines = ReadLines(dir.File("log/test.log"));
    ASSERT_EQ(lines.size(), 1u) << c.flags;
    const std::regex expected(std::string(R"(\[)") + kTimePattern + R"( \(G, 0\)\] )" + c.prefix +
                              "the text");
    EXPECT_TRUE(std::regex_match(lines[0], expected)) << c.flags << ": " << lines[0];
  }
}

TEST(LogFileLoggerTest, LevelSpecificationFiltersLines) {
  struct Case {
    const char* level;
    std::vector<std::string> logged;
  };
  const Case cases[] = {
      {"", {}},
      {"H", {"H0", "H1"}},
      {"G1", {"G1"}},
      {"F-H", {"F0", "F1", "G0", "G1", "H0", "H1"}},
      {"A-z", {"F0", "F1", "G0", "G1", "H0", "H1", "I0", "I1", "g0"}},
      {"G0,I1", {"G0", "I1"}},
  };
  for (const Case& c : cases) {
    TempDirC dir;
    log_LogSettingsC settings = SettingsIn(dir);
    settings.logLevel = S(c.level);
    settings.logFlags = S("0");
    ManagerRefC manager(settings);
    for (char letter : {'F', 'G', 'H', 'I', 'g'}) {
      for (uint32_t level : {0u, 1u}) {
        if (letter == 'g' && level == 1) continue;
        const std::string text = std::string(1, letter) + std::to_string(level);
        (void)manager->Log(static_cast<uint32_t>(letter), level, 0xE1000064, kBanner, text.c_str());
      }
    }
    // Never logged: letters outside 'A'..'z', levels 32..255.
    (void)manager->Log('@', 0, 0xE1000064, kBanner, "at");
    (void)manager->Log('{', 0, 0xE1000064, kBanner, "brace");
    (void)manager->Log('G', 32, 0xE1000064, kBanner, "G32");
    (void)manager->Log('G', 255, 0xE1000064, kBanner, "G255");

    std::vector<std::string> logged;
    const std::regex line(std::string(R"(\[)") + kTimePattern + R"( \((.), ([0-9]+)\)\] (.*))");
    for (const std::string& text : ReadLines(dir.File("log/test.log"))) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(text, m, line)) << text;
      EXPECT_EQ(m[1].str() + m[2].str(), m[3].str());
      logged.push_back(m[3].str());
    }
    EXPECT_EQ(logged, c.logged) << "LogLevel \"" << c.level << "\"";
  }
}

TEST(LogFileLoggerTest, PasswordsInUrlsAreMasked) {
  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {
      {"Fetching http://admin:s3cret@server:8080/policies/x.rpl",
       "Fetching http://admin@server:8080/policies/x.rpl"},
      {"ftp://user:pa:ss@host and https://u:p@@h/x", "ftp://user@host and https://u@h/x"},
      {"no credentials in http://server:80/a:b@c", "no credentials in http://server:80/a:b@c"},
      {"a colon and at after the path: file:///tmp/a:b@c",
       "a colon and at after the path: file:///tmp/a:b@c"},
      {"at followed by slash http://u:p@/x", "at followed by slash http://u:p@/x"},
      {"twice http://a:1@h/ http://b:2@k", "twice http://a@h/ http://b@k"},
      {"overlapping x://ahttp://u:pw@h/", "overlapping x://ahttp://u@h/"},
  };
  TempDirC dir;
  log_LogSettingsC settings = SettingsIn(dir);
  settings.logFlags = S("0");
  ManagerRefC manager(settings);
  for (const Case& c : cases) (void)manager->Log('G', 0, 0xE1000064, kBanner, c.text);
  const std::vector<std::string> lines = ReadLines(dir.File("log/test.log"));
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t text = line.find(")] ");
    ASSERT_NE(text, std::string::npos) << line;
    EXPECT_EQ(line.substr(text + 3), cases[i].written);
  }
}

TEST(LogFileLoggerTest, InvalidFileNameOpensNothingAndLeavesTheErrorBufferAlone) {
  TempDirC dir;
  for (const char* name : {"log/te?st.log", "log/a*b.log", "log/<x>.log", "log/a|b.log"}) {
    log_LogSettingsC settings = SettingsIn(dir);
    settings.logFile = S(dir.File(name));
    const uint64_t mark = getErrBuf()->Mark();
    const size_t before = getErrBuf()->Count();
    ManagerRefC manager(settings);
    EXPECT_EQ(FileLoggerCount(*manager), 0u) << name;
    EXPECT_EQ(manager->Log('G', 0, 0xE1000064, kBanner, "lost"), RC_OK);
    EXPECT_EQ(getErrBuf()->Count(), before) << name;
    getErrBuf()->Rollback(mark);
  }
  EXPECT_FALSE(fs::exists(dir.File("log")));
}

TEST(LogFileLoggerTest, OversizedLogIsMovedAsideAtOpening) {
  struct Case {
    const char* label;
    int64_t size;  // of the existing log
    const char* limit;
    bool moved;
  };
  const Case cases[] = {
      {"one byte over the default limit", 4000001, "4000000", true},
      {"exactly the limit", 4000000, "4000000", false},
      {"hexadecimal limit", 17, "0x10", true},
      {"no limit", 100, "0", false},
  };
  for (const Case& c : cases) {
    TempDirC dir;
    fs::create_directories(dir.File("log"));
    const std::string original(static_cast<size_t>(c.size), 'o');
    WriteFile(dir.File("log/test.log"), original);
    WriteFile(dir.File("log/test.old"), "the previous old log\n");
    log_LogSettingsC settings = SettingsIn(dir);
    settings.logFileSize = S(c.limit);
    settings.logFlags = S("0");
    {
      ManagerRefC manager(settings);
      (void)manager->Log('G', 0, 0xE1000064, kBanner, "after opening");
    }
    const std::string log = ReadFile(dir.File("log/test.log"));
    if (c.moved) {
      EXPECT_EQ(ReadFile(dir.File("log/test.old")), original) << c.label;
      EXPECT_EQ(ReadLines(dir.File("log/test.log")).size(), 1u) << c.label;
    } else {
      EXPECT_EQ(ReadFile(dir.File("log/test.old")), "the previous old log\n") << c.label;
      EXPECT_EQ(log.substr(0, original.size()), original) << c.label;
    }
    EXPECT_NE(log.find("after opening\n"), std::string::npos) << c.label;
  }
}

TEST(LogFileLoggerTest, MoveAsideCreatesTheOldDirectoryAndKeepsTheLogWhenItCannot) {
  TempDirC dir;
  fs::create_directories(dir.File("log"));
  WriteFile(dir.File("log/test.log"), std::string(64, 'x'));
  log_LogSettingsC settings = SettingsIn(dir);
  settings.logFileSize = S("10");
  settings.logFileOld = S(dir.File("archive/deeper/test.old"));
  { ManagerRefC manager(settings); }
  EXPECT_EQ(ReadFile(dir.File("archive/deeper/test.old")), std::string(64, 'x'));

  // An old name that is not usable leaves the oversized log where it is, and it is appended to.
  WriteFile(dir.File("log/test.log"), std::string(64, 'y'));
  settings.logFileOld = S(dir.File("archive/t?.old"));
  {
    ManagerRefC manager(settings);
    ASSERT_EQ(manager->InstanceCount(), 1u);
    (void)manager->Log('G', 0, 0xE1000064, kBanner, "appended");
  }
  const std::string log = ReadFile(dir.File("log/test.log"));
  EXPECT_EQ(log.substr(0, 64), std::string(64, 'y'));
  EXPECT_NE(log.find("appended"), std::string::npos);

  // So does an old name that is a directory; the failed move is the log's first entry, on a
  // line of its own.
  fs::create_directories(dir.File("archive/dir.old"));
  WriteFile(dir.File("log/test.log"), std::string(64, 'z'));
  // Last written a minute ago: its unterminated end is a cut line, not one being written.
  const struct timespec then[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.File("log/test.log").c_str(), then, 0), 0);
  settings.logFileOld = S(dir.File("archive/dir.old"));
  { ManagerRefC manager(settings); }
  const auto lines = ReadLines(dir.File("log/test.log"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(64, 'z'));
  EXPECT_NE(lines[1].find("was not moved to '" + dir.File("archive/dir.old") + "': Is a directory"),
            std::string::npos)
      << lines[1];
}

TEST(LogFileLoggerTest, SymbolicLinkAtTheLogPathIsNotFollowed) {
  TempDirC dir;
  fs::create_directories(dir.File("log"));
  const std::string victim = dir.File("victim");
  WriteFile(victim, "precious\n");
  fs::create_symlink(victim, dir.File("log/test.log"));
  fs::create_symlink(dir.File("nowhere"), dir.File("log/dangling.log"));
  // Planted by another user: never followed (a link of a trusted owner would be).
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's links";
  for (const char* link : {"log/test.log", "log/dangling.log"}) {
    ASSERT_EQ(::lchown(dir.File(link).c_str(), 65534, 65534), 0);
  }

  for (const char* name : {"log/test.log", "log/dangling.log"}) {
    log_LogSettingsC settings = SettingsIn(dir);
    settings.logFile = S(dir.File(name));
    settings.logFileSize = S("1");  // the target is "oversized": still nothing is moved
    const size_t before = getErrBuf()->Count();
    ManagerRefC manager(settings);
    EXPECT_EQ(FileLoggerCount(*manager), 0u) << name;
    (void)manager->Log('G', 0, 0xE1000064, kBanner, "must not arrive");
    EXPECT_EQ(getErrBuf()->Count(), before) << name;
    EXPECT_TRUE(fs::is_symlink(dir.File(name))) << name;
  }
  EXPECT_EQ(ReadFile(victim), "precious\n");
  EXPECT_FALSE(fs::exists(dir.File("nowhere")));
  EXPECT_FALSE(fs::exists(dir.File("log/test.old")));
}

TEST(LogFileLoggerTest, RefusedDirectoryBehavesLikeAnUnwritableLog) {
  // With the ownership checks on (as for root), a log in a directory that other users may
  // change is refused: the logger is not ready and nothing is moved.
  TempDirC dir;
  fs::create_directories(dir.File("open"));
  ASSERT_EQ(::chmod(dir.File("open").c_str(), 0777), 0);  // writable by all, no sticky bit
  WriteFile(dir.File("open/test.log"), std::string(100, 'r'));
  cmn_SafeOpenForceChecks(1);
  log_LogSettingsC settings = SettingsIn(dir);
  settings.logFile = S(dir.File("open/test.log"));
  settings.logFileOld = S(dir.File("open/test.old"));
  settings.logFileSize = S("10");
  {
    ManagerRefC manager(settings);
    EXPECT_EQ(FileLoggerCount(*manager), 0u);
    (void)manager->Log('G', 0, 0xE1000064, kBanner, "must not arrive");
  }
  cmn_SafeOpenForceChecks(-1);
  EXPECT_EQ(ReadFile(dir.File("open/test.log")), std::string(100, 'r'));
  EXPECT_FALSE(fs::exists(dir.File("open/test.old")));
}

// The text of writer `writer`'s line `index`: long enough that a torn or interleaved write
// would show.
std::string LineText(int writer, int index) {
  return "writer " + std::to_string(writer) + " line " + std::to_string(index) + " " +
         std::string(300, static_cast<char>('a' + writer));
}

// Checks that every line of `path` is a whole line of one of `writers` writers and that each
// wrote `count` lines in order. `skip` lines at the start are not looked at.
void ExpectWholeLines(const std::string& path, int writers, int count) {
  const std::regex line(std::string(R"(\[)") + kTimePattern +
                        R"( \(G, 0\)\] \{([0-9]+)\} writer ([0-9]+) line ([0-9]+) ([a-z]+))");
  std::map<int, int> next;
  for (const std::string& text : ReadLines(path)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, line)) << text.substr(0, 200);
    const int writer = std::stoi(m[2].str());
    const int index = std::stoi(m[3].str());
    EXPECT_EQ(m[4].str(), std::string(300, static_cast<char>('a' + writer)));
    EXPECT_EQ(index, next[writer]) << "writer " << writer;
    next[writer] = index + 1;
  }
  ASSERT_EQ(next.size(), static_cast<size_t>(writers));
  for (const auto& [writer, n] : next) EXPECT_EQ(n, count) << "writer " << writer;
}

TEST(LogFileLoggerTest, LinesOfConcurrentProcessesNeverInterleave) {
  TempDirC dir;
  const log_LogSettingsC settings = SettingsIn(dir);
  constexpr int kWriters = 4;
  constexpr int kLines = 400;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    children.push_back(Spawn([&, w] {
      ::close(go[1]);
      char byte;
      (void)::read(go[0], &byte, 1);  // all start when the parent closes its end
      ManagerRefC manager(settings);
      if (manager->InstanceCount() != 1) return 2;
      for (int i = 0; i < kLines; ++i) {
        (void)manager->Log('G', 0, 0xE1000064, kBanner, LineText(w, i).c_str());
      }
      return 0;
    }));
  }
  ::close(go[0]);
  ::close(go[1]);
  for (pid_t child : children) EXPECT_EQ(WaitFor(child), 0);
  ExpectWholeLines(dir.File("log/test.log"), kWriters, kLines);
}

TEST(LogFileLoggerTest, RunsStartingTogetherWithAnOversizedLogLoseNothing) {
  // Each round: an oversized log, three runs opening it at the same moment. The first moves it
  // aside; the others must see the new, small log and not move again (which would put the
  // first run's fresh log over the old one and lose the original), nor keep writing into the
  // file that was moved.
  for (int round = 0; round < 12; ++round) {
    TempDirC dir;
    fs::create_directories(dir.File("log"));
    std::string original;
    for (int i = 0; i < 12000; ++i) original += "original line " + std::to_string(i) + "\n";
    WriteFile(dir.File("log/test.log"), original);
    log_LogSettingsC settings = SettingsIn(dir);
    // Above what the two runs write together, below the original log.
    settings.logFileSize = S("200000");
    constexpr int kRuns = 3;
    constexpr int kLines = 100;

    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kRuns; ++w) {
      children.push_back(Spawn([&, w] {
        ::close(go[1]);
        char byte;
        (void)::read(go[0], &byte, 1);
        ManagerRefC manager(settings);
        if (manager->InstanceCount() != 1) return 2;
        for (int i = 0; i < kLines; ++i) {
          (void)manager->Log('G', 0, 0xE1000064, kBanner, LineText(w, i).c_str());
        }
        return 0;
      }));
    }
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t child : children) EXPECT_EQ(WaitFor(child), 0);

    EXPECT_EQ(ReadFile(dir.File("log/test.old")), original) << "round " << round;
    ExpectWholeLines(dir.File("log/test.log"), kRuns, kLines);
    if (HasFailure()) break;
  }
}

TEST(LogFileLoggerTest, LogOpenedOnceAndNotExaminedAgain) {
  TempDirC dir;
  log_LogSettingsC settings = SettingsIn(dir);
  settings.logFileSize = S("100");
  settings.logFlags = S("0");
  ManagerRefC manager(settings);
  for (int i = 0; i < 20; ++i)
    (void)manager->Log('G', 0, 0xE1000064, kBanner, "grows past the limit");
  EXPECT_EQ(ReadLines(dir.File("log/test.log")).size(), 20u);
  EXPECT_FALSE(fs::exists(dir.File("log/test.old")));
}

}  // namespace
