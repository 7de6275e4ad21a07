/*
 * Reconstructs what a run wrote by scanning the output folders listed in
 * host::debits::kOutputFolders for files modified at or after the run's start. It sorts them by
 * each folder's kind and reads, for exchange files, the count and sum the file itself states.
 * RunReportText then turns the collected RunFiles into the summary text, using CountText and
 * MoneyText for German number forms. Only a small part of each exchange file is read: the first 16
 * KiB of an XML file, or the last 128 bytes of any other file.
 */
#include "RunReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include "host/DebitList.h"

namespace hostapp {
namespace {

using Kind = host::debits::OutputKind;

// Length of the DTAUS trailer record, read from the end of the file.
constexpr int kDtausTrailerSize = 128;

// "1234.5" -> 123450; -1 when it is no amount.
qint64 CentsOf(const QString& amount) {
    // Plain digits with at most two decimals after a point; a sign, a comma, thousands separators
    // or a third decimal give -1.
    static const QRegularExpression form(QStringLiteral("^(\\d+)(?:\\.(\\d{1,2}))?$"));
    const auto m = form.match(amount.trimmed());
    if (!m.hasMatch()) return -1;
    // The fraction is padded on the right: "1234.5" gives "5"+"00" -> "50", "7" with no fraction
    // gives "00", so 700 cents.
    const QString cents = (m.captured(2) + QStringLiteral("00")).left(2);
    return m.captured(1).toLongLong() * 100 + cents.toLongLong();
}

// The file arrives already open; a count or sum beyond the first 16 KiB is not found and stays -1.
ExchangeFile ReadSepa(const QString& path, QFile& file) {
    ExchangeFile f{path};
    // The group header stands at the start of the file.
    const QString head = QString::fromUtf8(file.read(16 * 1024));
    // The optional prefix lets namespace-qualified tags such as "ns:NbOfTxs" match as well; the
    // first occurrence in the head is taken.
    static const QRegularExpression count(QStringLiteral("<(?:\\w+:)?NbOfTxs>\\s*(\\d+)\\s*<"));
    static const QRegularExpression sum(QStringLiteral("<(?:\\w+:)?CtrlSum>\\s*([0-9.]+)\\s*<"));
    if (const auto m = count.match(head); m.hasMatch()) f.count = m.captured(1).toLong();
    if (const auto m = sum.match(head); m.hasMatch()) f.cents = CentsOf(m.captured(1));
    return f;
}

// The trailer record: "0128E", five blanks, the count (7 digits) at 10, the sum in cents
// (13 digits) at 64.
ExchangeFile ReadDtaus(const QString& path, QFile& file) {
    ExchangeFile f{path};
    // A file shorter than one record, or one whose end cannot be reached, keeps -1 for both
    // values.
    if (file.size() < kDtausTrailerSize || !file.seek(file.size() - kDtausTrailerSize)) return f;
    const QByteArray e = file.read(kDtausTrailerSize);
    // Any other record type at the end leaves both values unknown rather than reading misplaced
    // digits.
    if (!e.startsWith("0128E")) return f;
    bool ok = false;
    const long count = e.mid(10, 7).toLong(&ok);
    // Count and sum are taken independently; a field that does not parse keeps its -1.
    if (ok) f.count = count;
    const qint64 cents = e.mid(64, 13).toLongLong(&ok);
    if (ok) f.cents = cents;
    return f;
}

// One line per kind, naming the folder of the first path only; the leading newline is stripped by
// RunReportText when nothing precedes it.
QString FolderLine(const QString& label, const QStringList& paths) {
    if (paths.isEmpty()) return {};
    return QStringLiteral("\n%1 (%2): %3")
        .arg(label, CountText(paths.size()),
             QDir::toNativeSeparators(QFileInfo(paths.front()).absolutePath()));
}

}  // namespace

// German grouping, e.g. 100000 -> "100.000".
QString CountText(long count) { return QLocale(QLocale::German).toString(qlonglong(count)); }

QString MoneyText(qint64 cents) {
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    // Works on the magnitude and prefixes the sign: -123456 gives "-" + "1.234" + "," + "56" ->
    // "-1.234,56 EUR"; 5 gives "0,05 EUR" through the zero padding.
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2,%3 EUR")
        .arg(sign, QLocale(QLocale::German).toString(a / 100))
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

ExchangeFile ReadExchangeFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened yields an entry with both values unknown.
    if (!file.open(QIODevice::ReadOnly)) return ExchangeFile{path};
    // Only the extension decides the format: ".xml" in any letter case is SEPA, anything else is
    // treated as DTAUS.
    return path.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) ? ReadSepa(path, file)
                                                                      : ReadDtaus(path, file);
}

RunFiles FilesWrittenSince(const QString& dbFolder, const QDateTime& start) {
    RunFiles files;
    // Without a valid start time nothing counts as written by the run, so the report stays empty.
    if (!start.isValid()) return files;
    const QDir base(dbFolder);
    // Folders in the order of kOutputFolders, files within each folder by name.
    for (const auto& [folder, kind] : host::debits::kOutputFolders) {
        const QDir dir(base.filePath(QString::fromUtf8(folder)));
        // Only the folder itself: what a restore moved aside lies in folders of its own.
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
            // Files modified exactly at the start are still counted; older ones belong to earlier
            // runs.
            if (info.lastModified() < start) continue;
            const QString path = info.absoluteFilePath();
            switch (kind) {
                case Kind::Exchange:
                    files.exchange.push_back(ReadExchangeFile(path));
                    break;
                case Kind::Note:
                    files.notes << path;
                    break;
                case Kind::Backup:
                    files.backups << path;
                    break;
                case Kind::Printout:
                    files.printouts << path;
                    break;
            }
        }
    }
    return files;
}

QString RunReportText(const RunFiles& files) {
    // Empty text when the run wrote nothing, so the caller can tell there is nothing to show.
    if (files.Empty()) return {};
    QString text;
    if (!files.exchange.empty()) {
        text += QStringLiteral("Geschriebene Austauschdateien:");
        QStringList folders;
        for (const ExchangeFile& f : files.exchange) {
            const QFileInfo info(f.path);
            text += QStringLiteral("\n  %1").arg(info.fileName());
            // Unknown values (-1) are left out; exactly one entry takes the singular "Eintrag".
            if (f.count >= 0)
                text += QStringLiteral(" – %1 %2")
                            .arg(CountText(f.count), f.count == 1 ? QStringLiteral("Eintrag")
                                                                  : QStringLiteral("Einträge"));
            if (f.cents >= 0) text += QStringLiteral(", ") + MoneyText(f.cents);
            const QString folder = QDir::toNativeSeparators(info.absolutePath());
            // Each folder is named once, in the order its first file appeared.
            if (!folders.contains(folder)) folders << folder;
        }
        for (const QString& folder : folders)
            text += QStringLiteral("\nAustauschdateien: ") + folder;
    }
    text += FolderLine(QStringLiteral("Begleitzettel"), files.notes);
    text += FolderLine(QStringLiteral("Sicherungen"), files.backups);
    text += FolderLine(QStringLiteral("Ausdrucke"), files.printouts);
    // Removes the newline that FolderLine puts first when no exchange section came before it.
    if (text.startsWith(QLatin1Char('\n'))) text.remove(0, 1);
    return text;
}

}  // namespace hostapp
