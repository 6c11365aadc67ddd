#include "net/UrlC.h"

#include <gtest/gtest.h>

#include <string>

#include "net/InetAddressC.h"
#include "net/NetErrors.h"
#include "net/NetNames.h"

namespace {

std::string Or(const char* text, const char* absent = "<null>") {
  return text ? text : absent;
}

struct ParseCaseS {
  const char* text;
  const char* scheme;
  const char* user;
  const char* password;
  const char* host;
  int port;
  const char* path;
  const char* fragment;
};

TEST(UrlC, ParsesIntoFields) {
  const ParseCaseS cases[] = {
      {"http://joe:p%41ss@www.example.com:8080/a/b#top", "http", "joe", "pAss", "www.example.com",
       8080, "/a/b", "top"},
      {"ftp://[::1]/pub", "ftp", nullptr, nullptr, "::1", 21, "/pub", nullptr},
      {"www.example.com/index.html", "http", nullptr, nullptr, "www.example.com", 80, "/index.html",
       nullptr},
      {"url:HTTPS://Host/", "https", nullptr, nullptr, "Host", 443, "/", nullptr},
      {"//server/share", "http", nullptr, nullptr, "server", 80, "/share", nullptr},
      {"/tmp/x", "file", nullptr, nullptr, "", 0, "/tmp/x", nullptr},
      {"file:////srv/share", "file", nullptr, nullptr, "", 0, "//srv/share", nullptr},
      {"mailto:a@b", "mailto", nullptr, nullptr, "", 25, "/a@b", nullptr},
      {"http://h", "http", nullptr, nullptr, "h", 80, "/", nullptr},
      {"http://h?q=1#f", "http", nullptr, nullptr, "h", 80, "/?q=1", "f"},
      {"http://h#", "http", nullptr, nullptr, "h", 80, "/", ""},
      // The zone is written "%25" in a URL and stored decoded, as the system names it.
      {"HTTP://[fe80::1%25eth0]:8443/x", "http", nullptr, nullptr, "fe80::1%eth0", 8443, "/x",
       nullptr},
      {"http://[fe80::1%25en%2D1]/", "http", nullptr, nullptr, "fe80::1%en-1", 80, "/", nullptr},
      {"http://[fe80::1%eth0]/", "http", nullptr, nullptr, "fe80::1%eth0", 80, "/", nullptr},
      // "#" and "?" end the authority: an "@" after them is no user information.
      {"http://a.example#@b.example/x", "http", nullptr, nullptr, "a.example", 80, "/",
       "@b.example/x"},
      {"http://a.example?@b.example/x", "http", nullptr, nullptr, "a.example", 80, "/?@b.example/x",
       nullptr},
      {"http://u:p@a.example:81?q=x@y#z@w", "http", "u", "p", "a.example", 81, "/?q=x@y", "z@w"},
      {"http://[::1]#@evil/", "http", nullptr, nullptr, "::1", 80, "/", "@evil/"},
      {"telnet://h", "telnet", nullptr, nullptr, "h", 22, "/", nullptr},
      {"imap://h", "imap", nullptr, nullptr, "h", 220, "/", nullptr},
      {"gopher://h:", "gopher", nullptr, nullptr, "h", 70, "/", nullptr},
      {"foo://h/p", "foo", nullptr, nullptr, "h", 0, "/p", nullptr},
      {"http://@h/", "http", "", nullptr, "h", 80, "/", nullptr},
      {"http://a@b:c@h/", "http", "a@b", "c", "h", 80, "/", nullptr},
      {"http://u:@h/", "http", "u", "", "h", 80, "/", nullptr},
      {"http://u%3Ax:p%2Fq@h/", "http", "u:x", "p/q", "h", 80, "/", nullptr},
      {"", "http", nullptr, nullptr, "", 80, "/", nullptr},
      {"http://h/p\0ignored", "http", nullptr, nullptr, "h", 80, "/p", nullptr},
  };
  for (const ParseCaseS& c : cases) {
    SCOPED_TRACE(c.text);
    UrlC url;
    ASSERT_EQ(url.Parse(c.text), RC_OK);
    EXPECT_EQ(Or(url.Scheme()), Or(c.scheme));
    EXPECT_EQ(Or(url.User()), Or(c.user));
    EXPECT_EQ(Or(url.Password()), Or(c.password));
    EXPECT_EQ(Or(url.Host()), Or(c.host));
    EXPECT_EQ(url.Port(), c.port);
    EXPECT_EQ(Or(url.Path()), Or(c.path));
    EXPECT_EQ(Or(url.Fragment()), Or(c.fragment));
  }
}

TEST(UrlC, RejectsBadText) {
  const char* cases[] = {"http://h:99999/", "http://h:8a/", "http://[::1/",
                         "http://[::1]x/",  "url:url://h/", "http://h:1:2/"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    UrlC url;
    url.SetHost("left over");
    EXPECT_EQ(url.Parse(text), RC_NET_BAD_URL);
    EXPECT_EQ(url.Host(), nullptr);
  }
}

TEST(UrlC, FormatsWithAndWithoutPassword) {
  struct CaseS {
    const char* text;
    const char* plain;
    const char* with_password;
  };
  const CaseS cases[] = {
      {"http://joe:p%41ss@h:8080/a#f", "http://joe@h:8080/a#f", "http://joe:pAss@h:8080/a#f"},
      {"http://h:80/x", "http://h/x", "http://h/x"},
      {"https://h:80/x", "https://h:80/x", "https://h:80/x"},
      {"ftp://[::1]/pub", "ftp://[::1]/pub", "ftp://[::1]/pub"},
      {"http://u%3Ax:a%40b%2F@h/", "http://u%3Ax@h/", "http://u%3Ax:a%40b%2F@h/"},
      {"mailto:a@b", "mailto:///a@b", "mailto:///a@b"},
      {"http://:8080/", "http:///", "http:///"},
      {"http://[fe80::1%25eth0]:8080/d", "http://[fe80::1%25eth0]:8080/d",
       "http://[fe80::1%25eth0]:8080/d"},
  };
  for (const CaseS& c : cases) {
    SCOPED_TRACE(c.text);
    UrlC url;
    ASSERT_EQ(url.Parse(c.text), RC_OK);
    EXPECT_EQ(url.Format(false).value_or("<null>"), c.plain);
    std::string secret = url.Format(true).value_or("<null>");
    EXPECT_EQ(secret, c.with_password);
    WipeText(&secret);
    EXPECT_TRUE(secret.empty());
  }
  UrlC incomplete;
  incomplete.SetScheme("http");
  incomplete.SetHost("h");
  EXPECT_FALSE(incomplete.Format(false).has_value());
  incomplete.SetPath("p");
  incomplete.SetPort(80);
  EXPECT_EQ(incomplete.Format(false).value_or(""), "http://h/p");
}

TEST(UrlC, FormatThenParseIsStable) {
  const char* texts[] = {
      "http://joe:p%41ss@www.example.com:8080/a/b#top",
      "ftp://[::1]:2121/pub",
      "www.example.com/index.html",
      "http://u%3Ax%2F%5C:p%3A%40@h/",
      "file:////srv/share",
      "http://a]b/c",
      "x y://h h/p p#f#g",
      "http://h/?a=b@c:d",
      "news:comp.lang",
      "http://[v6:x]:1/",
      "[[odd.]/p",
      "http://[2001:db8::1]:8080/d/f",
      "http://u:p@[fe80::1%25lo]:1/x#f",
      "http://a.example#@b.example/x",
      "http://a.example?@b.example/x",
      "http://[a%4Db%40c]/",
      "http://[x%2F%23y]:9/",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    UrlC first;
    ASSERT_EQ(first.Parse(text), RC_OK);
    const std::string once = first.Format(true).value();
    UrlC second;
    ASSERT_EQ(second.Parse(once), RC_OK);
    EXPECT_EQ(second.Format(true).value(), once);
    EXPECT_EQ(Or(second.User()), Or(first.User()));
    EXPECT_EQ(Or(second.Password()), Or(first.Password()));
    EXPECT_EQ(Or(second.Host()), Or(first.Host()));
    EXPECT_EQ(second.Port(), first.Port());
  }
}

// An IPv6 literal with a zone reaches the address layer in the form the system reads, so it
// converts without the name service.
TEST(UrlC, ZonedIPv6HostConvertsNumerically) {
  UrlC url;
  ASSERT_EQ(url.Parse("http://[fe80::1%25lo]:8080/d"), RC_OK);
  InetAddressC* address = url.GetAddress();
  ASSERT_NE(address, nullptr);
  EXPECT_TRUE(address->IsNumeric());
  ASSERT_EQ(address->Resolve(), RC_OK);
  ASSERT_NE(address->GetAddress(), nullptr);
  EXPECT_EQ(address->GetAddress()->Family(), kNetFamilyIPv6);

  // A literal with a zone that names no interface fails at once.
  InetAddressC unknown("fe80::1%no-such-interface-x");
  EXPECT_EQ(unknown.Resolve(), RC_NET_RESOLVE);
  EXPECT_EQ(unknown.GetState(), InetAddressC::kFailed);
}

TEST(UrlC, ResolvesAgainstBase) {
  struct CaseS {
    const char* text;
    const char* expected;
  };
  const char* base = "http://h:81/a/b/c.html#old";
  const CaseS cases[] = {
      {"d.html", "http://h:81/a/b/d.html"},   {"/top#x", "http://h:81/top#x"},
      {"#new", "http://h:81/a/b/c.html#new"}, {"", "http://h:81/a/b/c.html"},
      {"ftp://other/", "ftp://other/"},       {"//other/x", "http://other/x"},
  };
  for (const CaseS& c : cases) {
    SCOPED_TRACE(c.text);
    UrlC url;
    ASSERT_EQ(url.Parse(c.text, base), RC_OK);
    EXPECT_EQ(url.Format(false).value_or("<null>"), c.expected);
  }
  UrlC url;
  EXPECT_EQ(url.Parse("x", "http://h:bad/"), RC_NET_BAD_URL);
}

TEST(UrlC, SchemeTableAndClassification) {
  struct CaseS {
    const char* scheme;
    int port;
    bool known;
  };
  const CaseS cases[] = {{"http", 80, true},   {"FILE", 0, true},    {"ftp", 21, true},
                         {"https", 443, true}, {"telnet", 22, true}, {"mailto", 25, true},
                         {"tftp", 69, true},   {"gopher", 70, true}, {"finger", 79, true},
                         {"pop3", 110, true},  {"news", 119, true},  {"imap", 220, true},
                         {"ldap", 389, true},  {"ssh", 0, false},    {nullptr, 0, false}};
  for (const CaseS& c : cases) {
    SCOPED_TRACE(Or(c.scheme));
    EXPECT_EQ(UrlC::DefaultPort(c.scheme), c.port);
    EXPECT_EQ(UrlC::IsKnownScheme(c.scheme), c.known);
  }

  struct KindS {
    const char* text;
    bool web;
    bool unc;
  };
  const KindS kinds[] = {{"file:////srv/x", true, true}, {"file:///srv/x", true, false},
                         {"HTTPS://h/", true, false},    {"ftp://h//x", true, false},
                         {"ldap://h/", false, false},    {"//srv/x", true, false}};
  for (const KindS& k : kinds) {
    SCOPED_TRACE(k.text);
    UrlC url;
    ASSERT_EQ(url.Parse(k.text), RC_OK);
    EXPECT_EQ(url.IsWebScheme(), k.web);
    EXPECT_EQ(url.IsUncFile(), k.unc);
  }
}

TEST(UrlC, IsUrl) {
  struct CaseS {
    const char* text;
    bool expected;
  };
  const CaseS cases[] = {{"http://h/", true},       {"file:/x", true},        {"FILE:/x", true},
                         {"foo://h/", false},       {"http:///x", false},     {"www.x.com", false},
                         {"ldap://dir:389/", true}, {"http://h:bad/", false}, {"", false}};
  for (const CaseS& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsUrl(c.text), c.expected);
  }
}

