#include "http_client.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>

#include "curl_handles.hpp"

namespace gscope {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::string_view trim_line(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The wordings the page keys on. A failure before the response head is always reported in
// one form, whatever libcurl's reason, because the page's retry rule recognises exactly it.
HttpFailure unusable_url() { return {HttpFailureKind::UnusableUrl, "builder error"}; }
HttpFailure send_failure(const std::string& url) {
  return {HttpFailureKind::BeforeHead, "error sending request for url (" + url + ")"};
}

// What arrives while one exchange runs. Header lines of interim (1xx) responses are
// dropped when the next status line starts a new head.
struct Exchange {
  long status = 0;
  bool head_complete = false;
  std::vector<HttpHeader> headers;
  std::string body;

  void header_line(std::string_view line) {
    if (head_complete) return;  // trailers after a chunked body
    if (line.starts_with("HTTP/")) {
      headers.clear();
      auto space = line.find(' ');
      status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
      return;
    }
    if (trim_line(line).empty()) {
      head_complete = status >= 200;
      return;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    headers.push_back({std::string(trim_line(line.substr(0, colon))), std::string(trim_line(line.substr(colon + 1)))});
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) {
    static_cast<Exchange*>(self)->header_line({data, size * count});
    return size * count;
  }
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) {
    static_cast<Exchange*>(self)->body.append(data, size * count);
    return size * count;
  }
};

// The parsed URL when libcurl can send it: an http or https URL with a host.
CurlUrl parse_url(const std::string& url) {
  CurlUrl parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return nullptr;
  char* scheme = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return nullptr;
  CurlText owned_scheme(scheme);
  std::string_view name = scheme;
  if (name != "http" && name != "https") return nullptr;
  return parsed;
}

// Connections are pooled per origin, as the handles that carry them.
std::string origin_of(CURLU* url) {
  std::string origin;
  for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      CurlText owned(text);
      origin += text;
    }
    origin += '|';
  }
  return origin;
}

}  // namespace

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  for (const HttpHeader& h : headers) {
    if (equals_ignoring_case(h.name, name)) return h.value;
  }
  return std::nullopt;
}

// libcurl's own connection sharing between threads (CURL_LOCK_DATA_CONNECT) is documented as
// unsupported, so connections are pooled as idle easy handles instead: each handle keeps the
// one connection of its last exchange, a request takes an idle handle of its origin or makes
// a new one, and at most `idle_connections_per_host` handles per origin are kept afterwards.
// The DNS cache and TLS sessions, which libcurl does share safely, live in one share handle.
struct HttpClient::State {
  HttpClientSettings settings;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks;
  CurlShare share;
  std::mutex pool_lock;
  std::map<std::string, std::vector<CurlEasy>> idle;  // destroyed before `share`

  explicit State(HttpClientSettings s) : settings(s), share(curl_share_init()) {
    if (!share) throw std::runtime_error("curl_share_init failed");
    curl_share_setopt(share.get(), CURLSHOPT_LOCKFUNC, &State::lock);
    curl_share_setopt(share.get(), CURLSHOPT_UNLOCKFUNC, &State::unlock);
    curl_share_setopt(share.get(), CURLSHOPT_USERDATA, this);
    curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<State*>(self)->share_locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) { static_cast<State*>(self)->share_locks[data].unlock(); }

  CurlEasy take(const std::string& origin) {
    {
      std::lock_guard guard(pool_lock);
      auto& handles = idle[origin];
      if (!handles.empty()) {
        CurlEasy handle = std::move(handles.back());
        handles.pop_back();
        return handle;
      }
    }
    return CurlEasy(curl_easy_init());
  }

  // A handle beyond the limit is dropped after the lock is released, closing its connection.
  void give_back(const std::string& origin, CurlEasy handle) {
    std::lock_guard guard(pool_lock);
    auto& handles = idle[origin];
    if (handles.size() < settings.idle_connections_per_host) handles.push_back(std::move(handle));
  }
};

namespace {

struct PreparedRequest {
  CurlHeaderList headers;
  std::array<char, CURL_ERROR_SIZE> error{};
};

bool has_header(const HttpRequest& request, std::string_view name) {
  return std::any_of(request.headers.begin(), request.headers.end(),
                     [&](const HttpHeader& h) { return equals_ignoring_case(h.name, name); });
}

bool set_method_and_body(CURL* easy, const HttpRequest& request, CurlHeaderList& headers) {
  bool sends_body = request.body.has_value() || request.method == "POST" || request.method == "PUT";
  if (!sends_body) {
    if (request.method == "GET") return curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    return curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str()) == CURLE_OK;
  }
  // A POST or PUT without a body still says Content-Length: 0; libcurl's form-urlencoded
  // Content-Type is suppressed so that only the caller's own goes out.
  static const std::string empty;
  const std::string& body = request.body ? *request.body : empty;
  if (!has_header(request, "Content-Type") && !headers.append("Content-Type:")) return false;
  return curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str()) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str()) == CURLE_OK;
}

bool configure(CURL* easy, CURLU* url, CURLSH* share, std::chrono::milliseconds time_limit, const HttpRequest& request,
               Exchange& exchange, PreparedRequest& prepared) {
  for (const HttpHeader& h : request.headers) {
    if (!prepared.headers.append((h.name + ": " + h.value).c_str())) return false;
  }
  // libcurl would announce larger bodies with "Expect: 100-continue" and wait for a go-ahead.
  if (!prepared.headers.append("Expect:")) return false;
  if (!set_method_and_body(easy, request, prepared.headers)) return false;
  return curl_easy_setopt(easy, CURLOPT_CURLU, url) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_SHARE, share) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_MAXCONNECTS, 1L) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count())) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_HTTPHEADER, prepared.headers.get()) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Exchange::on_header) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Exchange::on_body) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, prepared.error.data()) == CURLE_OK;
}

}  // namespace

HttpClient::HttpClient(HttpClientSettings settings) : state_(std::make_unique<State>(settings)) {}
HttpClient::~HttpClient() = default;

HttpResult HttpClient::send(const HttpRequest& request, std::optional<std::chrono::milliseconds> time_limit) {
  CurlUrl url = parse_url(request.url);
  if (!url) return unusable_url();
  std::string origin = origin_of(url.get());
  CurlEasy easy = state_->take(origin);
  if (!easy) return send_failure(request.url);

  Exchange exchange;
  PreparedRequest prepared;
  if (!configure(easy.get(), url.get(), state_->share.get(), time_limit.value_or(state_->settings.time_limit), request,
                 exchange, prepared)) {
    return send_failure(request.url);
  }
  CURLcode code = curl_easy_perform(easy.get());
  // The handle must not keep pointers into this frame once it is pooled or dropped; a reset
  // clears every option but keeps the handle's live connection.
  curl_easy_reset(easy.get());
  if (code != CURLE_OK) {
    if (!exchange.head_complete) return send_failure(request.url);
    std::string description = prepared.error[0] != '\0' ? prepared.error.data() : curl_easy_strerror(code);
    return HttpFailure{HttpFailureKind::ReadingBody, std::move(description)};
  }
  state_->give_back(origin, std::move(easy));
  return HttpResponse{exchange.status, std::move(exchange.headers), std::move(exchange.body)};
}

HttpClient& shared_http_client() {
  // Never destroyed: background requests may still be running while exit() tears down
  // statics, and they must not find the client gone.
  static HttpClient* const client = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return std::make_unique<HttpClient>(HttpClientSettings{std::chrono::seconds(20), 8}).release();
  }();
  return *client;
}

}  // namespace gscope
