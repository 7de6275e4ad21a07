/*
 * Runs the pre-notification command from the settings to the summary. The period and the due-date
 * policy are read first, then the waiting debits, then the creditor's data; a check that fails
 * shows a message and returns an empty text before any folder exists, so a wrong setting leaves
 * nothing behind. Only then is a new folder made for this call and the letters and the mail-merge
 * file written into it. Every file written is listed in `written`, and an exception removes those
 * files and the folder before ShowError shows what went wrong.
 */
#include "prenotify/modPrenotify.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>

#include "common/BankIds.h"
#include "common/CAddonError.h"
#include "common/CFiles.h"
#include "common/Globals.h"
#include "common/OwnFiles.h"
#include "common/modTools.h"
#include "host/AutomationError.h"
#include "host/UserInteraction.h"
#include "prenotify/Letters.h"
#include "prenotify/MailMerge.h"
#include "prenotify/Money.h"
#include "prenotify/Payers.h"

namespace kmdta::modPrenotify {
namespace {

using prenotify::Creditor;
using prenotify::Payer;
using prenotify::WaitingDebits;

constexpr const char* kNothingWritten = "Es wurde keine Vorabankündigung erstellt.";
constexpr int kMaxPeriod = 365;

// A message box with the add-on's name as its title; the result is the button chosen.
int Msg(const std::string& text, int flags) { return host::UI().MsgBox(text, flags, gAddonName); }

// Called only inside a catch block: `throw;` raises the exception being handled again so it can be
// told apart by type; the shared error object is used when there is one, else a local one.
void ShowError(const char* psProcedure) {
    CAddonError local;
    CAddonError& err = gErr ? *gErr : local;
    const std::string sProcedure = std::string("modPrenotify.") + psProcedure;
    try {
        throw;
    } catch (const host::AutomationError& e) {
        err.ShowErrText(sProcedure, e);
    } catch (const std::exception& e) {
        err.ShowErrText(sProcedure, e);
    }
}

// Drops the time of day by cutting the serial's fraction: 45000.75 becomes 45000.
host::Date DayOf(host::Date dt) { return host::Date{std::floor(dt.serial)}; }

// The folder of the database file; the folder constants start with "/" and are appended to it.
std::string BaseFolder() { return CFiles().GetFilePath(gDB->DatabaseFileName()); }

// The period in days; false, after a message, when the setting holds no whole number of
// days from 0 to 365.
bool GetPeriod(int& iDays) {
    std::string sValue = modTools::ReadDatabaseSetting(kPeriodSetting, "");
    std::string sWord = sValue;
    // Only spaces are trimmed; "14" with blanks around it is taken as 14.
    sWord.erase(0, sWord.find_first_not_of(' '));
    sWord.erase(sWord.find_last_not_of(' ') + 1);
    if (sWord.empty()) {
        iDays = kDefaultPeriod;
        return true;
    }
    // At most three digits, so stoi cannot overflow: "30" gives 30, while "400", "-1" and "1.5"
    // are refused.
    if (sWord.size() <= 3 && sWord.find_first_not_of("0123456789") == std::string::npos &&
        std::stoi(sWord) <= kMaxPeriod) {
        iDays = std::stoi(sWord);
        return true;
    }
    // The message shows the setting as it was read, blanks included.
    Msg("Die Datenbankeigenschaft '" + std::string(kPeriodSetting) + "' enthält \"" + sValue +
            "\".\r\nMöglich ist die Frist der Vorabankündigung in Kalendertagen, 0 bis " +
            std::to_string(kMaxPeriod) + " (leer: " + std::to_string(kDefaultPeriod) +
            ").\r\n\r\n" + kNothingWritten,
        host::mb::Exclamation);
    return false;
}

// The creditor's name and identifier as the run reads them; false after a message.
bool GetCreditor(Creditor& creditor) {
    host::Parser& parser = gDB->GetParser();
    creditor.sName = parser.CreateRequest("AbsenderName()", 0)->Evaluate(0).ToText();
    creditor.sGlaeubigerID =
        parser.CreateRequest("AbsenderGlaeubigerID()", 0)->Evaluate(0).ToText();
    std::string sProblem;
    // A name of blanks only counts as missing; the identifier is checked only when the name is
    // there, so the message names one problem.
    if (creditor.sName.find_first_not_of(' ') == std::string::npos)
        sProblem = "Name (AbsenderName) fehlt";
    else if (const auto sId = bankids::CreditorIdProblem(creditor.sGlaeubigerID); !sId.empty())
        sProblem = "Gläubiger-ID (AbsenderGlaeubigerID) \"" + creditor.sGlaeubigerID + "\": " + sId;
    if (sProblem.empty()) return true;
    Msg("Die Daten des Zahlungsempfängers sind unvollständig oder ungültig: " + sProblem +
            "\r\n\r\nBitte korrigieren Sie die Firmendaten. " + kNothingWritten,
        host::mb::Exclamation);
    return false;
}

// A new folder for this call's files, named after the moment; empty after a message.
std::string CreateRunFolder(host::Date dtNow) {
    CFiles files;
    // The parent folder is made first, then a folder for this call below it.
    std::string sParent = BaseFolder() + kPrenotifyFolder;
    if (!files.CreateFolder(sParent)) {
        Msg("Der Ordner " + sParent + " kann nicht angelegt werden. " + kNothingWritten,
            host::mb::Exclamation);
        return {};
    }
    // The folder name is the moment to the second, e.g. "yyyy-MM-dd_hh-mm-ss" filled in.
    const std::string sStem = sParent + "/" + dtNow.Format("yyyy-MM-dd_hh-mm-ss");
    // When that name is taken, " (2)" up to " (99)" is tried; any error but "exists" ends the
    // search at once.
    for (int n = 1; n < 100; ++n) {
        std::string sFolder = n == 1 ? sStem : sStem + " (" + std::to_string(n) + ")";
        if (ownfiles::CreateNewFolder(sFolder)) return sFolder;
        if (errno != EEXIST) break;
    }
    Msg("Im Ordner " + sParent + " kann kein neuer Ordner angelegt werden. " + kNothingWritten,
        host::mb::Exclamation);
    return {};
}

// Empty when nothing was left out, so it can be appended to any message.
std::string NotAnnouncedLines(const WaitingDebits& waiting) {
    std::string s;
    if (!waiting.notAnnounced.empty()) {
        s += "\n\nNicht angekündigt, der SEPA-Lauf würde sie ablehnen: " +
             std::to_string(waiting.notAnnounced.size());
        for (const auto& n : waiting.notAnnounced)
            s += "\n   " + n.sName + " (" + n.sBetrag + "): " + n.sReason;
    }
    if (waiting.lRefusedInList > 0)
        s += "\n\n" + std::to_string(waiting.lRefusedInList) +
             " abgelehnte Lastschrift(en) im unteren Bereich der Liste wurden nicht angekündigt.";
    return s;
}

// The debits due sooner than the period allows, by payer.
std::string WarningLines(const std::vector<Payer>& payers, host::Date dtToday, int iDays) {
    std::string sLines;
    long lCount = 0;
    for (const Payer& p : payers)
        for (const auto& d : p.debits) {
            // Whole calendar days from today to the due date; lround absorbs the fraction that
            // floating point subtraction may leave. A due date 10 days ahead under a period of 14
            // gives "noch 10 Tage".
            const long lLeft = std::lround(DayOf(d.dtDue).serial - dtToday.serial);
            // With a period of 0 only due dates before today are listed.
            if (lLeft >= iDays) continue;
            ++lCount;
            sLines += "\n   " + p.sName + " (Mandat " + p.sMandat + "): fällig am " +
                      d.dtDue.Format("dd.MM.yyyy") + ", noch " + std::to_string(lLeft) +
                      (lLeft == 1 ? " Tag" : " Tage");
        }
    // An empty text when every due date keeps the period, so the summary gets no warning.
    if (lCount == 0) return {};
    return "\n\nAchtung: Bei " + std::to_string(lCount) +
           " Lastschrift(en) liegt der Fälligkeitstag näher als die Frist der "
           "Vorabankündigung von " +
           std::to_string(iDays) + " Tagen:" + sLines;
}

std::string Summary(const std::vector<Payer>& payers, const WaitingDebits& waiting,
                    const std::string& sFolder, host::Date dtToday, int iDays) {
    std::int64_t sum = 0;
    std::size_t nDebits = 0;
    for (const Payer& p : payers) {
        sum += p.SumCents();
        nDebits += p.debits.size();
    }
    return "Es wurden " + std::to_string(payers.size()) + " Vorabankündigungen erstellt (" +
           std::to_string(nDebits) + " Lastschriften, Summe " + prenotify::EuroText(sum) + ").\n" +
           "Briefe: je Zahlungspflichtigem eine PDF-Datei, alle zusammen zum Drucken in \"" +
           prenotify::kCombinedFile + "\"\nSerienbrief-Datei: " + prenotify::kMailMergeFile +
           "\nOrdner: " + sFolder + WarningLines(payers, dtToday, iDays) +
           NotAnnouncedLines(waiting);
}

// Each file is removed first, since rmdir removes only an empty folder; their results are not
// checked.
void RemoveWritten(const std::vector<std::string>& written, const std::string& sFolder) {
    for (const auto& sFile : written) ::unlink(sFile.c_str());
    ::rmdir(sFolder.c_str());
}

}  // namespace

// Each early return with an empty text comes after a message; only a complete run returns the
// summary.
std::string CreatePreNotifications() {
    std::string sFolder;
    std::vector<std::string> written;
    try {
        int iDays = kDefaultPeriod;
        if (!GetPeriod(iDays)) return {};
        modSepaLists::DueDatePolicy policy = modSepaLists::DueDatePolicy::Move;
        if (!modSepaLists::GetDueDatePolicy(policy)) return {};

        // One reading of the clock gives both today's date and the folder's name, so both refer to
        // the same moment.
        const host::Date dtNow = host::Date::Now();
        const host::Date dtToday = DayOf(dtNow);
        const WaitingDebits waiting = prenotify::ReadWaitingDebits(policy, dtToday);
        // Even without a waiting debit, the entries left out are listed, so the user sees why
        // nothing was written.
        if (waiting.payers.empty()) {
            Msg("Die Lastschriftliste enthält z.Zt. keine Lastschriften, die auf den nächsten "
                "Lauf warten. " +
                    std::string(kNothingWritten) + NotAnnouncedLines(waiting),
                host::mb::Information);
            return {};
        }
        Creditor creditor;
        // The creditor's data are checked only when there is something to announce, and before the
        // folder is made.
        if (!GetCreditor(creditor)) return {};

        sFolder = CreateRunFolder(dtNow);
        if (sFolder.empty()) return {};
        // WriteLetters lists the payers' letters first, in the order of `payers`, and the combined
        // file last.
        prenotify::WriteLetters(creditor, waiting.payers, dtToday,
                                prenotify::LetterTemplate(BaseFolder() + kTemplateFolder), sFolder,
                                written);
        std::vector<std::string> letters;
        // `written[i]` is the letter of payer `i`; only its file name goes into the mail-merge
        // file, which lies in the same folder.
        for (std::size_t i = 0; i < waiting.payers.size(); ++i)
            letters.push_back(std::filesystem::path(written[i]).filename().string());
        const std::string sMailMerge = sFolder + "/" + prenotify::kMailMergeFile;
        prenotify::WriteNewFile(sMailMerge,
                                prenotify::MailMergeText(creditor, waiting.payers, letters));
        // The mail-merge file joins the list only after WriteNewFile returned, that is after it
        // was completely written.
        written.push_back(sMailMerge);
        return Summary(waiting.payers, waiting, sFolder, dtToday, iDays);
    } catch (...) {
        // Letters of a call that failed are not left to be taken for a complete set.
        if (!sFolder.empty()) RemoveWritten(written, sFolder);
        // ShowError still runs inside this catch block, which its rethrow needs.
        ShowError("CreatePreNotifications");
        return {};
    }
}

}  // namespace kmdta::modPrenotify
