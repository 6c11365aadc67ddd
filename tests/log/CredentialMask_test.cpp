#include "log/CredentialMask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MaskCase {
  const char* name;
  const char* text;
  const char* masked;
};

class CredentialMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(CredentialMaskTest, MasksEverySecret) {
  std::string text = GetParam().text;
  (void)MaskCredentials(text);
  EXPECT_EQ(text, GetParam().masked);
  // A second pass finds nothing more.
  std::string again = text;
  EXPECT_EQ(MaskCredentials(again), 0u);
  EXPECT_EQ(again, text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CredentialMaskTest,
    ::testing::Values(
        MaskCase{"url", "get http://user:secret@host/x", "get http://user@host/x"},
        MaskCase{"option", "rklaunch -o ProxyPassword=hunter2 -o X=1",
                 "rklaunch -o ProxyPassword=*** -o X=1"},
        MaskCase{"any_case", "-o proxypassword=a -o PASSWORD=b -o UserPassWord_2=c",
                 "-o proxypassword=*** -o PASSWORD=*** -o UserPassWord_2=***"},
        MaskCase{"quoted_argument", "rklaunch \"ProxyPassword=hunter 2\" -o X=1",
                 "rklaunch \"ProxyPassword=***\" -o X=1"},
        MaskCase{"quoted_value", "ProxyPassword=\"hunter 2\" next", "ProxyPassword=\"***\" next"},
        MaskCase{"single_quoted_message", "Invalid preference 'ProxyPassword=hunter2'",
                 "Invalid preference 'ProxyPassword=***'"},
        MaskCase{"closing_quote_of_message", "Program command-line is 'q -o Password=x'",
                 "Program command-line is 'q -o Password=***'"},
        MaskCase{"blanks_around_equals", "ProxyPassword = hunter2", "ProxyPassword = ***"},
        MaskCase{"short_value_grows", "Password=a", "Password=***"},
        MaskCase{"end_of_text", "x Password=", "x Password="},
        MaskCase{"no_equals", "Encoding/Encryption/Password category",
                 "Encoding/Encryption/Password category"},
        MaskCase{"both", "-o DownloadPassword=pw http://u:p@h/",
                 "-o DownloadPassword=*** http://u@h/"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CredentialMask, MasksOnlyFromTheGivenOffset) {
  std::string line = "[Password=keep] ProxyPassword=hunter2";
  (void)MaskCredentials(line, 16);
  EXPECT_EQ(line, "[Password=keep] ProxyPassword=***");
}

TEST(CredentialMask, CommandLineArguments) {
  struct Arg {
    const char* in;
    const char* out;
    bool masked;
  };
  for (const Arg& a : {Arg{"ProxyPassword=hunter 2", "ProxyPassword=***", true},
                       Arg{"-oProxyPassword=x=y", "-oProxyPassword=***", true},
                       Arg{"ProxyPassword=", "ProxyPassword=", false},
                       Arg{"Proxy=http://u:pw@h", "Proxy=http://u@h", true}, Arg{"-o", "-o", false},
                       Arg{"Password", "Password", false}}) {
    std::string text = a.in;
    EXPECT_EQ(MaskPasswordArgument(text), a.masked) << a.in;
    EXPECT_EQ(text, a.out);
  }
  EXPECT_TRUE(IsPasswordName("ProxyPASSWORD"));
  EXPECT_FALSE(IsPasswordName("Passwd"));
}

}  // namespace
