// The databases opened last, newest first, as the File menu offers them: at most
// kMaxRecentFiles, each once, files that no longer exist left out. Kept in the user's
// settings (QSettings) so that the next start offers them too.
#pragma once

#include <QString>
#include <QStringList>

namespace hostapp {

inline constexpr int kMaxRecentFiles = 8;

class RecentFiles {
public:
    // The list, without files that no longer exist (they are dropped from the settings).
    static QStringList Load();
    // Puts `file` first.
    static void Add(const QString& file);
    static void Clear();
};

}  // namespace hostapp
