/*
 * Serves the embedded page assets to WebKit under the application's own URI scheme.
 * register_app_scheme installs serve as the scheme's handler and marks the scheme secure and
 * CORS-enabled. serve strips the origin from the URI, looks up the asset and answers with a memory
 * stream over its bytes, plus the content type, the policy and nosniff headers, or finishes with a
 * not-found error. The policy string is passed by address as the handler's data, so it must
 * outlive the context.
 */
#include "app_scheme.hpp"

#include <libsoup/soup.h>

#include "glib_ptr.hpp"
#include "page_assets.hpp"

namespace gscope {
namespace {

void serve(WebKitURISchemeRequest* request, gpointer policy_pointer) {
  const auto& policy = *static_cast<const std::string*>(policy_pointer);
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  auto asset = is_app_uri(uri) ? find_page_asset(uri.substr(app_origin.size())) : std::nullopt;
  if (!asset) {
    GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri.data()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // The embedded bytes live as long as the program: no copy, nothing to free.
  GObjectPtr<GInputStream> stream(
      g_memory_input_stream_new_from_data(asset->bytes.data(), static_cast<gssize>(asset->bytes.size()), nullptr));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(asset->bytes.size())));
  // WebKit compares the bare media type; a charset parameter would make it refuse styles.
  std::string mime(asset->mime.substr(0, asset->mime.find(';')));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  // The type is given both as a header and as the response's own content type.
  webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

bool is_app_uri(std::string_view uri) {
  return uri.starts_with(app_origin) && (uri.size() == app_origin.size() || uri[app_origin.size()] == '/');
}

void register_app_scheme(WebKitWebContext* context, const std::string& policy) {
  std::string scheme(app_scheme);
  // No destroy notify is passed: the context never frees the policy, which stays owned by the
  // caller.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, const_cast<std::string*>(&policy), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace gscope
