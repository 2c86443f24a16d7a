/*
 * Keeps the process's single data module. CreateDataModule replaces dmMAIN with a new TdmMAIN,
 * whose constructor reads tarnwick.ini and connects the database under a fixed role. A missing
 * file or missing setting gives a warning and leaves the database unconnected. A std::exception
 * from reading or connecting is reported through warnings() instead of leaving the constructor.
 */
#include "unit_dm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "db/settings.h"
#include "db/warnings.h"

namespace tw {

TdmMAIN* dmMAIN = nullptr;

namespace {

const QString kRole = QStringLiteral("RQ7ADMIN");

void warn(const QString& text) {
  warnings().warn(WarningLevel::Warning, QStringLiteral("Warning"), text);
}

}  // namespace

TdmMAIN::TdmMAIN(const QString& folder)
    : pFIBTransaction1(pFIBDatabase1.defaultTransaction()), folder_(folder) {
  try {
    DataModuleCreate();
  } catch (const std::exception& e) {
    warnings().error(e);
  }
}

TdmMAIN::~TdmMAIN() {
  pFIBDatabase1.close();
}

QString TdmMAIN::settingsPath() const {
  const QString dir = folder_.isEmpty() ? QCoreApplication::applicationDirPath() : folder_;
  return QDir(dir).filePath(QStringLiteral("tarnwick.ini"));
}

void TdmMAIN::DataModuleCreate() {
  const QString path = settingsPath();
  if (!QFileInfo(path).isFile()) {
    warn(QStringLiteral("Настроечный файл в папке с плагином не найден !"));
    return;
  }
  const db::SettingsFile ini = db::SettingsFile::load(path);
  const auto base = ini.value(QStringLiteral("base"));
  const auto user = ini.value(QStringLiteral("user"));
  const auto password = ini.value(QStringLiteral("password"));

  // Every missing setting is gathered into one warning, with the sentences separated by CR.
  QString complaints;
  auto complain = [&](const QString& sentence) {
    if (!complaints.isEmpty()) complaints += QLatin1Char('\r');
    complaints += sentence;
  };
  if (!base)
    complain(QStringLiteral(
        "В файле с настройками (tarnwick.ini) отсутствует сведения о пути к базе данных "
        "(параметр base)."));
  if (!user)
    complain(QStringLiteral(
        "В файле с настройками (tarnwick.ini) отсутствует сведения о имени пользователя "
        "(параметр user)."));
  if (!password)
    complain(QStringLiteral(
        "В файле с настройками (tarnwick.ini) отсутствует сведения о пароле пользователя "
        "(параметр password)."));
  if (!complaints.isEmpty()) {
    warn(QStringLiteral(
             "Невозможно подключиться к базе данных ПК \"ВАРТЕНА\" для загрузки справочников "
             "подразделений и классификатора событий:\r") +
         complaints);
    return;
  }
  pFIBDatabase1.setDatabaseName(*base);
  pFIBDatabase1.setUserName(*user);
  pFIBDatabase1.setPassword(*password);
  pFIBDatabase1.setRoleName(kRole);
  pFIBDatabase1.connect();
}

TdmMAIN* CreateDataModule(const QString& folder) {
  // Frees any earlier module first, so its connection is closed before the new one connects.
  FreeDataModule();
  dmMAIN = new TdmMAIN(folder);
  return dmMAIN;
}

void FreeDataModule() {
  delete dmMAIN;
  dmMAIN = nullptr;
}

}  // namespace tw
