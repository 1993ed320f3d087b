// Owning handles for the GStreamer objects the push holds, so no path leaks a reference.
#pragma once

#include <gst/gst.h>

#include <memory>

namespace gscope::whip {

struct GstObjectUnref {
  void operator()(gpointer object) const { gst_object_unref(object); }
};
struct GstCapsUnref {
  void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
struct GstPromiseUnref {
  void operator()(GstPromise* promise) const { gst_promise_unref(promise); }
};
struct GstMessageUnref {
  void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct GFreeText {
  void operator()(gchar* text) const { g_free(text); }
};

using GstElementPtr = std::unique_ptr<GstElement, GstObjectUnref>;
using GstPadPtr = std::unique_ptr<GstPad, GstObjectUnref>;
using GstBusPtr = std::unique_ptr<GstBus, GstObjectUnref>;
using GstClockPtr = std::unique_ptr<GstClock, GstObjectUnref>;
using GstCapsPtr = std::unique_ptr<GstCaps, GstCapsUnref>;
using GstPromisePtr = std::unique_ptr<GstPromise, GstPromiseUnref>;
using GstMessagePtr = std::unique_ptr<GstMessage, GstMessageUnref>;
using GText = std::unique_ptr<gchar, GFreeText>;

}  // namespace gscope::whip
