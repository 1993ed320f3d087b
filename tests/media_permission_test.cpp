// Camera and microphone go to the application's own page and to nothing else: a table of
// request kinds against origins, including look-alikes of the application's origin.
#include "media_permission.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace gscope {
namespace {

struct Case {
  PermissionKind kind;
  std::string_view origin;
  bool granted;
};

TEST(MediaPermission, GrantsCaptureOnlyToTheApplicationsPage) {
  const Case cases[] = {
      {PermissionKind::microphone, "gscope://app", true},
      {PermissionKind::camera, "gscope://app", true},
      {PermissionKind::camera_and_microphone, "gscope://app", true},
      {PermissionKind::device_list, "gscope://app", true},
      // Capture of the screen and every other kind stay refused, even for the page itself.
      {PermissionKind::screen, "gscope://app", false},
      {PermissionKind::other, "gscope://app", false},
      // Other origins, look-alikes and pages without an origin get nothing.
      {PermissionKind::microphone, "https://example.com", false},
      {PermissionKind::camera_and_microphone, "http://127.0.0.1:1420", false},
      {PermissionKind::microphone, "gscope://app.example.com", false},
      {PermissionKind::microphone, "gscope://apps", false},
      {PermissionKind::microphone, "gscope://app:8080", false},
      {PermissionKind::camera, "GSCOPE://APP", false},
      {PermissionKind::device_list, "https://app", false},
      {PermissionKind::microphone, "null", false},
      {PermissionKind::microphone, "", false},
      {PermissionKind::other, "https://example.com", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grant_permission(c.kind, c.origin), c.granted)
        << "kind " << static_cast<int>(c.kind) << " origin '" << c.origin << "'";
  }
}

}  // namespace
}  // namespace gscope
