/*
 * Checks that the page asset lookup serves the embedded index for "/" and for /index.html with a
 * query string, and refuses every other target, including traversal, encoded dots, double slashes,
 * an encoded NUL, a bad escape and an empty path.
 */
#include <gtest/gtest.h>

#include "page_assets.hpp"

namespace gscope {
namespace {

TEST(PageAssets, ServesOnlyEmbeddedFiles) {
  auto index = find_page_asset("/");
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(index->mime, "text/html; charset=utf-8");
  EXPECT_NE(index->bytes.find("GOALSCOPE足球助手"), std::string_view::npos);
  EXPECT_EQ(find_page_asset("/index.html?view=widget&key=abc")->bytes, index->bytes);

  for (const char* target :
       {"/nope.js", "/../index.html", "/%2e%2e/index.html", "/assets/../index.html", "/assets/%2E%2E/index.html",
        "//index.html", "/index.html%00", "index.html", "/%zz", "/..%2findex.html", ""}) {
    EXPECT_FALSE(find_page_asset(target).has_value()) << target;
  }
}

}  // namespace
}  // namespace gscope
