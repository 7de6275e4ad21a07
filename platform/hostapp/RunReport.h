// What a run wrote, read back from the files themselves: each exchange file with the count
// and sum its header (SEPA) or trailer record (DTAUS) states, and the notes, backups and
// printouts beside them. The window's run summary names them with their folders.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace hostapp {

struct ExchangeFile {
    QString path;
    long count = -1;    // -1 when the file does not state it
    qint64 cents = -1;  // the sum in cents; -1 when the file does not state it
};

struct RunFiles {
    std::vector<ExchangeFile> exchange;
    QStringList notes;
    QStringList backups;
    QStringList printouts;
    bool Empty() const {
        return exchange.empty() && notes.isEmpty() && backups.isEmpty() && printouts.isEmpty();
    }
};

// The files written below `dbFolder` (the folder of the database) since `start`.
RunFiles FilesWrittenSince(const QString& dbFolder, const QDateTime& start);

// The count and sum an exchange file states: a SEPA file its group header's NbOfTxs and
// CtrlSum, a DTAUS file its trailer record.
ExchangeFile ReadExchangeFile(const QString& path);

// The lines for the summary: one per exchange file ("Name – 1.234 Einträge, 12.345,67 EUR"),
// then the folders of the exchange files, notes, backups and printouts that hold something.
QString RunReportText(const RunFiles& files);

// German forms: "100.000" and "12.345,67 EUR".
QString CountText(long count);
QString MoneyText(qint64 cents);

}  // namespace hostapp
