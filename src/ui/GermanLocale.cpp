/*
 * Switches the running program to German: sets German (Germany) as Qt's default locale, then
 * installs Qt's qtbase German translator once per application, found again by its object name.
 */
#include "ui/GermanLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kmdta::ui {

bool UseGerman() {
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    auto* app = QCoreApplication::instance();
    // The locale is set even without an application; only the translator needs one.
    if (!app) return false;
    // One translator per application, kept as its child.
    static const char* const kName = "kmdtaGermanQt";
    if (app->findChild<QTranslator*>(QLatin1String(kName))) return true;
    auto* translator = new QTranslator(app);
    translator->setObjectName(QLatin1String(kName));
    if (!translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // No translator stays behind, so a later call tries again.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace kmdta::ui
