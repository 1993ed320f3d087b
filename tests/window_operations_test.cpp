// The one table of shell operations, run against the primitives of a recording backend and
// of the real browser-mode shell (its bridge over loopback, a WebSocket client per window):
// both must give the same answers and the same effects. The desktop shell's primitives are
// covered by the desktop smoke test.
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange

#include <gtest/gtest.h>

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "bridge_message.hpp"
#include "browser/browser_shell.hpp"
#include "command_dispatcher.hpp"
#include "window_operations.hpp"

namespace gscope {
namespace {

using namespace std::chrono_literals;
namespace websocket = boost::beast::websocket;

// What a window was asked to do, in one vocabulary for both backends: "focus",
// "setTitle 标题", "event widget://select 2", ...
using Seen = std::vector<std::string>;

std::string seen_event(const json& message) {
  const json& payload = message.at("payload");
  if (message.at("event") != "shell://window")
    return "event " + message.at("event").get<std::string>() + " " + payload.dump();
  std::string op = payload.at("op");
  if (op == "setTitle") return op + " " + payload.at("title").get<std::string>();
  // dump() gives "true" or "false", matching what RecordingBackend logs.
  if (op == "setAlwaysOnTop") return op + " " + payload.at("alwaysOnTop").dump();
  return op;
}

// The interface each parameterized test runs against; both backends must give the same outcomes
// and the same Seen lists.
class Harness {
 public:
  virtual ~Harness() = default;
  // Makes a window labelled `label` open.
  virtual void open(const std::string& label) = 0;
  // Runs one operation on the shell's event thread.
  virtual CommandOutcome perform(const std::string& operation, const json& args) = 0;
  // What the window `label` has been asked so far, once everything sent earlier has arrived.
  virtual Seen seen(const std::string& label) = 0;
  // The exit code asked for, once the shell has been asked to exit.
  virtual std::optional<int> exit_code() = 0;
  // The shell's shutdown steps, which closing main runs.
  virtual ShutdownSteps& steps() = 0;
};

// Records every primitive; windows open and close in a map.
class RecordingBackend final : public WindowBackend, public Harness {
 public:
  // Sorted by label, since open_ is a std::map; only labels still marked open are listed.
  std::vector<std::string> list_windows() const override {
    std::vector<std::string> labels;
    for (const auto& [label, open] : open_) {
      if (open) labels.push_back(label);
    }
    return labels;
  }
  // Marks the label open and returns null as the result of the create.
  json create_window(const WindowRequest& request) override {
    open_[request.label] = true;
    log(request.label, "create " + request.url);
    return nullptr;
  }
  void focus_window(const std::string& label) override { log(label, "focus"); }
  void unminimize_window(const std::string& label) override { log(label, "unminimize"); }
  // Only logged: the label stays in list_windows afterwards.
  void close_window(const std::string& label) override { log(label, "close"); }
  void set_window_title(const std::string& label, const std::string& title) override {
    log(label, "setTitle " + title);
  }
  void set_window_always_on_top(const std::string& label, bool on_top) override {
    log(label, "setAlwaysOnTop " + json(on_top).dump());
  }
  // A null label broadcasts to every open window; otherwise only a matching open window logs it,
  // so an event aimed at a window that is not open leaves no trace.
  void emit_to(const std::string& text, const std::string* label) override {
    json message = json::parse(text);
    for (const auto& window : list_windows()) {
      if (!label || window == *label) log(window, seen_event(message));
    }
  }
  // Exit and restart belong to no window, so they go to order only.
  void exit_application(int code) override {
    exit_code_ = code;
    order.push_back("exit " + std::to_string(code));
  }
  void restart_application() override { order.push_back("restart"); }
  json open_url(const std::string& url) override {
    order.push_back("open " + url);
    return nullptr;
  }

