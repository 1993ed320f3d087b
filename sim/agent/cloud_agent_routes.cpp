/*
 * Implements the writing studio's template and article-generation endpoints against an agent_desk
 * whose modes script failures. GET /templates returns the system template, an empty template or an
 * error envelope, always passed through with_cors. POST /generate logs the request with its token
 * masked and waits at the desk's gate. It then answers any scripted failure, or builds the article
 * for the match that matchId names in the shared matchday. The desk's written set decides between
 * base and rewrite mode, and publishing depends on consent and a valid access token.
 */
#include <string>

#include "agent/agent_routes.hpp"
#include "agent/article_writer.hpp"
#include "net/json_body.hpp"
#include "net/shared_state.hpp"

// The cloud agent as the writing studio calls it. GET /templates is fetched by the page
// itself, from its own origin, so it carries CORS headers for the page's origins; POST
// /generate is relayed by the host. Both answer in the agent envelope {code, message, data}.
// /generate writes the article about the stand-in's own match of that id and "publishes" it
// when the account consents and its access token is valid.

namespace gscope::standin {
namespace {

constexpr std::string_view system_template =
    "你是个看了十几年球的老手，讲给朋友听：平实直给，先摆近10场的积分和进失球，再说盘口和你认不认这个价，"
    "最后把选择讲出来并用指数、球队实力、战术三条撑住。全文一整段，只用预测/看法/分析/参考这类说法。";

// The page's origins: the desktop window's own scheme and the browser mode's loopback pages.
bool page_origin(std::string_view origin) {
  // Loopback origins match by a prefix that includes the port colon, so any port passes but an
  // origin without a port does not; the app scheme must match exactly.
  return origin == "gscope://app" || origin.starts_with("http://127.0.0.1:") ||
         origin.starts_with("http://localhost:");
}

// The request's origin is echoed back only for page origins. Vary: Origin is set on every reply so
// that a cache does not reuse one origin's headers for another.
reply with_cors(const request& req, reply r) {
  auto field = req[http::field::origin];
  std::string_view origin(field.data(), field.size());
  if (page_origin(origin)) {
    r.set(http::field::access_control_allow_origin, field);
    r.set(http::field::access_control_allow_methods, "GET, POST, OPTIONS");
    r.set(http::field::access_control_allow_headers, "Content-Type");
    r.set(http::field::access_control_max_age, "600");
  }
  r.set(http::field::vary, "Origin");
  return r;
}

std::string display_name(const team_name& name) {
  return name.i18n.empty() ? name.plain : name.i18n;
}

// matchId may come as text or as an integer, so 42 becomes "42"; any other type gives "".
std::string id_text(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  return {};
}

asio::awaitable<reply> templates(request_context& ctx, const agent_desk& desk) {
  switch (desk.templates) {
    // Empty mode is still a success envelope, only with an empty system text. code_error answers
    // HTTP 200 and puts code 1 inside the envelope.
    case templates_mode::empty:
      co_return with_cors(ctx.req, envelope_ok(json{{"version", "standin-1"}, {"system", ""}}));
    case templates_mode::code_error:
      co_return with_cors(ctx.req, envelope_error(http::status::ok, 1, "模板服务维护中"));
    case templates_mode::normal:
      break;
  }
  co_return with_cors(ctx.req,
                      envelope_ok(json{{"version", "standin-1"}, {"system", system_template}}));
}

reply generated(request_context& ctx, agent_desk& desk, const json& body) {
  std::string match_id = body.contains("matchId") ? id_text(body["matchId"]) : std::string();
  const match_plan* match = ctx.state.matchday.find(match_id);
  // An unknown match answers HTTP 200 and carries 404 as the envelope's code.
  if (match == nullptr) return envelope_error(http::status::ok, 404, "比赛不存在：" + match_id);

  const auto& world = ctx.state.matchday;
  const league_spec& league = *world.league_of(*match).spec;
  // The pick always contains " · ", even when both labels are missing, so write_article always
  // takes its pick branch here. form_lines stays empty, so no data paragraph is written.
  article_subject subject{display_name(world.home_of(*match).name),
                          display_name(world.away_of(*match).name),
                          std::string(league.name_i18n.empty() ? league.name : league.name_i18n),
                          text_member(body, "marketLabel").value_or("") + " · " +
                              text_member(body, "selectionLabel").value_or(""),
                          ""};
  // Seeding with the id and the whole serialized body means any change in the request changes the
  // phrasing, while a repeated request gets the same text.
  std::string article = write_article(subject, match_id + body.dump());
  if (auto note = text_member(body, "quantNote"); note && !note->empty()) {
    article += "\n\n量化面板的首选理由也指向这个方向：" + *note;
  }

  std::string account = text_member(body, "account").value_or("");
  // insert reports whether the account and match pair is new: the first request gets base and
  // every repeat gets rewrite. All requests without an account share the empty account.
  bool first = desk.written.insert({account, match_id}).second;
  json data{{"article", article}, {"mode", first ? "base" : "rewrite"}};
  // The pair is recorded before this branch, so unpublished mode still turns later requests into
  // rewrites. Its reply has published set to false and no publishError.
  if (desk.generate == generate_mode::unpublished) {
    data["published"] = false;
    return envelope_ok(std::move(data));
  }
  // Consent has to be the boolean true; a missing field counts as false.
  bool consent = body.value("consent", false) == true;
  std::string token = text_member(body, "token").value_or("");
  bool signed_in =
      !token.empty() && ctx.state.tokens.check_access(token).state == token_state::valid;
  data["published"] = consent && signed_in;
  // Consent is checked first, so a request that has neither consent nor a valid token reports the
  // consent error.
  if (!consent)
    data["publishError"] = "未同意同步，稿件未上架";
  else if (!signed_in)
    data["publishError"] = "登录已失效，稿件未上架";
  return envelope_ok(std::move(data));
}

asio::awaitable<reply> generate(request_context& ctx, agent_desk& desk) {
  auto body = json_object_body(ctx.req);
  if (ctx.state.options.test_routes) {
    // The access token is the caller's secret: the log says only whether one came.
    json entry = recorded_body(ctx.req, body);
    // The mask applies only when the logged entry is the body object holding a non-empty token
    // string. An oversized body is logged as its size and holds no token.
    if (entry.is_object() && entry.contains("token") && entry["token"].is_string() &&
        !entry["token"].get<std::string>().empty())
      entry["token"] = "***";
    agent_desk::remember(desk.generate_requests, std::move(entry));
  }
  // The request is logged before this wait, so it shows in generate_requests while the handler is
  // waiting here.
  co_await desk.generate_gate.wait();
  // Scripted modes answer before the body is checked, so even a body that is not a JSON object
  // gets the scripted reply.
  switch (desk.generate) {
    case generate_mode::code_error:
      co_return json_reply(http::status::ok, json{{"code", 1}});
    case generate_mode::http404:
      co_return bytes_reply(http::status::not_found, "text/plain; charset=utf-8",
                            "404 page not found");
    case generate_mode::non_json_200:
      co_return bytes_reply(http::status::ok, "text/plain; charset=utf-8", "稿件生成中，请稍后");
    case generate_mode::http401_echoes_token:
      co_return bytes_reply(
          http::status::unauthorized, "text/plain; charset=utf-8",
          "token rejected: " + (body ? text_member(*body, "token").value_or("") : ""));
    case generate_mode::normal:
    case generate_mode::unpublished:
      break;
  }
  if (!body) co_return envelope_error(http::status::bad_request, 400, "请求体须为 JSON 对象");
  co_return generated(ctx, desk, *body);
}

asio::awaitable<reply> preflight(request_context& ctx) {
  co_return with_cors(ctx.req, bytes_reply(http::status::no_content, "text/plain", ""));
}

}  // namespace

void add_cloud_agent_routes(router& routes, std::shared_ptr<agent_desk> desk) {
  routes.add({.method = http::verb::get,
              .pattern = "/templates",
              .throttled = false,
              .handle = [desk](request_context& ctx) { return templates(ctx, *desk); }});
  routes.add({.method = http::verb::post,
              .pattern = "/generate",
              .throttled = false,
              .body_limit = 1 << 20,
              .handle = [desk](request_context& ctx) { return generate(ctx, *desk); }});
  // Both paths get an OPTIONS route answered by preflight, which adds the CORS headers for page
  // origins.
  for (const char* path : {"/templates", "/generate"})
    routes.add(
        {.method = http::verb::options, .pattern = path, .throttled = false, .handle = preflight});
}

}  // namespace gscope::standin
