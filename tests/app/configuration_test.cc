// The workstation settings: what `config` writes, what start-up then finds with no options,
// the workstation-wide store, and how the database is named.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/configuration.h"
#include "app/session.h"
#include "app/startup.h"
#include "mini_installation.h"
#include "platform/registry.h"

namespace kaveltar {
namespace {

namespace fs = std::filesystem;

class ConfigurationTest : public testing::MiniInstallationTest {
 protected:
  ConfigurationTest() {
    user_store_ = inst_.root / "registry.ini";  // where MiniInstallation points KAVELTAR_REGISTRY
    setenv("XDG_CONFIG_DIRS", (inst_.root / "no-such-xdg").c_str(), 1);
    unsetenv("KAVELTAR_DB");
  }
  ~ConfigurationTest() override { unsetenv("XDG_CONFIG_DIRS"); }
  void SetUp() override { inst_.Write(); }
  fs::path user_store_;
};

TEST_F(ConfigurationTest, WrittenSettingsLeadStartUpWithNoOptions) {
  ConfigurationChange change;
  change.archive_path = inst_.archives;
  change.program_path = inst_.programs;
  change.installation_code = "07";
  ASSERT_TRUE(WriteConfiguration(user_store_, change).ok());

  Session& session = Begin();
  EXPECT_EQ(session.installation().archive_path, inst_.archives);
  EXPECT_EQ(session.installation().program_path, inst_.programs);
  // The configured code wins over MIRTASK.INI's "01".
  EXPECT_EQ(session.installation().installation_code, "07");
  EXPECT_EQ(session.installation().database_label,
            "SQLite " + (inst_.archives / "QXPRES.sqlite").string());

  // Clearing the code goes back to the installation settings file; the folders stay.
  ConfigurationChange clear;
  clear.installation_code = "";
  ASSERT_TRUE(WriteConfiguration(user_store_, clear).ok());
  EXPECT_EQ(Begin().installation().installation_code, "01");
  EXPECT_EQ(session_->installation().archive_path, inst_.archives);
}

TEST_F(ConfigurationTest, RefusedSettingsWriteNothing) {
  ConfigurationChange change;
  change.archive_path = inst_.archives;  // without the programs folder
  EXPECT_NE(WriteConfiguration(user_store_, change).message().find("programmi"), std::string::npos);
  // A password never goes into the settings.
  change = {};
  change.database = "postgresql://anna:segreta@srv/presenze";
  EXPECT_NE(WriteConfiguration(user_store_, change).message().find(".pgpass"), std::string::npos);
  EXPECT_FALSE(fs::exists(user_store_));
}

TEST_F(ConfigurationTest, WorkstationStoreServesUsersWithoutTheirOwn) {
  // An administrator's store in the second folder of XDG_CONFIG_DIRS.
  const fs::path system_dir = inst_.root / "xdg2";
  RegistryStore system;
  system.SetString(kHkeyCurrentUser, kSalarionKey, "PERCORSOARCHIVI", inst_.archives.string());
  system.SetString(kHkeyCurrentUser, kSalarionKey, "PERCORSOPROGRAMMI", inst_.programs.string());
  system.SetString(kHkeyCurrentUser, kKaveltarKey, kInstallationCodeValue, "09");
  ASSERT_TRUE(system.Save(system_dir / "kaveltar" / "registry.ini").ok());
  setenv("XDG_CONFIG_DIRS", ((inst_.root / "xdg1").string() + ":" + system_dir.string()).c_str(),
         1);

  EXPECT_EQ(Begin().installation().archive_path, inst_.archives);
  EXPECT_EQ(session_->installation().installation_code, "09");
  EXPECT_EQ(DescribeConfiguration(user_store_, "").at(0).source, "registro di sistema");

  // Once the user has a store of their own, the workstation's is not read at all.
  ConfigurationChange own;
  own.database = "service=ufficio";
  ASSERT_TRUE(WriteConfiguration(user_store_, own).ok());
  EXPECT_EQ(DescribeConfiguration(user_store_, "")[0].source, "registro utente");
}

TEST_F(ConfigurationTest, DatabaseNamedByOptionThenEnvironmentThenRegistry) {
  RegistryStore store;
  store.SetString(kHkeyCurrentUser, kKaveltarKey, kDatabaseValue, "service=ufficio");
  EXPECT_EQ(ChooseDatabase("", store).url, "service=ufficio");
  setenv("KAVELTAR_DB", "postgresql://srv/env", 1);
  EXPECT_EQ(ChooseDatabase("", store).url, "postgresql://srv/env");
  EXPECT_EQ(ChooseDatabase("postgresql://srv/opt", store).url, "postgresql://srv/opt");
  unsetenv("KAVELTAR_DB");
  EXPECT_EQ(ChooseDatabase("", RegistryStore()).url, "");

  // Described with engine and place, never with a password.
  EXPECT_EQ(DescribeDatabase("postgresql://anna:segreta@srv:5433/presenze", {}),
            "PostgreSQL server srv:5433, database presenze, utente anna");
}

}  // namespace
}  // namespace kaveltar
