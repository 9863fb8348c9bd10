// `db init` and `db backup`, and several workstations at once: real processes memorizing,
// importing, printing sheets and saving grid days together on one shared PostgreSQL database
// and on one SQLite file, whose stored rows must equal those of the same jobs run one after
// another. The PostgreSQL cases run when KAVELTAR_TEST_PG holds a connection string and are
// skipped otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/dialogs.h"
#include "cli/cli_harness.h"
#include "cli/commands.h"
#include "db/attendance_db.h"
#include "db/postgres_db.h"
#include "pdf/pdf_test_util.h"

namespace kaveltar {
namespace {

namespace fs = std::filesystem;
using cli_harness::Lines;

#define KT_NEED_PG()                                                      \
  do {                                                                    \
    if (base_.empty()) GTEST_SKIP() << "KAVELTAR_TEST_PG is not set";     \
    ASSERT_TRUE(created_) << "cannot create a schema on the test server"; \
  } while (0)
using cli_harness::Output;

// Every stored day of a database as text lines, in key order.
std::vector<std::string> AllDays(AttendanceDb& db) {
  std::vector<std::string> lines;
  const Status s = db.ForEachDay([&](const DayRow& d) {
    std::string line = d.employee + "|" + d.period + "|" + std::to_string(d.pres0);
    for (int n = 1; n <= 23; ++n) line += "|" + d.pres[static_cast<size_t>(n)];
    lines.push_back(line + "|" + std::to_string(d.protocollo));
    return true;
  });
  EXPECT_TRUE(s.ok()) << s.message();
  return lines;
}

// The first line where two dumps differ, with their sizes; empty when they are equal.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) return "row " + std::to_string(i) + ": " + a[i] + " <> " + b[i];
  }
  if (a.size() != b.size())
    return "rows: " + std::to_string(a.size()) + " <> " + std::to_string(b.size());
  return "";
}

class DbCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cli_harness::DemoSetup setup;
    setup.companies = 2;
    setup.employees = 40;
    setup.seed = 11;
    root_ = cli_harness::MakeDemoInstallation("kaveltar-dbcli", setup, &report_);
    ASSERT_FALSE(root_.empty());
    const char* env = std::getenv("KAVELTAR_TEST_PG");
    base_ = env ? env : "";
    if (!base_.empty()) {
      schema_ = "kaveltar_dbcli_" + std::to_string(::getpid());
      created_ = PgExec("CREATE SCHEMA " + schema_);
      conninfo_ = base_ + " options='-csearch_path=" + schema_ + "'";
    }
  }
  void TearDown() override {
    if (created_) PgExec("DROP SCHEMA " + schema_ + " CASCADE");
    fs::remove_all(root_);
  }
  bool PgExec(const std::string& sql) {
    PGconn* c = PQconnectdb(base_.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    if (ok) {
      PGresult* r = PQexec(c, sql.c_str());
      ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
    }
    PQfinish(c);
    return ok;
  }

  Output Run(std::vector<std::string> args, const fs::path& root = {}) {
    RecordingDialogs dialogs;
    dialogs.set_default_answer(true);
    return cli_harness::Run(root.empty() ? root_ : root, args, &dialogs,
                            {.printer = cli_harness::FilePrinter(root_ / "spool")});
  }
  std::unique_ptr<AttendanceDb> Sqlite(const fs::path& root) {
    auto db = OpenSqliteDatabase(root / "demo" / "ARCHIVI" / kDatabaseFile);
    EXPECT_TRUE(db.ok()) << db.status().message();
    return db.ok() ? std::move(*db) : nullptr;
  }
  std::unique_ptr<AttendanceDb> Pg() {
    auto db = OpenPostgresDatabase(conninfo_);
    EXPECT_TRUE(db.ok()) << db.status().message();
    return db.ok() ? std::move(*db) : nullptr;
  }

  // What every run starts from: April and May memorized for both companies, so that there
  // are sheets to print and grid days to change.
  void Prepare(const fs::path& root) {
    for (const char* month : {"4", "5"}) {
      const Output o =
          Run({"memorize", "--year", "2025", "--month", month, "--all-companies"}, root);
      ASSERT_TRUE(o.status == 0 || o.status == cli::kExitAnomalies) << o.err;
    }
  }

  // Two employees of company 001 with a group, whose May days the grid jobs change.
  std::vector<std::string> GridKeys() const {
    std::vector<std::string> keys;
    for (const std::string& key : report_.Keys(DemoCase::kGroup)) {
      if (key.substr(0, 3) == "001" && keys.size() < 2) keys.push_back(key);
    }
    return keys;
  }

  // The jobs of the workstations: June memorized for company 001 and for company 002, July's
  // worked hours of the profile employees (of both companies) imported from a CSV file, April's
  // sheets of company 002 (whose PDF files have no password) printed to PDF, and two grid saves on
  // May days of company 001. Memorizing the same employees twice is not repeatable (a rotation of
  // groups goes on from where the previous run left it), so the two memorizations share the table,
  // not the rows; the sheets number the rows of their own company-month, which no other job writes.
  std::vector<std::vector<std::string>> Jobs() {
    std::string csv = "Matricola;Giorno;Ore\r\n";
    for (const std::string& key : report_.Keys(DemoCase::kProfile)) {
      for (int day = 1; day <= 31; ++day) {
        csv += key.substr(2) + ";202507" + (day < 10 ? "0" : "") + std::to_string(day) + ";0" +
               std::to_string(day % 9 + 1) + ":30\r\n";
      }
    }
    const fs::path file = root_ / "luglio.csv";
    std::ofstream(file, std::ios::binary) << csv;
    const std::vector<std::string> grid = GridKeys();
    EXPECT_EQ(grid.size(), 2u);
    if (grid.size() < 2) return {};
    return {
        {"memorize", "--year", "2025", "--month", "6", "--company", "001"},
        {"memorize", "--year", "2025", "--month", "6", "--company", "002"},
        {"import", "run", "--csv", file.string()},
        {"print", "sheets", "--year", "2025", "--month", "4", "--company", "002", "--pdf"},
        {"month", "set-hours", grid[0], "202505", "--hours", "06:30", "--from", "12", "--to", "13"},
        {"month", "edit", grid[1], "202505", "14", "4", "05:00"}};
  }
  static constexpr size_t kSheetJob = 3;

  // The worked hours (grid column 4) of each day of a May, as the grid shows them.
  std::vector<std::string> MayHours(const std::string& key,
                                    const std::vector<std::string>& global) {
    std::vector<std::string> args = global;
    args.insert(args.end(), {"month", key, "202505", "--format", "csv"});
    const Output o = Run(args);
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> hours(32);
    for (const std::string& line : Lines(o.out)) {
      std::vector<std::string> fields;
      size_t from = 0;
      for (size_t at; (at = line.find(';', from)) != std::string::npos; from = at + 1) {
        fields.push_back(line.substr(from, at - from));
      }
      if (fields.size() > 5 && fields[1].size() == 8 && fields[1].rfind("202505", 0) == 0) {
        hours[static_cast<size_t>(std::stoi(fields[1].substr(6)))] = fields[5];
      }
    }
    return hours;
  }

  // The grid jobs' days are among the stored rows: 06:30 on 12 and 13 May for the first
  // employee, 05:00 on 14 May for the second, and the day after each left as it was.
  void ExpectGridDays(const std::vector<std::string>& global) {
    const std::vector<std::string> keys = GridKeys();
    ASSERT_EQ(keys.size(), 2u);
    const std::vector<std::string> first = MayHours(keys[0], global);
    EXPECT_EQ(first[12], "06:30");
    EXPECT_EQ(first[13], "06:30");
    EXPECT_NE(first[14], "06:30");
    const std::vector<std::string> second = MayHours(keys[1], global);
    EXPECT_EQ(second[14], "05:00");
    EXPECT_NE(second[15], "05:00");
  }

  // The running sheet number of the installation, as `info` shows it.
  long PageNumber() {
    for (const std::string& line : Lines(Run({"info"}).out)) {
      if (line.rfind("PageNumber: ", 0) == 0) return std::stol(line.substr(12));
    }
    ADD_FAILURE() << "no PageNumber";
    return 0;
  }

  // The sheet job wrote one clean PDF with a page for every number it gave, `first` onwards.
  void ExpectSheets(long first) {
    std::ifstream in(root_ / ("job" + std::to_string(kSheetJob) + ".out"));
    const std::vector<std::string> lines =
        Lines(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Il file cartellino PDF per l'azienda : 002 ", 0), 0u) << lines[0];
    ASSERT_EQ(lines[2].rfind("NextNumber: ", 0), 0u) << lines[2];
    const long sheets = std::stol(lines[2].substr(12)) - first;
    EXPECT_GE(sheets, 1);
    ASSERT_TRUE(fs::is_regular_file(lines[1])) << lines[1];
    pdf_test::ExpectCleanQpdf(lines[1]);
    EXPECT_NE(pdf_test::RunTool("pdfinfo " + pdf_test::Quote(lines[1]))
                  .output.find("Pages:           " + std::to_string(sheets) + "\n"),
              std::string::npos);
  }

  // Runs every job as a real kaveltar-cli process, all at once, as workstations would, and
  // waits for them; each must end with status 0 or with the anomalies status (the demo has
  // employees without a schedule). What a job tells the operator goes to its standard output
  // and error, kept in files (jobN.out, jobN.err), so a failing job explains itself.
  void RunAtOnce(const std::vector<std::vector<std::string>>& jobs,
                 const std::vector<std::string>& global) {
    std::vector<pid_t> children;
    for (const auto& job : jobs) {
      std::vector<std::string> args = {KAVELTAR_CLI_BINARY,
                                       "--archive",
                                       (root_ / "demo" / "ARCHIVI").string(),
                                       "--programs",
                                       (root_ / "demo" / "PROGRAMMI").string(),
                                       "--printer",
                                       cli_harness::FilePrinter(root_ / "spool"),
                                       "--yes"};
      args.insert(args.end(), global.begin(), global.end());
      args.insert(args.end(), job.begin(), job.end());
      const std::string name = (root_ / ("job" + std::to_string(children.size()))).string();
      const std::string err = name + ".err", out = name + ".out";
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) ::dup2(fd, 2);
        if (out_fd >= 0) ::dup2(out_fd, 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
      }
      children.push_back(child);
    }
    for (size_t i = 0; i < children.size(); ++i) {
      int status = 0;
      ASSERT_EQ(::waitpid(children[i], &status, 0), children[i]);
      ASSERT_TRUE(WIFEXITED(status)) << jobs[i][0];
      std::ifstream err(root_ / ("job" + std::to_string(i) + ".err"));
      const std::string text((std::istreambuf_iterator<char>(err)),
                             std::istreambuf_iterator<char>());
      EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == cli::kExitAnomalies)
          << jobs[i][0] << " " << jobs[i][1] << " ended with " << WEXITSTATUS(status) << ": "
          << text;
    }
  }

  // The days the jobs store when run one after another on a fresh copy of the installation.
  std::vector<std::string> SequentialDays(const std::vector<std::vector<std::string>>& jobs) {
    cli_harness::DemoSetup setup;
    setup.companies = 2;
    setup.employees = 40;
    setup.seed = 11;
    DemoReport report;
    const fs::path other = cli_harness::MakeDemoInstallation("kaveltar-dbcli-seq", setup, &report);
    EXPECT_FALSE(other.empty());
    Prepare(other);
    for (const auto& job : jobs) {
      const Output o = Run(job, other);
      EXPECT_TRUE(o.status == 0 || o.status == cli::kExitAnomalies) << o.err;
    }
    std::vector<std::string> days = AllDays(*Sqlite(other));
    fs::remove_all(other);
    return days;
  }

  fs::path root_;
  DemoReport report_;
  std::string base_, schema_, conninfo_;
  bool created_ = false;
};