  void open(const std::string& label) override { open_[label] = true; }
  CommandOutcome perform(const std::string& operation, const json& args) override {
    // Runs synchronously as the caller "main"; run_handler wraps the call so its result comes back
    // as a CommandOutcome.
    return run_handler([&](const json& a) { return operations_.perform(operation, a, "main"); }, args);
  }
  // operator[] gives an empty Seen for a label that was never logged.
  Seen seen(const std::string& label) override { return seen_[label]; }
  std::optional<int> exit_code() override { return exit_code_; }
  ShutdownSteps& steps() override { return steps_; }

  std::vector<std::string> order;  // every primitive and stop step, in the order they ran

 private:
  // Each primitive goes both to its window's Seen and, prefixed with the label, to the shared
  // order.
  void log(const std::string& label, const std::string& what) {
    seen_[label].push_back(what);
    order.push_back(label + ": " + what);
  }

  std::map<std::string, bool> open_;
  std::map<std::string, Seen> seen_;
  std::optional<int> exit_code_;
  ShutdownSteps steps_;
  // Declared last so steps_ and the maps exist before WindowOperations receives this backend and
  // the steps.
  WindowOperations operations_{*this, steps_};
};

// A page's bridge connection to browser mode, as the page makes it.
class BridgeClient {
 public:
  // Connects plain TCP to the shell's port, then performs the WebSocket handshake with the page
  // origin as Origin and the label and the secret in the query.
  BridgeClient(const BrowserAccess& access, const std::string& label) : ws_(io_) {
    ws_.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), access.port()});
    std::string origin = access.page_origin();
    ws_.set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& request) { request.set(boost::beast::http::field::origin, origin); }));
    ws_.handshake(origin.substr(std::string_view("http://").size()),
                  "/bridge?label=" + label + "&key=" + access.secret());
    // Starts the read chain; nothing runs until pump_until drives io_.
    read_next();
  }

  // Lets messages arrive until `done` holds or 10 s have passed.
  template <typename Done>
  bool pump_until(Done done) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      // restart is needed because run_for leaves io_ stopped once it has run out of work or time.
      io_.restart();
      io_.run_for(20ms);
    }
    return done();
  }

  // Every message in arrival order; filled only on the thread that calls pump_until.
  std::vector<json> messages;

 private:
  void read_next() {
    // Each completed read arms the next, so after any error reading stops for good.
    ws_.async_read(buffer_, [this](boost::beast::error_code error, std::size_t) {
      if (error) return;
      messages.push_back(json::parse(boost::beast::buffers_to_string(buffer_.data())));
      // Clears the buffer so the next message is not appended to this one.
      buffer_.consume(buffer_.size());
      read_next();
    });
  }

  boost::asio::io_context io_;
  websocket::stream<boost::asio::ip::tcp::socket> ws_;
  boost::beast::flat_buffer buffer_;
};

// The real browser-mode shell serving on a loopback port from its own thread.
class BrowserHarness final : public Harness {
 public:
  BrowserHarness() {
    // run blocks on its own thread until the shell exits; its return value fulfils exited_, which
    // exit_code waits on.
    loop_ = std::thread([this] {
      // The stream passed to run is not read afterwards.
      std::ostringstream address;
      exited_.set_value(shell_.run(router_, address));
    });
  }
  ~BrowserHarness() override {
    // exit(0) makes run return so the loop thread can be joined.
    shell_.exit(0);
    loop_.join();
  }

