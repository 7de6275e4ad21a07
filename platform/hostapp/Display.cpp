/*
 * Formats counts, cent amounts and IBANs through one German locale built once, so the output never
 * follows the system's locale.
 */
#include "Display.h"

#include <QLocale>

#include "common/BankIds.h"

namespace hostapp {
namespace {
const QLocale& German() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}
}  // namespace

QString Count(std::int64_t n) { return German().toString(static_cast<qlonglong>(n)); }

// Cents go through a double divided by 100, so 123450 shows as "1.234,50 €".
QString Money(std::int64_t cents) {
    return German().toString(static_cast<double>(cents) / 100.0, 'f', 2) + QStringLiteral(" €");
}

QString GroupedIban(std::string_view iban) {
    const QString compact = QString::fromStdString(kmdta::bankids::Compact(iban));
    QString grouped;
    grouped.reserve(compact.size() + compact.size() / 4);
    for (qsizetype i = 0; i < compact.size(); i += 4) {
        if (i) grouped += QLatin1Char(' ');
        grouped += compact.mid(i, 4);
    }
    return grouped;
}

}  // namespace hostapp
