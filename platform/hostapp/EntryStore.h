// Saving the window's changes to the debit list as the host does: through the add-on's
// SaveDebitEntries with the window's list view (the stored entries and the new ones) and the
// ids of the entries taken out. An edited entry is taken out and stored anew, as the list
// view knows only new and removed items. The SEPA values of the new records are then
// written by the host. All of it is one transaction: a refusal leaves the list as it was.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "DebitEntry.h"
#include "DebitListModel.h"
#include "entry/CKMDTA.h"
#include "host/Host.h"

namespace hostapp {

struct EntryChanges {
    std::vector<DebitEntry> stored;    // new entries, or edited ones (their oid is taken out)
    std::vector<std::string> removed;  // ids of entries taken out of the list
};

// Stores `changes` beside the entries the list holds; false, with the reason in `error`
// (empty when the add-on has shown it already), when nothing was stored.
bool StoreEntries(kmdta::CKMDTA& addon, host::Application& app, const EntryChanges& changes,
                  QString& error);

}  // namespace hostapp