TEST(UrlC, CopyKeepsFieldsAndAddressFollowsHost) {
  UrlC url;
  ASSERT_EQ(url.Parse("http://u:pw@127.0.0.1:8/p#f"), RC_OK);
  UrlC copy(url);
  EXPECT_EQ(copy.Format(true), url.Format(true));
  ASSERT_NE(copy.GetAddress(), nullptr);
  EXPECT_TRUE(copy.GetAddress()->IsNumeric());
  copy.SetHost("");
  EXPECT_EQ(copy.GetAddress(), nullptr);
  url = copy;
  EXPECT_EQ(Or(url.Host()), "");
  url.Clear();
  EXPECT_EQ(url.Scheme(), nullptr);
  EXPECT_EQ(url.Port(), 0);
}

TEST(UrlEscaping, EscapeBothWays) {
  struct CaseS {
    const char* text;
    bool slashes;
    const char* escaped;
  };
  const CaseS cases[] = {
      {"a b/c\\d", false, "a%20b/c\\d"}, {"a b/c\\d", true, "a%20b%2Fc%5Cd"},
      {"Az09-._:", true, "Az09-._:"},    {"~@?#%", false, "%7E%40%3F%23%25"},
      {"\xC3\xA9", false, "%C3%A9"},     {"", false, ""},
  };
  for (const CaseS& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EscapeUrlText(c.text, c.slashes), c.escaped);
    EXPECT_EQ(UnescapeUrlText(c.escaped), c.text);
  }

  struct UnS {
    const char* text;
    const char* plain;
  };
  const UnS raw[] = {{"%41%4a%4A", "AJJ"}, {"%4", "%4"},   {"%zz%", "%zz%"},
                     {"100%", "100%"},     {"%%41", "%A"}, {"a+b", "a+b"}};
  for (const UnS& u : raw) {
    SCOPED_TRACE(u.text);
    EXPECT_EQ(UnescapeUrlText(u.text), u.plain);
  }
}

