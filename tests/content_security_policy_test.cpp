// The content-security policy every page is served with: its directives in their fixed
// order, and where connect-src lets the page reach.
#include "content_security_policy.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gscope {
namespace {

// With GSCOPE_API_BASE unset, only the built-in sources appear, and the source passed in lands
// right after 'self' in connect-src.
TEST(ContentSecurityPolicy, HasItsDirectivesInOrderWithTheirSources) {
  unsetenv("GSCOPE_API_BASE");
  EXPECT_EQ(content_security_policy({"ws://127.0.0.1:5173"}),
            "default-src 'self'; "
            "script-src 'self' 'wasm-unsafe-eval'; "
            "style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob:; "
            "media-src 'self' blob:; "
            "connect-src 'self' ws://127.0.0.1:5173"
            " https://goalscope.cn wss://goalscope.cn https://www.goalscope.cn wss://www.goalscope.cn"
            " https://goalscope.com.cn wss://goalscope.com.cn https://www.goalscope.com.cn wss://www.goalscope.com.cn"
            " http://api.goalscope.cn ws://api.goalscope.cn http://api.goalscope.cn:8090 ws://127.0.0.1:*; "
            "worker-src 'self' blob:; "
            "font-src 'self' data:");
}

// The added sources are the base's scheme, host and port, paired with ws or wss to match http or
// https. A base naming the built-in server adds nothing a second time, and a base without a scheme
// adds nothing.
TEST(ContentSecurityPolicy, LetsThePageReachAnotherApiServerItIsPointedAt) {
  struct Case {
    const char* api_base;
    std::string added;  // after the built-in server's two sources; empty: nothing added
  };
  const Case cases[] = {
      {"http://127.0.0.1:8123/api/predictx", " http://127.0.0.1:8123 ws://127.0.0.1:8123"},
      {"https://staging.example/api", " https://staging.example wss://staging.example"},
      {"http://api.goalscope.cn/api/predictx", ""},
      {"127.0.0.1:8123/api", ""},
  };
  for (const Case& c : cases) {
    setenv("GSCOPE_API_BASE", c.api_base, 1);
    std::string policy = content_security_policy({});
    // Searching for the whole run, from the built-in pair to the port-8090 source, checks both
    // what is added and where it sits.
    EXPECT_NE(policy.find("http://api.goalscope.cn ws://api.goalscope.cn" + c.added + " http://api.goalscope.cn:8090 "),
              std::string::npos)
        << c.api_base << "\n"
        << policy;
  }
  // Unset again so later tests in the same process see the built-in policy.
  unsetenv("GSCOPE_API_BASE");
}

}  // namespace
}  // namespace gscope
