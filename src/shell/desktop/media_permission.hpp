// Which permission requests of the web view the desktop shell grants. WebKitGTK refuses
// camera and microphone unless the host says yes; the application's own page needs them
// for its studio, and nothing else (another origin, or any other kind of request) gets them.
#pragma once

#include <string_view>

#include <webkit2/webkit2.h>

namespace gscope {

enum class PermissionKind {
  microphone,  // getUserMedia with audio only
  camera,      // getUserMedia with video only
  camera_and_microphone,
  device_list,  // the capture devices' names and ids, for a listing
  screen,       // getDisplayMedia
  other,        // notifications, geolocation, clipboard, pointer lock, ...
};

// True when a request of `kind` from `origin` (scheme://host[:port], as WebKit spells a
// security origin) is granted.
bool grant_permission(PermissionKind kind, std::string_view origin);

// The web view's "permission-request" handler: answers every request, so none is left to
// WebKit's default.
gboolean answer_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer);

}  // namespace gscope
