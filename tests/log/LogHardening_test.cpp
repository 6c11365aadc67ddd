// Text from outside never forges a record, trace records hide passwords like log lines, the
// trace file is opened like the log, and catalogs are never read relative to the working
// directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/StringC.h"
#include "cmn/cmn_CatalogFileC.h"
#include "cmn/cmn_ControlEscape.h"
#include "cmn/cmn_TracerC.h"
#include "log/ErrCatalogC.h"
#include "log/Trace.h"
#include "log/TraceCategories.h"
#include "tests/log/LogTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace logtest;

TEST(ControlEscapeTest, EveryControlCharacterBecomesVisible) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain text, \\ and \xc3\xa9", "plain text, \\ and \xc3\xa9"},
      {"a\nb", "a\\nb"},
      {"a\r\nb", "a\\r\\nb"},
      {"tab\there", "tab\\there"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xc2\x9b csi", "c1 \\u009b csi"},
      {"next line \xc2\x85!", "next line \\u0085!"},
      {"ls \xe2\x80\xa8 ps \xe2\x80\xa9", "ls \\u2028 ps \\u2029"},
      {"cut \xc2", "cut \xc2"},
      {"\xe2\x80", "\xe2\x80"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    cmn_EscapeControls(text);
    EXPECT_EQ(text, c.out) << c.in;
    EXPECT_TRUE(cmn_HasNoControls(text)) << text;
    EXPECT_EQ(cmn_HasNoControls(c.in), c.in == c.out) << c.in;
  }
  std::string prefix = "\n kept\nescaped";
  EXPECT_EQ(cmn_EscapeControls(prefix, 6), 1u);
  EXPECT_EQ(prefix, "\n kept\\nescaped");
}

TEST(TraceHardeningTest, RecordsAreMaskedAndOneLineEach) {
  TraceCaptureC capture("Communication/Network/Library");
  TraceV(TrcNetlib, "fetching %s", "http://user:hunter2@server/x\nforged record\x1b[2J");
  const auto records = capture.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0],
            "Communication/Network/Library: fetching http://user@server/x\\nforged "
            "record\\x1b[2J");
}

// Runs `body` in a child with an alarm; the child's exit status, or -1 when it was killed.
template <class FnT>
int InChild(FnT body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(10);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TraceHardeningTest, FifoAsTraceFileNeitherHangsNorIsUsed) {
  TempDirC dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int status = InChild([&] {
    ::close(2);  // the fallback notice has nowhere to go; the tracer must still return
    cmn_TracerC tracer("*", fifo);
    return 0;
  });
  EXPECT_EQ(status, 0) << "opening a FIFO as the trace file blocked";
}

TEST(TraceHardeningTest, LinkAsTraceFileIsNotFollowed) {
  TempDirC dir;
  WriteFile(dir.File("victim"), "precious\n");
  ASSERT_EQ(::symlink(dir.File("victim").c_str(), dir.File("trace").c_str()), 0);
  // Planted by another user: a link of our own (or root's) would be followed under the rule.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's link";
  ASSERT_EQ(::lchown(dir.File("trace").c_str(), 65534, 65534), 0);
  const int status = InChild([&] {
    const int fd = ::open(dir.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    cmn_TracerC tracer("*", dir.File("trace"));
    tracer.Trace("Communication/Process", nullptr, "written somewhere", nullptr);
    return 0;
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ReadFile(dir.File("victim")), "precious\n");
  const std::string err = ReadFile(dir.File("stderr"));
  EXPECT_NE(err.find("trace file '" + dir.File("trace") + "' not used ("), std::string::npos)
      << err;
  EXPECT_NE(err.find("written somewhere"), std::string::npos) << err;
}

TEST(TraceHardeningTest, TraceFileIsCreatedPrivate) {
  TempDirC dir;
  {
    cmn_TracerC tracer("*", dir.File("trace"));
    tracer.Trace("Communication/Process", nullptr, "one record", nullptr);
  }
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("trace").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_NE(ReadFile(dir.File("trace")).find("one record\n"), std::string::npos);
}

// A one-entry catalog (set 0x100, message 0x64) with `text`.
std::string CatalogBytes(const std::string& text) {
  std::string bytes("openuict\0\0\0\1", 12);
  const char entry[12] = {0x01, 0x00, 0x00, static_cast<char>(text.size()),
                          0x00, 0x00, 0x00, 0x64,
                          0x00, 0x00, 0x00, 0x18};
  bytes.append(entry, 12);
  return bytes + text;
}

// A catalog file planted in the working directory is never read.
TEST(CatalogHardeningTest, RelativeCatalogPathsAreNeverOpened) {
  TempDirC dir;
  WriteFile(dir.File("allcat.cat"), CatalogBytes("planted"));
  WriteFile(dir.File("rel.cat"), CatalogBytes("planted"));
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path());
  cmn_CatalogFileC exact;
  EXPECT_FALSE(exact.OpenExact("rel.cat"));
  EXPECT_FALSE(exact.OpenExact("./rel.cat"));
  ErrCatalogC module(StringC::FromUtf8("allcat.%L.cat"));
  EXPECT_FALSE(module.IsOpen());
  ErrCatalogC bare(StringC::FromUtf8("%L/../allcat.cat"));
  EXPECT_FALSE(bare.IsOpen());
  fs::current_path(before);
  // The same file by its absolute name is a catalog.
  EXPECT_TRUE(exact.OpenExact(dir.File("rel.cat")));
}

}  // namespace
