#include "BankDataImport.h"

#include <QDir>
#include <QFileInfo>

#include "host/AutomationError.h"
#include "paylib/BankData.h"

namespace hostapp {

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

}  // namespace hostapp