TEST(UrlEscaping, FilePathsBothWays) {
  struct CaseS {
    const char* path;
    const char* url;
    const char* back;
  };
  const CaseS cases[] = {
      {"/tmp/a b:c", "file:///tmp/a%20b%3Ac", "/tmp/a b:c"},
      {"/opt/x-y_z.1", "file:///opt/x-y_z.1", "/opt/x-y_z.1"},
      {"rel/p%", "file:///rel/p%25", "/rel/p%"},
      {"/", "file:///", "/"},
  };
  for (const CaseS& c : cases) {
    SCOPED_TRACE(c.path);
    const UrlC url = FilePathToUrl(c.path);
    EXPECT_EQ(url.Port(), 0);
    EXPECT_EQ(Or(url.Host()), "");
    EXPECT_EQ(url.Format(false).value_or("<null>"), c.url);
    EXPECT_EQ(UrlToFilePath(url), c.back);
  }
  UrlC odd;
  odd.SetPath("x%00y%41");
  EXPECT_EQ(UrlToFilePath(odd), "/x%00yA");
  EXPECT_EQ(UrlToFilePath(UrlC()), "");
}

TEST(NetNames, NumericAddresses) {
  struct CaseS {
    const char* text;
    bool numeric;
  };
  const CaseS cases[] = {{"192.168.0.1", true}, {"fe80::1%eth0", true},   {"::1", true},
                         {"1.2.3.4.5", true},   {"host", false},          {"", false},
                         {"12ab", false},       {"fe80::g", false},       {"%eth0", false},
                         {"a:b:%zz", true},     {"::ffff:10.0.0.1", true}};
  for (const CaseS& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsNumericAddress(c.text), c.numeric);
  }
}

TEST(NetNames, ServicePorts) {
  struct CaseS {
    const char* service;
    const char* protocol;
    int port;
  };
  const CaseS cases[] = {{"8080", "tcp", 8080},
                         {"70000", "tcp", 70000 & 0xFFFF},
                         {"0", "tcp", 0},
                         {"no-such-service-here", "tcp", 65535},
                         {nullptr, "tcp", 65535}};
  for (const CaseS& c : cases) {
    SCOPED_TRACE(Or(c.service));
    EXPECT_EQ(GetServicePort(c.service, c.protocol), c.port);
  }
  EXPECT_FALSE(GetLocalHostName().empty());
  EXPECT_LE(GetLocalHostName().size(), 127u);
}

}  // namespace
