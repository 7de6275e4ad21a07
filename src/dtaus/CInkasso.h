// The DTAUS path: the run (Inkasso2), its file writer and printouts, and the recovery of
// the last run (Inkasso5). A CInkasso object lives for one call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dtaus/DtausRecords.h"
#include "host/Host.h"
#include "host/Spreadsheet.h"

namespace kmdta::dtaus {
class DtausFile;
}

namespace kmdta {

class CInkasso {
public:
    CInkasso();
    ~CInkasso();

    // Creates the DTAUS file of the Euro entries of the debit list, its backup copy,
    // archives and confirms the entries, moves the list into the backup table and prints
    // the list and accompanying note. Errors are shown, not raised.
    void Inkasso2();
    // Puts the backup table back into the empty debit list after asking; true when it did.
    bool Inkasso5();

    // The umlaut replacement on the work text (Windows-1252).
    void ConvertUmlauts();
    // Gathers the confirmation settings of all tables ("kmdta_setting..." properties).
    void GetConfirmationTables();

    // True when the last Inkasso2 wrote the exchange file and ended with its closing
    // message; false when it stopped, was cancelled or failed.
    bool Completed() const { return mbCompleted; }

    struct Confirmation {
        std::string sTable;  // setting position 0
        std::string sField;  // position 8
        std::string sPrq;    // position 9
    };
    const std::vector<Confirmation>& Confirmations() const { return marConfirmations; }

    std::string msWork;  // work text of ConvertUmlauts

private:
    // One row of the printed list, in the order the writer reads the values.
    struct ListRow {
        std::string sBLZ, sZahler, sKtoNr, sWaehrung, sBetrag, sErstzeile, sZweitzeile;
    };

    bool CountEntries();
    void Euroverarbeitung();
    void WriteEntries(dtaus::DtausFile& fEuro, dtaus::DtausFile& fSik);
    void ArchiveEntry();
    void ConfirmEntry();
    void RefreshBackupAndEmptyList();
    void PrintLists();
    void PrintList(host::SpreadsheetApplication& app);
    void PrintNote(host::SpreadsheetApplication& app);

    host::TablePtr mtblLs;
    host::TablePtr mtblArchiv;
    int mlLastField = -1;
    std::vector<Confirmation> marConfirmations;
    dtaus::Auftraggeber mAuftraggeber;
    std::string msDbFolder;
    std::string msDMFile;
    std::string msEUROFile;
    std::string msBackupFile;
    long mlEuroCount = 0;
    long mlDMCount = 0;
    host::SpreadsheetPtr mExcel;

    // Writer state.
    int miChoice = 0;
    long mlCCount = 0;
    std::uint64_t mcBetragSumme = 0;  // cents
    std::uint64_t mlBLZSumme = 0;
    std::uint64_t mlKontoSumme = 0;
    std::vector<ListRow> marListRows;
    bool mbCompleted = false;
};

}  // namespace kmdta
