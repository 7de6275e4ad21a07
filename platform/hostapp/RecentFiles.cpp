#include "RecentFiles.h"

#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace hostapp {
namespace {

const QString kKey = QStringLiteral("Datenbanken/zuletztGeoeffnet");

QString& SettingsFile() {
    static QString file;
    return file;
}

std::unique_ptr<QSettings> Settings() {
    if (!SettingsFile().isEmpty())
        return std::make_unique<QSettings>(SettingsFile(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("kmdta"), QStringLiteral("kmdta"));
}

QStringList Cleaned(const QStringList& files) {
    QStringList out;
    for (const QString& f : files) {
        const QFileInfo info(f);
        const QString path = info.absoluteFilePath();
        if (!info.isFile() || out.contains(path)) continue;
        out << path;
        if (out.size() == kMaxRecentFiles) break;
    }
    return out;
}

}  // namespace

QStringList RecentFiles::Load() {
    auto s = Settings();
    const QStringList stored = s->value(kKey).toStringList();
    const QStringList files = Cleaned(stored);
    if (files != stored) s->setValue(kKey, files);
    return files;
}

void RecentFiles::Add(const QString& file) {
    auto s = Settings();
    QStringList files = s->value(kKey).toStringList();
    files.prepend(QFileInfo(file).absoluteFilePath());
    s->setValue(kKey, Cleaned(files));
}

void RecentFiles::Clear() { Settings()->remove(kKey); }

void RecentFiles::UseSettingsFile(const QString& iniFile) { SettingsFile() = iniFile; }

}  // namespace hostapp
