// The entry object the host calls: every method binds the host application and its open
// database to the globals, reads the add-on's display name and version, and hands over to
// the worker of its subsystem. Every error that reaches a method is shown as
// "Fehler in CKMDTA.<method>" and the method returns its empty result.
#pragma once

#include <cstdint>
#include <string>

#include "host/Host.h"

namespace kmdta {

class CKMDTA {
public:
    CKMDTA();
    ~CKMDTA();
    CKMDTA(const CKMDTA&) = delete;
    CKMDTA& operator=(const CKMDTA&) = delete;

    // eZahlInst: 0 direct debits, 1 credit transfers; any other value returns an empty text
    // at once, without a message. Returns the run's summary; empty when it stopped early.
    std::string CreateSepaLists(host::Application& oApp, std::int32_t eZahlInst = 0);
    bool RecoverSepaLastEntries(host::Application& oApp, std::int32_t eZahlInst = 0);
    void SaveDebitEntries(host::Application& oApp, host::ListView& pLvw, host::Collection& pCol);
    void CreateLists(host::Application& oApp);
    bool RecoverLastEntries(host::Application& oApp);
    // Before a run: a pre-notification for every payer of the waiting direct debits (PDF
    // letters and a mail-merge file). Returns the summary; empty when nothing was written.
    std::string CreatePreNotifications(host::Application& oApp);
    // Shows the settings dialog; without database rights only a message.
    void Settings(host::Application& oApp);

    // True when the last call ended in its empty or false result, in an error, or (for the
    // methods without result) after an error message or a refusal was shown. The program
    // turns it into its exit status.
    bool LastCallFailed() const { return mbLastCallFailed; }

private:
    template <class Body>
    void Run(const char* psMethod, host::Application& oApp, Body&& body);

    bool mbLastCallFailed = false;
};

// "Version <major>.<minor>.0.<revision>".
std::string VersionText(int major, int minor, int revision);

}  // namespace kmdta