TEST_F(DbCliTest, InitCopiesTheInstallationAndRefusesASecondCopy) {
  KT_NEED_PG();
  // The installation's days, then the copy.
  const int memorized =
      Run({"memorize", "--year", "2025", "--month", "6", "--company", "001"}).status;
  ASSERT_TRUE(memorized == 0 || memorized == cli::kExitAnomalies) << memorized;
  std::unique_ptr<AttendanceDb> local = Sqlite(root_);
  const std::vector<std::string> days = AllDays(*local);
  std::vector<HolidayRow> holidays;
  ASSERT_TRUE(local->ListHolidays(&holidays).ok());
  ASSERT_FALSE(days.empty());

  Output o = Run({"--db", conninfo_, "db", "init"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> lines = Lines(o.out);
  ASSERT_EQ(lines.size(), 6u) << o.out;
  EXPECT_EQ(lines[0], "Copiato da " + (report_.archive_folder / kDatabaseFile).string());
  EXPECT_EQ(lines[1], "FESTIVITA: righe copiate " + std::to_string(holidays.size()));
  EXPECT_EQ(lines[4], "PRESENZE: righe copiate " + std::to_string(days.size()));
  EXPECT_EQ(lines[5].rfind("Database preparato: PostgreSQL ", 0), 0u) << lines[5];
  EXPECT_EQ(AllDays(*Pg()), days);

  // The office's database now holds days: a second init changes nothing without --force.
  const int all =
      Run({"--db", conninfo_, "memorize", "--year", "2025", "--month", "6", "--all-companies"})
          .status;
  ASSERT_TRUE(all == 0 || all == cli::kExitAnomalies) << all;
  const std::vector<std::string> shared = AllDays(*Pg());
  ASSERT_GT(shared.size(), days.size());
  o = Run({"--db", conninfo_, "db", "init"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("usare --force per sostituirle"), std::string::npos) << o.err;
  EXPECT_EQ(AllDays(*Pg()), shared);
  o = Run({"--db", conninfo_, "db", "init", "--force"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(AllDays(*Pg()), days);

  // The way back to one workstation: a SQLite copy of the shared database.
  const fs::path copy = root_ / "copia.sqlite";
  o = Run({"--db", conninfo_, "db", "backup", copy.string()});
  ASSERT_EQ(o.status, 0) << o.err;
  auto back = OpenSqliteDatabase(copy);
  ASSERT_TRUE(back.ok()) << back.status().message();
  EXPECT_EQ(AllDays(**back), days);
}

TEST_F(DbCliTest, InitNeedsAPostgresDatabaseAndBackupRefusesToOverwriteTheDatabaseInUse) {
  Output o = Run({"db", "init"});
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("indicare il database PostgreSQL"), std::string::npos) << o.err;
  o = Run({"--db", "postgresql://utente:segreto@server/presenze", "db", "init"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.find("segreto"), std::string::npos) << o.err;

  ASSERT_EQ(Run({"info"}).status, 0);  // the first start puts the database in place
  const fs::path in_use = report_.archive_folder / kDatabaseFile;
  const auto before = fs::file_size(in_use);
  o = Run({"db", "backup", in_use.string()});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(fs::file_size(in_use), before);
  o = Run({"db", "backup", (root_ / "manca" / "copia.sqlite").string()});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("cartella inesistente"), std::string::npos) << o.err;
}

TEST_F(DbCliTest, WorkstationsAtOnceOnOneSqliteFileStoreWhatASequentialRunStores) {
  Prepare(root_);
  const long first = PageNumber();
  const auto jobs = Jobs();
  ASSERT_FALSE(jobs.empty());
  RunAtOnce(jobs, {});
  ExpectSheets(first);
  ExpectGridDays({});
  EXPECT_EQ(FirstDifference(AllDays(*Sqlite(root_)), SequentialDays(jobs)), "");
}

TEST_F(DbCliTest, WorkstationsAtOnceOnPostgresStoreWhatASequentialRunStores) {
  KT_NEED_PG();
  Prepare(root_);
  ASSERT_EQ(Run({"--db", conninfo_, "db", "init"}).status, 0);
  const long first = PageNumber();
  const auto jobs = Jobs();
  ASSERT_FALSE(jobs.empty());
  RunAtOnce(jobs, {"--db", conninfo_});
  ExpectSheets(first);
  ExpectGridDays({"--db", conninfo_});
  EXPECT_EQ(FirstDifference(AllDays(*Pg()), SequentialDays(jobs)), "");
}

}  // namespace
}  // namespace kaveltar
