/*
 * Performs one libcurl GET and returns the body of a 200 reply, held in memory under a byte limit.
 * It can report the start and each stored chunk to an optional listener and abort when a stop flag
 * is set. Transfer is the state shared by the write and progress callbacks through libcurl's user
 * pointers. `fetch` sets the options, runs the transfer, then maps libcurl codes and the HTTP
 * status to FetchError texts.
 */
#include "http_fetch.hpp"

#include "curl_handles.hpp"

namespace gscope::update {
namespace {

// Lives on fetch's stack for the whole of `curl_easy_perform`; the callbacks reach it only through
// the pointers that fetch sets.
struct Transfer {
  CURL* handle = nullptr;
  const FetchLimits* limits = nullptr;
  const DownloadListener* listener = nullptr;
  const std::atomic<bool>* stop = nullptr;
  std::string body;
  bool started = false;
  bool too_large = false;

  // Runs once at most. libcurl reports -1 when the server sent no length, and that is passed on as
  // nullopt.
  void start() {
    if (started) return;
    started = true;
    if (!listener || !listener->started) return;
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    listener->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
  }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::size_t length = size * count;
  long status = 0;
  curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
  // The status is checked on every chunk, so bodies of non-200 replies are neither stored nor
  // passed to the listener.
  if (status != 200) return length;  // an error page: read (bounded below), never reported as progress
  // Returning fewer bytes than offered makes libcurl abort with a write error. `too_large` lets
  // fetch report the size instead. Example: with a limit of 1000, 900 stored and a 200-byte chunk,
  // 1100 exceeds 1000 and the transfer stops.
  if (transfer->body.size() + length > transfer->limits->max_bytes) {
    transfer->too_large = true;
    return 0;
  }
  transfer->start();
  transfer->body.append(data, length);
  if (transfer->listener && transfer->listener->progress) transfer->listener->progress(length);
  return length;
}

// A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which fetch reports as
// stopped.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  return transfer->stop && transfer->stop->load() ? 1 : 0;
}

}  // namespace

// A moved update base or package (a CDN in front of the server) is followed this many times,
// and never from https down to plain http.
constexpr long max_redirects = 5;

std::string fetch(const std::string& url, const FetchLimits& limits, const DownloadListener* listener,
                  const std::atomic<bool>* stop, bool bypass_caches) {
  // Other schemes fail here before a handle is made; the protocol options below also confine
  // libcurl itself.
  if (!url.starts_with("http://") && !url.starts_with("https://"))
    throw FetchError("更新地址不是 http(s) 地址：" + url);
  CurlEasy easy(curl_easy_init());
  if (!easy) throw FetchError("无法开始下载");
  Transfer transfer;
  transfer.handle = easy.get();
  transfer.limits = &limits;
  transfer.listener = listener;
  transfer.stop = stop;
  CURL* h = easy.get();
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  // Keeps libcurl from using signals for its timeouts, as libcurl requires when transfers run on
  // threads other than the main one.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, max_redirects);
  // A transfer that starts on https may only be redirected to https. A refused redirect comes back
  // as CURLE_UNSUPPORTED_PROTOCOL, which is reported below.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, url.starts_with("https://") ? "https" : "http,https");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 20000L);
  // With a time limit, the whole exchange is bounded. With 0, the transfer is aborted only if it
  // stays under 1 byte per second for 30 seconds.
  if (limits.time_limit.count() > 0) {
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.time_limit.count()));
  } else {
    // A package may take long on a slow line, but not stall.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 30L);
  }
  // This refuses a reply whose announced length is already too large. The write callback's check
  // covers replies that announce none.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  // libcurl calls the progress callback only when NOPROGRESS is 0, so the stop flag depends on
  // this line.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  // The header list is declared outside the `if` so it outlives `curl_easy_perform`, which reads
  // it.
  CurlHeaderList headers;
  if (bypass_caches) {
    headers.append("Cache-Control: no-cache");
    headers.append("Pragma: no-cache");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  }
  CURLcode code = curl_easy_perform(h);
  // `too_large` is tested first because the write callback's refusal otherwise surfaces as a
  // generic write error.
  if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) throw FetchError("更新包超过允许的大小");
  if (code == CURLE_ABORTED_BY_CALLBACK) throw FetchError("下载已停止");
  if (code == CURLE_TOO_MANY_REDIRECTS)
    throw FetchError("更新服务器重定向超过 " + std::to_string(max_redirects) + " 次：" + url);
  if (code == CURLE_UNSUPPORTED_PROTOCOL)
    throw FetchError("更新服务器重定向到了不安全的地址（https 不能转到 http）：" + url);
  if (code == CURLE_OPERATION_TIMEDOUT) throw FetchError("连接更新服务器超时：" + url);
  if (code != CURLE_OK)
    throw FetchError("无法连接更新服务器（" + std::string(error[0] ? error : curl_easy_strerror(code)) + "）");
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // Redirects have already been followed, so this is the final reply's status.
  if (status != 200) throw FetchError("更新服务器返回 HTTP " + std::to_string(status) + "：" + url);
  // This does nothing if on_body already started the transfer.
  transfer.start();  // an empty body still starts and ends
  return std::move(transfer.body);
}

}  // namespace gscope::update
