// A new workstation as its user sets it up: the configuration message says what to do,
// `config` writes the settings, and from then on commands need no options. Every run leaves
// its line in the support log, without passwords.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/dialogs.h"
#include "cli/cli_harness.h"

namespace kaveltar {
namespace {
namespace fs = std::filesystem;
using cli_harness::Lines;
using cli_harness::Output;

TEST(ConfigCliTest, ConfiguredWorkstationStartsWithNoOptions) {
  const cli_harness::DemoSetup setup{.companies = 1, .employees = 5};
  DemoReport report;
  const fs::path root = cli_harness::MakeDemoInstallation("kaveltar-config", setup, &report);
  ASSERT_FALSE(root.empty());
  setenv("XDG_CONFIG_DIRS", (root / "no-xdg").c_str(), 1);
  unsetenv("KAVELTAR_DB");
  const fs::path log = root / "support.log";
  setenv("KAVELTAR_LOG", log.c_str(), 1);
  const std::string archives = (root / "demo" / "ARCHIVI").string();
  const std::string programs = (root / "demo" / "PROGRAMMI").string();
  RecordingDialogs dialogs;
  auto run = [&](std::vector<std::string> args) {
    dialogs.Clear();
    return cli_harness::Run(root, args, &dialogs, {.with_paths = false});
  };

  // Nothing set yet: the original's message, then how to set it up here.
  Output o = run({"info"});
  EXPECT_EQ(o.status, 1);
  ASSERT_FALSE(dialogs.entries().empty());
  EXPECT_NE(dialogs.entries().back().text.find("kaveltar-cli config --archive"), std::string::npos);

  o = run({"config", "--archive", archives, "--programs", programs, "--installation-code",
           report.installation_code});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "Impostazioni scritte in " + (root / "registry.ini").string() + "\n");

  o = run({"info"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("ArchivePath: " + archives + "\n"), std::string::npos) << o.out;

  o = run({"config", "--show"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Lines(o.out).at(1), "Archivi: " + archives + " (registro utente)");

  // The support log: each run with its status and duration, and no password even when one was
  // typed on the command line.
  o = run({"--db", "postgresql://anna:segreta@127.0.0.1:1/presenze", "info"});
  EXPECT_EQ(o.status, 1);
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  const std::string logged = text.str();
  EXPECT_NE(logged.find("] info: stato 0, "), std::string::npos) << logged;
  // The counts and settings a command ends with are kept.
  EXPECT_NE(logged.find("\n  Employees: 5\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find("] --db *** info: stato 1, "), std::string::npos) << logged;
  EXPECT_EQ(logged.find("segreta"), std::string::npos) << logged;

  unsetenv("XDG_CONFIG_DIRS");
  unsetenv("KAVELTAR_LOG");
  fs::remove_all(root);
}

}  // namespace
}  // namespace kaveltar