  void open(const std::string& label) override {
    // Opening a window here means connecting a bridge client under that label.
    clients_.emplace(label, std::make_unique<BridgeClient>(shell_.access(), label));
    // The shell counts the window once its side of the handshake has finished.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polls window.exists every 10 ms for up to 10 s.
    while (perform("window.exists", {{"label", label}}).value != true && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
  }

  CommandOutcome perform(const std::string& operation, const json& args) override {
    // Operations have to run on the shell's event thread, so the call is posted and the caller
    // waits on a promise; the shared_ptr keeps the promise alive even if the wait below gives up.
    auto done = std::make_shared<std::promise<CommandOutcome>>();
    shell_.post([this, done, operation, args] {
      done->set_value(
          run_handler([&](const json& a) { return shell_.operations().perform(operation, a, "main"); }, args));
    });
    auto outcome = done->get_future();
    // After 10 s a missing answer becomes a failed outcome with a fixed text instead of blocking
    // the test.
    if (outcome.wait_for(10s) != std::future_status::ready) return {false, nullptr, "the shell did not answer"};
    return outcome.get();
  }

  Seen seen(const std::string& label) override {
    // A broadcast marker: whatever was sent to this window before it arrives first.
    std::string marker = "test://marker-" + std::to_string(++markers_);
    // The marker goes out as a broadcast, so it also reaches the other windows, where their own
    // seen calls filter it out.
    EXPECT_TRUE(perform("event.emit", {{"event", marker}}).ok);
    BridgeClient& client = *clients_.at(label);
    auto is_marker = [&](const json& message) { return message.value("event", "") == marker; };
    EXPECT_TRUE(client.pump_until([&] { return std::ranges::any_of(client.messages, is_marker); })) << label;
    Seen seen;
    // messages keep accumulating, so each call returns the window's whole history with the markers
    // dropped, just as RecordingBackend does.
    for (const json& message : client.messages) {
      if (!message.value("event", "").starts_with("test://marker-")) seen.push_back(seen_event(message));
    }
    return seen;
  }

  std::optional<int> exit_code() override {
    // shared_future, so get() can be called on every exit_code call.
    if (code_.wait_for(10s) != std::future_status::ready) return std::nullopt;
    return code_.get();
  }
  ShutdownSteps& steps() override { return shell_.shutdown_steps(); }

 private:
  BrowserShell shell_{0};
  CommandRegistry registry_;
  // A single-thread pool for the dispatcher.
  boost::asio::thread_pool pool_{1};
  CommandDispatcher dispatcher_{registry_, pool_};
  // The router uses the shell's own operations, so bridge requests and perform reach the same
  // WindowOperations.
  BridgeRouter router_{dispatcher_, shell_.operations()};
  std::map<std::string, std::unique_ptr<BridgeClient>> clients_;
  int markers_ = 0;
  std::promise<int> exited_;
  // Taken from exited_ at construction, before loop_ starts, since a promise hands out its future
  // only once.
  std::shared_future<int> code_ = exited_.get_future().share();
  // Declared last so every member the thread uses is constructed before it starts.
  std::thread loop_;
};

using MakeHarness = std::unique_ptr<Harness> (*)();

class WindowOperationsTest : public ::testing::TestWithParam<MakeHarness> {
 protected:
  // Each test runs once per factory from the instantiation below, each time on a fresh harness.
  std::unique_ptr<Harness> shell_ = GetParam()();
};

TEST_P(WindowOperationsTest, AnEventTargetThatIsNoWindowLabelIsRefused) {
  shell_->open("main");
  // Empty, unknown, wrongly cased and non-string targets are all refused with the same text.
  for (const json& target : {json(""), json("evil"), json("MAIN"), json(3)}) {
    CommandOutcome outcome = shell_->perform("event.emit", {{"event", "widget://select"}, {"target", target}});
    EXPECT_FALSE(outcome.ok) << target;
    EXPECT_EQ(outcome.error, "event target must be `main`, `widget` or `radar`") << target;
  }
  // No refused emit reached main.
  EXPECT_EQ(shell_->seen("main"), Seen{});
}

TEST_P(WindowOperationsTest, UnknownOperationsAreRefusedWhateverTheirPrefix) {
  shell_->open("main");
  // A bare prefix and a wrongly cased name are both refused, so operation names must match
  // exactly.
  for (const char* operation : {"window.maximize", "window.", "window.Focus", "app.frobnicate", "event.listen", "x"}) {
    CommandOutcome outcome = shell_->perform(operation, {{"label", "main"}});
    EXPECT_FALSE(outcome.ok) << operation;
    EXPECT_EQ(outcome.error, std::string("unknown shell operation `") + operation + "`");
  }
  EXPECT_EQ(shell_->seen("main"), Seen{});
}

TEST_P(WindowOperationsTest, OperationsOnAWindowThatIsNotOpenDoNothing) {
  shell_->open("main");
  const std::pair<const char*, json> calls[] = {
      {"window.focus", {{"label", "widget"}}},
      {"window.unminimize", {{"label", "radar"}}},
      {"window.close", {{"label", "widget"}}},
      {"window.setTitle", {{"label", "widget"}, {"title", "t"}}},
      {"window.setAlwaysOnTop", {{"label", "radar"}, {"alwaysOnTop", true}}},
      {"event.emit", {{"event", "widget://select"}, {"target", "radar"}, {"payload", 1}}},
  };
  // Each call succeeds with a null value and has no effect, because its target window is not open.
  for (const auto& [operation, args] : calls) {
    CommandOutcome outcome = shell_->perform(operation, args);
    EXPECT_TRUE(outcome.ok) << operation << ": " << outcome.error;
    EXPECT_EQ(outcome.value, nullptr) << operation;
  }
  // widget was never opened, so even after the calls above it does not exist.
  EXPECT_EQ(shell_->perform("window.exists", {{"label", "widget"}}).value, false);
  EXPECT_EQ(shell_->perform("window.exists", {{"label", "main"}}).value, true);
  EXPECT_EQ(shell_->seen("main"), Seen{});
}

TEST_P(WindowOperationsTest, LabelsAndPagesTheApplicationDoesNotOpenAreRefused) {
  shell_->open("main");
  json widget = {
      {"label", "widget"}, {"url", "index.html?view=widget"}, {"title", "t"}, {"width", 380}, {"height", 480}};
  struct Case {
    std::string operation;
    json change;
    std::string error;
  };
  const Case cases[] = {
      {"window.create", {{"label", "main"}}, "window label `main` is not one the application opens"},
      {"window.create", {{"label", "settings"}}, "window label `settings` is not one the application opens"},
      {"window.create", {{"label", ""}}, "window label `` is not one the application opens"},
      {"window.create",
       {{"url", "https://evil.example/index.html"}},
       "window page must be the application's index.html"},
      {"window.create", {{"url", "about:blank"}}, "window page must be the application's index.html"},
      {"window.create", {{"url", "index.html.map"}}, "window page must be the application's index.html"},
      {"window.create", {{"url", "index.html/../assets/x.js"}}, "window page must be the application's index.html"},
      {"window.create",
       {{"url", "index.html?next=http://evil.example"}},
       "window page must be the application's index.html"},
      {"window.focus", {{"label", "evil"}}, "window label `evil` is not one the application opens"},
      {"window.exists", {{"label", "devtools"}}, "window label `devtools` is not one the application opens"},
      {"window.close", json::object(), "missing window option `label`"},
  };
  // Each create case starts from a valid widget request and changes one field, so only that field
  // can cause the refusal; the other operations start from an empty object.
  for (const Case& c : cases) {
    json args = widget;
    if (c.operation != "window.create") args = json::object();
    args.update(c.change);
    CommandOutcome outcome = shell_->perform(c.operation, args);
    EXPECT_FALSE(outcome.ok) << c.operation << " " << args;
    EXPECT_EQ(outcome.error, c.error) << c.operation << " " << args;
  }
  EXPECT_EQ(shell_->seen("main"), Seen{});
  // The unchanged widget request succeeds, which shows the refusals came from the changed fields.
  EXPECT_TRUE(shell_->perform("window.create", widget).ok);
}

TEST_P(WindowOperationsTest, AWindowThatIsOpenCannotBeCreatedAgain) {
  shell_->open("main");
  shell_->open("widget");
  CommandOutcome outcome = shell_->perform(
      "window.create", {{"label", "widget"}, {"url", "index.html?view=widget"}, {"width", 380}, {"height", 480}});
  // Duplicate labels are refused at create.
  EXPECT_EQ(outcome.error, "a window labelled `widget` already exists");
}

TEST_P(WindowOperationsTest, OperationsReachTheirWindowOnly) {
  shell_->open("main");
  shell_->open("widget");
  const std::pair<const char*, json> calls[] = {
      {"window.setTitle", {{"label", "widget"}, {"title", "实时比分"}}},
      {"window.focus", {{"label", "widget"}}},
      {"window.unminimize", {{"label", "widget"}}},
      {"window.setAlwaysOnTop", {{"label", "widget"}, {"alwaysOnTop", false}}},
      {"event.emit", {{"event", "widget://select"}, {"target", "widget"}, {"payload", 1}}},
      {"event.emit", {{"event", "widget://select"}, {"payload", 2}}},
      {"event.emit", {{"event", "widget://select"}, {"target", nullptr}}},
      {"window.close", {{"label", "widget"}}},
  };
  for (const auto& [operation, args] : calls) EXPECT_TRUE(shell_->perform(operation, args).ok) << operation;
  // widget sees all eight calls in order; the emits without a target and with a null target are
  // broadcasts, so main sees only those two.
  EXPECT_EQ(shell_->seen("widget"),
            (Seen{"setTitle 实时比分", "focus", "unminimize", "setAlwaysOnTop false", "event widget://select 1",
                  "event widget://select 2", "event widget://select null", "close"}));
  EXPECT_EQ(shell_->seen("main"), (Seen{"event widget://select 2", "event widget://select null"}));
}

TEST_P(WindowOperationsTest, ClosingMainRunsTheStopStepsAndExitsZero) {
  shell_->open("main");
  shell_->open("widget");
  std::vector<std::string> stopped;
  shell_->steps().add("capture", [&] { stopped.push_back("capture"); });
  // A step that throws does not keep the later steps from running.
  shell_->steps().add("broken", [] { throw std::runtime_error("already stopped"); });
  shell_->steps().add("local push", [&] { stopped.push_back("local push"); });
  EXPECT_TRUE(shell_->perform("window.close", {{"label", "main"}}).ok);
  EXPECT_EQ(shell_->exit_code(), 0);
  EXPECT_EQ(stopped, (std::vector<std::string>{"capture", "local push"}));
}

INSTANTIATE_TEST_SUITE_P(Shells, WindowOperationsTest,
                         ::testing::Values(
                             +[]() -> std::unique_ptr<Harness> { return std::make_unique<RecordingBackend>(); },
                             +[]() -> std::unique_ptr<Harness> { return std::make_unique<BrowserHarness>(); }),
                         [](const auto& info) {
                           // Names the instantiations by index: 0 is the recording backend, 1 the
                           // browser shell.
                           return info.index == 0 ? std::string("Recording") : std::string("BrowserMode");
                         });

TEST(WindowOperations, ClosingMainStopsFirstThenClosesTheHelpersThenExits) {
  RecordingBackend shell;
  for (const char* label : {"main", "widget", "radar"}) shell.open(label);
  shell.steps().add("capture", [&] { shell.order.push_back("stop capture"); });
  ASSERT_TRUE(shell.perform("window.close", {{"label", "main"}}).ok);
  // Stop steps come first, then the helper windows close, then the exit with code 0.
  EXPECT_EQ(shell.order, (std::vector<std::string>{"stop capture", "widget: close", "radar: close", "exit 0"}));
}

TEST(ShutdownSteps, RunOnceInOrderAndLateStepsRunAtOnce) {
  ShutdownSteps steps;
  std::vector<std::string> ran;
  steps.add("a", [&] { ran.push_back("a"); });
  steps.add("b", [&] { throw std::runtime_error("b failed"); });
  steps.add("c", [&] { ran.push_back("c"); });
  steps.run();
  // A second run executes nothing again.
  steps.run();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "c"}));
  // A step added after run executes immediately, inside add.
  steps.add("late", [&] { ran.push_back("late"); });
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "c", "late"}));
}

}  // namespace
}  // namespace gscope
