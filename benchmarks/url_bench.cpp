// UrlC parsing and formatting against a straightforward std::regex split of the same URLs
// (the RFC 3986 appendix B expression plus a second expression for the authority), on the
// server addresses the system reads from its settings.
#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

#include "net/UrlC.h"

namespace {

const std::vector<std::string>& Urls() {
  static const std::vector<std::string> urls = {
      "http://packages.example.com/deploy/policy/machine.xml",
      "https://agent:s3cr%41t@upload.example.com:8443/collect/inventory#latest",
      "ftp://[2001:db8::10]/pub/agent/update.pkg",
      "file:////fileserver/share/policies/default.xml",
      "www.example.org/quillmarsh/index.html",
  };
  return urls;
}

struct RegexUrlS {
  std::string scheme, user, password, host, port, path, fragment;
};

// The straightforward peer: one regex for the parts, one for the authority.
RegexUrlS RegexParse(const std::string& text) {
  static const std::regex parts(R"(^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?)");
  static const std::regex authority(R"(^(([^:@]*)(:([^@]*))?@)?(\[[^\]]*\]|[^:]*)(:(\d*))?$)");
  RegexUrlS out;
  std::smatch m;
  if (!std::regex_match(text, m, parts)) return out;
  out.scheme = m[2];
  out.path = m[5].str() + (m[6].matched ? m[6].str() : std::string());
  out.fragment = m[9];
  const std::string auth = m[4];
  std::smatch a;
  if (std::regex_match(auth, a, authority)) {
    out.user = a[2];
    out.password = a[4];
    out.host = a[5];
    out.port = a[7];
  }
  return out;
}

std::string RegexFormat(const RegexUrlS& u) {
  std::string out = u.scheme + "://";
  if (!u.user.empty()) out += u.user + "@";
  out += u.host;
  if (!u.port.empty()) out += ":" + u.port;
  out += u.path.empty() || u.path[0] != '/' ? "/" + u.path : u.path;
  if (!u.fragment.empty()) out += "#" + u.fragment;
  return out;
}

void BM_Parse_UrlC(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& text : Urls()) {
      UrlC url;
      benchmark::DoNotOptimize(url.Parse(text));
      benchmark::DoNotOptimize(url.Host());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Urls().size()));
}
BENCHMARK(BM_Parse_UrlC);

void BM_Parse_Regex(benchmark::State& state) {
  // Compiles the two expressions (function statics) outside the timed loop.
  RegexUrlS warm = RegexParse(Urls().front());
  benchmark::DoNotOptimize(warm);
  for (auto _ : state) {
    for (const std::string& text : Urls()) {
      RegexUrlS url = RegexParse(text);
      benchmark::DoNotOptimize(url);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Urls().size()));
}
BENCHMARK(BM_Parse_Regex);

void BM_Format_UrlC(benchmark::State& state) {
  std::vector<UrlC> parsed(Urls().size());
  for (size_t i = 0; i < parsed.size(); ++i) (void)parsed[i].Parse(Urls()[i]);
  for (auto _ : state) {
    for (const UrlC& url : parsed) {
      auto text = url.Format(false);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Urls().size()));
}
BENCHMARK(BM_Format_UrlC);

void BM_Format_Regex(benchmark::State& state) {
  std::vector<RegexUrlS> parsed;
  for (const std::string& text : Urls()) parsed.push_back(RegexParse(text));
  for (auto _ : state) {
    for (const RegexUrlS& url : parsed) {
      std::string text = RegexFormat(url);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Urls().size()));
}
BENCHMARK(BM_Format_Regex);

}  // namespace

BENCHMARK_MAIN();
