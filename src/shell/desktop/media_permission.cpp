#include "media_permission.hpp"

#include <string>

#include "app_scheme.hpp"
#include "glib_ptr.hpp"

namespace gscope {
namespace {

PermissionKind kind_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) return PermissionKind::screen;
    bool audio = webkit_user_media_permission_is_for_audio_device(media);
    bool video = webkit_user_media_permission_is_for_video_device(media);
    if (audio && video) return PermissionKind::camera_and_microphone;
    if (audio) return PermissionKind::microphone;
    if (video) return PermissionKind::camera;
    return PermissionKind::other;
  }
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return PermissionKind::device_list;
  return PermissionKind::other;
}

// The origin of the page the view shows; empty when it has none (about:blank, no page yet).
std::string page_origin(WebKitWebView* view) {
  const gchar* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr) return {};
  GlibPtr<WebKitSecurityOrigin, webkit_security_origin_unref> origin(webkit_security_origin_new_for_uri(uri));
  if (!origin) return {};
  GCharPtr text(webkit_security_origin_to_string(origin.get()));
  return text ? std::string(text.get()) : std::string();
}

}  // namespace

bool grant_permission(PermissionKind kind, std::string_view origin) {
  switch (kind) {
    case PermissionKind::microphone:
    case PermissionKind::camera:
    case PermissionKind::camera_and_microphone:
    case PermissionKind::device_list:
      return origin == app_origin;
    case PermissionKind::screen:
    case PermissionKind::other:
      return false;
  }
  return false;
}

gboolean answer_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  // The user-media request carries no origin of its own here; navigation never leaves the
  // application's pages, so the view's page is the one asking.
  if (grant_permission(kind_of(request), page_origin(view))) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

}  // namespace gscope
