/*
 * Finds and fills the bank-data folder of a database. BankDataFolder reads the KMSEPA_DataFolder
 * property and resolves it against the database file's folder. ImportBankData creates that folder
 * and has paylib write the files into it. ImportBankDataAndSetFolder also enters the default
 * relative folder in the property when none is named, which needs database rights. The folder is
 * worked out before the property is written; with no name it is the folder the default later
 * points to.
 */
#include "BankDataImport.h"

#include <QDir>
#include <QFileInfo>

#include "host/AutomationError.h"
#include "paylib/BankData.h"

namespace hostapp {
namespace {

constexpr const char* kFolderProperty = "KMSEPA_DataFolder";
// Relative, in the host's spelling, so that the database and its bank data can move together.
constexpr const char* kDefaultFolder = ".\\Bankdaten";

// True only when the property exists and its text is not blank after trimming, so a value of
// spaces counts as unnamed, just as BankDataFolder falls back to the default for it. Automation
// errors reach the caller.
bool FolderNamed(host::Database& db) {
    auto& props = db.GetProperties();
    return props.Exists(kFolderProperty) &&
           !QString::fromStdString(props.Item(kFolderProperty).Value().ToText())
                .trimmed()
                .isEmpty();
}

}  // namespace

// Example: for a database in C:/Verein and the value ".\\Bank", the value becomes "./Bank" and
// then "C:/Verein/Bank"; a value that cannot be read counts as missing.
QString BankDataFolder(host::Database& db) {
    const QDir base = QFileInfo(QString::fromStdString(db.DatabaseFileName())).absoluteDir();
    QString value;
    try {
        auto& props = db.GetProperties();
        if (props.Exists("KMSEPA_DataFolder"))
            value = QString::fromStdString(props.Item("KMSEPA_DataFolder").Value().ToText());
    } catch (const host::AutomationError&) {
        value.clear();
    }
    value = value.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (value.isEmpty()) return base.filePath(QStringLiteral("Bankdaten"));
    if (value.startsWith(QLatin1Char('.'))) return QDir::cleanPath(base.filePath(value));
    return QDir::cleanPath(value);
}

bool ImportBankData(host::Database& db, const QString& source, QString& error) {
    const QString folder = BankDataFolder(db);
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(folder);
        return false;
    }
    std::string why;
    if (!paylib::WriteBankDataFiles(source.toStdString(), folder.toStdString(), why)) {
        error = QString::fromStdString(why);
        return false;
    }
    return true;
}

bool ImportBankDataAndSetFolder(host::Database& db, const QString& source, QString& folder,
                                QString& error) {
    bool named = false;
    try {
        named = FolderNamed(db);
    } catch (const host::AutomationError& e) {
        error = QString::fromStdString(e.description());
        return false;
    }
    // Without a name the files go where the default names: the same folder either way.
    folder = BankDataFolder(db);
    // Checked before any file is written, so that no files are left behind when the property could
    // not be entered afterwards.
    if (!named && !db.HasDatabaseRights()) {
        error = QStringLiteral(
            "Die Datenbank nennt noch keinen Ordner für die Bankdaten (KMSEPA_DataFolder), und "
            "ihn einzutragen braucht Datenbankrechte. Bitte die Datenbank mit Datenbankrechten "
            "öffnen (kmdta gui --database-rights).");
        return false;
    }
    if (!ImportBankData(db, source, error)) return false;
    if (named) return true;
    try {
        auto& props = db.GetProperties();
        // The property may exist with a blank value, so it is overwritten rather than added twice.
        if (props.Exists(kFolderProperty))
            props.Item(kFolderProperty).SetValue(host::Variant(kDefaultFolder));
        else
            props.Add(kFolderProperty, host::Variant(kDefaultFolder));
    } catch (const host::AutomationError& e) {
        error = QStringLiteral(
                    "Die Bankdaten stehen in %1, aber KMSEPA_DataFolder wurde nicht "
                    "eingetragen: %2")
                    .arg(folder, QString::fromStdString(e.description()));
        return false;
    }
    return true;
}

}  // namespace hostapp
