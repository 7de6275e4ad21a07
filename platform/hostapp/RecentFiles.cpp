/*
 * Keeps the recent-database list under one settings key. Cleaned makes each path absolute, drops
 * entries that are not existing files and repeats, and stops at kMaxRecentFiles. Load writes the
 * cleaned list back only when it differs from what was stored. Add puts the new path in front
 * before cleaning, so an older entry for the same file falls out as a duplicate and the newest is
 * first.
 */
#include "RecentFiles.h"

#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace hostapp {
namespace {

const QString kKey = QStringLiteral("Datenbanken/zuletztGeoeffnet");

std::unique_ptr<QSettings> Settings() {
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
    QStringList files = Cleaned(stored);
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

}  // namespace hostapp
