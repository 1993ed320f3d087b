// Owning pointers for what GLib and the libraries built on it hand out (GObjects, GError,
// strings, main loops, libsecret values, WebKit replies): one family, each pointer freed by
// the release function of its own type, so no release is ever written by hand.
#pragma once

#include <memory>

#include <glib-object.h>

namespace gscope {

// Releases a handle with `Release`; a null handle is left alone.
template <auto Release>
struct GlibRelease {
  template <typename T>
  void operator()(T* handle) const {
    if (handle) Release(handle);
  }
};

template <typename T, auto Release>
using GlibPtr = std::unique_ptr<T, GlibRelease<Release>>;

template <typename T>
using GObjectPtr = GlibPtr<T, g_object_unref>;
using GCharPtr = GlibPtr<gchar, g_free>;
using GErrorPtr = GlibPtr<GError, g_error_free>;
using GMainLoopPtr = GlibPtr<GMainLoop, g_main_loop_unref>;

// For a shared owner (a handle captured by a copyable callback).
template <auto Release, typename T>
std::shared_ptr<T> glib_shared(T* handle) {
  return std::shared_ptr<T>(handle, GlibRelease<Release>{});
}

// Lets a GLib call fill an owning pointer through its out-parameter:
// `GErrorPtr error; call(..., out_param(error));`. The pointer takes the handle at the end
// of the full expression.
template <typename Owner>
class OutParam {
 public:
  explicit OutParam(Owner& owner) : owner_(owner) {}
  ~OutParam() { owner_.reset(raw_); }
  OutParam(const OutParam&) = delete;
  OutParam& operator=(const OutParam&) = delete;
  operator typename Owner::pointer *() { return &raw_; }

 private:
  Owner& owner_;
  typename Owner::pointer raw_ = nullptr;
};

template <typename Owner>
OutParam<Owner> out_param(Owner& owner) {
  owner.reset();
  return OutParam<Owner>(owner);
}

}  // namespace gscope
