#include <boost/algorithm/string/predicate.hpp>

#include "net/multipart_form.hpp"
#include "net/shared_state.hpp"
#include "routes/routes.hpp"
#include "routes/user_record.hpp"

namespace gscope::standin {

namespace {

constexpr std::size_t max_avatar_bytes = 2 * 1024 * 1024;

// The image type read from the file's first bytes. The declared type is not trusted: the
// stored file is served back from this origin, and must never turn out to be a page.
std::optional<std::string> sniff_image_type(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (bytes.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
  return std::nullopt;
}

reply bad_upload(std::string_view message) {
  return envelope_error(http::status::bad_request, 400, message);
}

asio::awaitable<reply> upload(request_context& ctx) {
  auto content_type = ctx.req[http::field::content_type];
  auto boundary = form_data_boundary(std::string_view(content_type.data(), content_type.size()));
  if (!boundary) co_return bad_upload("请以 multipart/form-data 上传头像");
  auto parts = parse_form_data(ctx.req.body(), *boundary);
  if (!parts) co_return bad_upload("表单格式错误");
  auto file = std::find_if(parts->begin(), parts->end(),
                           [](const form_part& p) { return p.name == "file"; });
  if (file == parts->end() || file->body.empty()) co_return bad_upload("请选择头像文件");
  if (file->body.size() > max_avatar_bytes) co_return bad_upload("头像不能超过 2MB");
  auto type = sniff_image_type(file->body);
  if (!type) co_return bad_upload("头像仅支持 JPG / PNG");
  std::string id = ctx.state.avatars.replace(ctx.user->account_id, {*type, std::move(file->body)});
  co_return envelope_ok(json{{"avatarUrl", avatar_url(ctx.state, id)}});
}

asio::awaitable<reply> serve(request_context& ctx) {
  auto image = ctx.state.avatars.find(ctx.path_params.at("id"));
  if (!image) co_return envelope_error(http::status::not_found, 404, "头像不存在");
  reply r = bytes_reply(http::status::ok, image->media_type, std::move(image->bytes));
  r.set("X-Content-Type-Options", "nosniff");
  r.set(http::field::cache_control, "public, max-age=86400, immutable");
  co_return r;
}

}  // namespace

void add_avatar_routes(router& routes) {
  routes.add({.method = http::verb::post,
              .pattern = api_path("/users/me/avatar"),
              .access = route_access::signed_in,
              .body_limit = max_avatar_bytes + 64 * 1024,
              .handle = upload});
  // Image tags fetch this without a token, so it is open and outside the request budget.
  routes.add({.method = http::verb::get,
              .pattern = api_path("/avatars/{id}"),
              .throttled = false,
              .handle = serve});
}

}  // namespace gscope::standin
