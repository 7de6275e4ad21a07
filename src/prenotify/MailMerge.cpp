/*
 * Builds the mail-merge file's text and writes texts into files that must not exist yet. Each
 * entry of kColumns pairs a heading with a function that makes one field from the creditor, a
 * payer and that payer's letter file name. MailMergeText writes the heading line first, then one
 * line per payer, walking kColumns in the same order both times so every value sits under its
 * heading. WriteNewFile creates the file through ownfiles::CreateNew and turns a failure to
 * create, write or close it into an AutomationError.
 */
#include "prenotify/MailMerge.h"

#include <unistd.h>

#include <cerrno>

#include "common/OwnFiles.h"
#include "host/AutomationError.h"
#include "host/CsvText.h"
#include "prenotify/Money.h"

namespace kmdta::prenotify {
namespace {

// The columns, by heading, and what a payer's line holds in them.
struct Column {
    // The heading is written as it stands in the file's first line; `value` is called once per
    // payer line.
    const char* sHeading;
    std::string (*value)(const Creditor&, const Payer&, const std::string& sLetter);
};

// Puts `part` of each debit together with `sSeparator` only between two of them: purposes "A" and
// "B" give "A / B", a single debit gives its part alone, no debits give an empty text.
std::string Joined(const Payer& p, std::string (*part)(const Debit&), const char* sSeparator) {
    std::string s;
    for (const Debit& d : p.debits) s += (s.empty() ? "" : sSeparator) + part(d);
    return s;
}

// The order of the entries is the order of the columns, both in the heading line and in every
// payer's line.
const Column kColumns[] = {
    {"Zahlungspflichtiger",
     [](const Creditor&, const Payer& p, const std::string&) { return p.sName; }},
    {"IBAN", [](const Creditor&, const Payer& p, const std::string&) { return p.sIban; }},
    {"Mandatsreferenz",
     [](const Creditor&, const Payer& p, const std::string&) { return p.sMandat; }},
    {"Gläubiger", [](const Creditor& c, const Payer&, const std::string&) { return c.sName; }},
    {"Gläubiger-ID",
     [](const Creditor& c, const Payer&, const std::string&) { return c.sGlaeubigerID; }},
    {"Fälligkeitstag",
     [](const Creditor&, const Payer& p, const std::string&) {
         // The earliest due date, since a payer's debits are sorted by due date; `front()` needs
         // at least one debit, which every payer made by ReadWaitingDebits has.
         return p.debits.front().dtDue.Format("dd.MM.yyyy");
     }},
    {"Fälligkeitstage",
     [](const Creditor&, const Payer& p, const std::string&) {
         // Every due date of the payer, earliest first, joined by ", ".
         return Joined(
             p, [](const Debit& d) { return d.dtDue.Format("dd.MM.yyyy"); }, ", ");
     }},
    {"Anzahl", [](const Creditor&, const Payer& p,
                  const std::string&) { return std::to_string(p.debits.size()); }},
    {"Betrag",
     [](const Creditor&, const Payer& p, const std::string&) { return EuroText(p.SumCents()); }},
    {"Verwendungszweck",
     [](const Creditor&, const Payer& p, const std::string&) {
         // The purposes are joined by " / " rather than ", ", because a purpose may itself contain
         // ", " between its two lines.
         return Joined(
             p, [](const Debit& d) { return d.sPurpose; }, " / ");
     }},
    {"Brief", [](const Creditor&, const Payer&, const std::string& sLetter) { return sLetter; }},
};

}  // namespace

// Payer `i` gets the letter at index `i`; a payer without one, when `letters` is shorter, gets an
// empty "Brief" field.
std::string MailMergeText(const Creditor& creditor, const std::vector<Payer>& payers,
                          const std::vector<std::string>& letters) {
    std::string s;
    // The fixed headings go through csv::Field, while every value taken from the list goes through
    // csv::TextField.
    for (const Column& c : kColumns) s += (s.empty() ? "" : ",") + host::csv::Field(c.sHeading);
    s += "\n";
    for (std::size_t i = 0; i < payers.size(); ++i) {
        std::string sLine;
        for (const Column& c : kColumns)
            sLine += (sLine.empty() ? "" : ",") +
                     host::csv::TextField(
                         c.value(creditor, payers[i], i < letters.size() ? letters[i] : ""));
        // Lines end with "\n" alone, the last one included.
        s += sLine + "\n";
    }
    return s;
}

void WriteNewFile(const std::string& sFile, const std::string& sText) {
    // A negative result means the file could not be created, for instance because it already
    // exists; errno then gives the reason for the message.
    const int fd = ownfiles::CreateNew(sFile);
    if (fd < 0)
        throw host::AutomationError(host::err::PermissionDenied, "WriteNewFile",
                                    ownfiles::RefusalText(sFile, errno));
    std::size_t done = 0;
    while (done < sText.size()) {
        const ssize_t n = ::write(fd, sText.data() + done, sText.size() - done);
        // A write interrupted by a signal before writing anything is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as a failure too, otherwise the loop would run forever; errno is
        // saved first because close() may change it.
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            throw host::AutomationError(host::err::PermissionDenied, "WriteNewFile",
                                        ownfiles::RefusalText(sFile, error));
        }
        // write() may take only part of the rest, so the loop goes on from where the last call
        // stopped.
        done += static_cast<std::size_t>(n);
    }
    // A failing close is reported as well, so the caller never takes the file as completely
    // written.
    if (::close(fd) != 0)
        throw host::AutomationError(host::err::PermissionDenied, "WriteNewFile",
                                    ownfiles::RefusalText(sFile, errno));
}

}  // namespace kmdta::prenotify
