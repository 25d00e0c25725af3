// A PostgreSQL server of a test's own: initdb and pg_ctl of PostgreSQL 15 in
// a scratch folder, listening on no address, only on a socket in that
// folder (psqlODBC reaches it with the folder as its Server). Every statement
// the server runs, and every connection, is written to its log, so a test
// can show that a refused text never reached it. The server refuses to run as root, so as root it
// runs as the postgres user.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "run_command.h"
#include "test_scratch.h"

class PgTestServer {
 public:
  static constexpr const char* kBin = "/usr/lib/postgresql/15/bin";

  PgTestServer() {
    if (!std::filesystem::exists(std::string(kBin) + "/initdb")) {
      why_ = "PostgreSQL's server programs (postgresql-15) are not installed";
      return;
    }
    if (std::system("odbcinst -q -d -n 'PostgreSQL Unicode' > /dev/null 2>&1") != 0) {
      why_ = "the PostgreSQL ODBC driver (odbc-postgresql) is not installed";
      return;
    }
    as_ = geteuid() == 0 ? "runuser -u postgres -- " : "";
    if (geteuid() == 0 && std::system(("chown postgres '" + scratch_.Path() + "'").c_str()) != 0) {
      why_ = "the scratch folder cannot be given to the postgres user";
      return;
    }
    data_ = scratch_.Path("data");
    const std::string init = as_ + kBin + "/initdb -D '" + data_ + "' -A trust -U postgres -E UTF8 --no-locale > '" +
                             scratch_.Path("init.log") + "' 2>&1";
    const std::string start = as_ + kBin + "/pg_ctl -D '" + data_ + "' -w -t 60 -l '" + LogPath() +
                              "' -o \"-k '" + scratch_.Path() +
                              "' -c listen_addresses='' -c log_statement=all -c log_connections=on -c fsync=off\" start > /dev/null 2>&1";
    if (std::system(init.c_str()) != 0 || !WriteHba() || std::system(start.c_str()) != 0) {
      why_ = "the test server could not be started (see initdb and pg_ctl)";
      return;
    }
    up_ = true;
  }
  ~PgTestServer() {
    if (up_) std::system((as_ + kBin + "/pg_ctl -D '" + data_ + "' -m immediate stop > /dev/null 2>&1").c_str());
  }
  PgTestServer(const PgTestServer&) = delete;
  PgTestServer& operator=(const PgTestServer&) = delete;

  bool Up() const { return up_; }
  const std::string& Why() const { return why_; }
  // The socket folder.
  std::string Socket() const { return scratch_.Path(); }
  std::string LogPath() const { return scratch_.Path("server.log"); }
  // The connection text of psqlODBC to the server's postgres database.
  std::string Connect() const { return "Driver={PostgreSQL Unicode};Server=" + Socket() + ";Database=postgres;"; }
  // Runs the script with psql; false when a statement fails.
  bool Sql(const std::string& sql) const {
    const std::string file = scratch_.Write("script.sql", sql);
    if (geteuid() == 0) std::system(("chown postgres '" + file + "'").c_str());
    return std::system(("psql -q -X -v ON_ERROR_STOP=1 -h '" + Socket() + "' -U postgres -d postgres -f '" + file +
                        "' > /dev/null 2>&1")
                           .c_str()) == 0;
  }
  // What `psql -At -c` prints for the query (rows on lines, "|" between
  // columns).
  std::string Psql(const std::string& query) const {
    const std::string file = scratch_.Write("query.sql", query);
    return RunCommand("psql -X -At -h '" + Socket() + "' -U postgres -d postgres -f '" + file + "' 2>/dev/null");
  }
  // The server's log so far.
  std::string Log() const {
    std::ifstream in(LogPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const TestScratch& Scratch() const { return scratch_; }

 private:
  // The postgres user connects without a password; every other role gives
  // its password (so that a wrong one is refused).
  bool WriteHba() const {
    std::ofstream out(data_ + "/pg_hba.conf", std::ios::trunc);
    out << "local all postgres trust\nlocal all all scram-sha-256\n";
    return static_cast<bool>(out);
  }

  TestScratch scratch_;
  std::string as_, data_, why_;
  bool up_ = false;
};
