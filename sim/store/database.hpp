#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gscope::standin {

struct database_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct statement_finalizer {
  void operator()(sqlite3_stmt* stmt) const;
};

// One prepared statement. Values only ever reach SQL through bind(), never through the text.
class statement {
 public:
  statement(sqlite3* db, std::string_view sql);

  statement& bind(int index, std::int64_t value);
  statement& bind(int index, std::string_view value);
  statement& bind(int index, const std::string& value) {
    return bind(index, std::string_view(value));
  }
  statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  statement& bind(int index, const std::optional<std::string>& value);
  statement& bind_blob(int index, std::string_view bytes);

  // Binds the arguments to parameters 1..n in order.
  template <class... Values>
  statement& bind_all(const Values&... values) {
    int index = 0;
    (bind(++index, values), ...);
    return *this;
  }

  // True while a row is ready to be read.
  bool step();
  // Steps to the end, for statements that return no rows.
  void run();

  bool is_null(int column) const;
  std::int64_t integer(int column) const;
  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::string blob(int column) const;

 private:
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, statement_finalizer> stmt_;
};

// The stand-in's single SQLite connection; ":memory:" keeps everything in memory.
// Used from the server's one thread only.
class database {
 public:
  explicit database(const std::string& path);

  statement prepare(std::string_view sql);
  // Runs every statement of a schema script in turn.
  void execute_script(std::string_view sql);
  std::int64_t last_insert_id() const;
  int changes() const;

  // Commits when commit() was called, otherwise rolls back on scope exit.
  class transaction {
   public:
    explicit transaction(database& db);
    ~transaction();
    transaction(const transaction&) = delete;
    transaction& operator=(const transaction&) = delete;
    void commit();

   private:
    database& db_;
    bool done_ = false;
  };

 private:
  struct closer {
    void operator()(sqlite3* db) const;
  };
  std::unique_ptr<sqlite3, closer> db_;
};

}  // namespace gscope::standin
