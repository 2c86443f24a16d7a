#pragma once
// A private copy of the sample database per test (some tests change it), a
// folder for "tarnwick.ini", and the data layer's warnings recorded.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <clocale>

#include "db/codepage.h"
#include "db/unit_dm.h"
#include "recording_warnings.h"

namespace tw::test {

// The client converts file names between UTF-8 and the process's locale. The
// program runs in the user's locale (Qt sets it up); the tests have no Qt
// application, so they take a UTF-8 one before anything connects.
inline const bool kUtf8Locale = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    dbPath = dir.filePath(QStringLiteral("sample.fdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TW_SAMPLE_DB), dbPath));
    QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
    setWarnings(&warned);
  }
  void TearDown() override {
    FreeDataModule();
    setWarnings(nullptr);
  }

  // Writes tarnwick.ini in Windows-1251, exactly as given (with the data
  // layer's encoder: the Windows build's Qt has no such codec).
  void writeIni(const QString& text) {
    QFile f(dir.filePath(QStringLiteral("tarnwick.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(db::toWin1251(text));
  }

  // Settings for the private copy as `user`, then the data module over them.
  TdmMAIN& connectAs(const QString& user) {
    writeIni(QStringLiteral("base=%1\r\nuser=%2\r\npassword=x\r\n").arg(dbPath, user));
    return *CreateDataModule(dir.path());
  }

  // Runs set-up statements on the copy as its owner.
  void exec(const QString& sql) {
    db::Database d;
    d.setDatabaseName(dbPath);
    d.setUserName(QStringLiteral("SYSDBA"));
    d.connect();
    d.execute(sql);
  }

  QTemporaryDir dir;
  QString dbPath;
  RecordingWarnings warned;
};

}  // namespace tw::test
