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

}  // namespace hostapp
