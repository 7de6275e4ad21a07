// Bank data for the payment library: the Bundesbank bank-code file turned into BLZ.DAT,
// BIC.DAT and BINFO.DAT in the folder the database names in KMSEPA_DataFolder.
#pragma once

#include <QString>

#include "host/Host.h"

namespace hostapp {

// The bank-data folder of the database: KMSEPA_DataFolder, a value beginning with "." read
// below the database's folder; without the property the folder "Bankdaten" there.
QString BankDataFolder(host::Database& db);

// Writes the three files from `source` into BankDataFolder(db) (created when missing).
// False with the reason in `error` (German) when it could not.
bool ImportBankData(host::Database& db, const QString& source, QString& error);

// The window's "Bankdaten einlesen": writes the files as ImportBankData does and, when the
// database names no folder yet, enters the one they went to (".\\Bankdaten", below the
// database's folder) in KMSEPA_DataFolder, so that the next run finds them. `folder` is
// where the files went. False with the reason when the files or the property could not be
// written (the property needs database rights).
bool ImportBankDataAndSetFolder(host::Database& db, const QString& source, QString& folder,
                                QString& error);

}  // namespace hostapp
