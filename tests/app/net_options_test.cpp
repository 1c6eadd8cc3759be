// The web service options of the command line: --site and --offline.

#include <gtest/gtest.h>

#include "app/options.h"

namespace zentrova::app {
namespace {

// Parsing keeps the --site text exactly as given and adds no path to it. A run with no arguments
// leaves site unset and offline false, so both are off by default.
TEST(NetOptionsTest, SiteOfAWwwHostIsTakenAndOfflineIsAFlag) {
  const ParsedCommandLine parsed =
      ParseCommandLine({"--site", "http://www.test.localhost:8080/", "--offline"});
  ASSERT_TRUE(parsed.options) << parsed.err;
  EXPECT_EQ(parsed.options->site, "http://www.test.localhost:8080/");
  EXPECT_TRUE(parsed.options->offline);

  const ParsedCommandLine defaults = ParseCommandLine({});
  ASSERT_TRUE(defaults.options);
  EXPECT_FALSE(defaults.options->site);
  EXPECT_FALSE(defaults.options->offline);
}

// Each refused address fails one thing the accepted address has: a host without www, https, a path
// past the root, or no scheme at all. A refusal gives no options, exit code 2, and an error that
// names both the option and the site address.
TEST(NetOptionsTest, SiteThatIsNotAnHttpAddressOfAWwwHostIsRefused) {
  for (const std::string site : {"http://example.com/", "https://www.example.com/",
                                 "http://www.example.com/other/", "www.example.com"}) {
    const ParsedCommandLine parsed = ParseCommandLine({"--site", site});
    EXPECT_FALSE(parsed.options) << site;
    EXPECT_EQ(parsed.exitCode, 2) << site;
    EXPECT_NE(parsed.err.find("--site"), std::string::npos) << parsed.err;
    EXPECT_NE(parsed.err.find("site address"), std::string::npos) << parsed.err;
  }
}

}  // namespace
}  // namespace zentrova::app
