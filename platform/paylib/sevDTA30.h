// The flat C interface of the payment-file library (libsevdta30.so).
//
// Every text goes in as UTF-8, every number as a 32-bit signed integer, all by value.
// Dates are "dd.MM.yyyy", amounts a decimal text with a point ("12.5", "1234.56").
//
// Order of calls for one exchange file:
//   sevDTA_Init, sevDTA_BLZSetPath, sevSEPA_CreateFile,
//   per group sevSEPA_FileInit, per record optional sevSEPA_SetProperty calls and
//   sevSEPA_FileAddRec, then sevSEPA_FileEnd, sevSEPA_CloseFile, sevSEPA_ExportHTML,
//   sevDTA_Close.
// The exchange file appears under its name only when sevSEPA_FileEnd has written it
// completely; a file closed without sevSEPA_FileEnd leaves nothing behind.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SEVDTA_API __attribute__((visibility("default")))

// Result codes shared by all functions.
enum {
    SEV_OK = 0,
    SEV_NOT_INITIALISED = -1,   // called before sevDTA_Init or after sevDTA_Close
    SEV_NO_HANDLE = 1,          // handle 0 or below
    SEV_INVALID_HANDLE = 2,     // no open file with this handle
    SEV_NO_GROUP = 3,           // record added before sevSEPA_FileInit
    SEV_FILE_ENDED = 4,         // file already ended
    SEV_WRITE_FAILED = 5,       // the file could not be written (nothing left under its name)
    SEV_NOTHING_TO_EXPORT = 6,  // sevSEPA_ExportHTML without a file ended and closed before
    SEV_UNKNOWN_PROPERTY = 7,   // sevSEPA_SetProperty with a name it does not know
    SEV_NO_BANK_DATA = 8,       // sevDTA_BLZSetPath: folder or one of its files missing
    SEV_NO_TRANSACTIONS = 9,    // sevSEPA_FileEnd: no record accepted, nothing written

    // sevSEPA_FileInit: the group data it refuses
    SEV_INIT_TYPE = 201,  // type neither "L" nor "G", or not the type of the file
    SEV_INIT_NAME = 202,  // initiator name and account holder both empty or unusable
    SEV_INIT_IBAN = 204,
    SEV_INIT_BIC = 205,
    SEV_INIT_DATE = 206,          // execution date no valid "dd.MM.yyyy"
    SEV_INIT_SEQUENCE = 207,      // sequence not 0..3, or not 0 for credit transfers
    SEV_INIT_CREDITOR_ID = 208,   // creditor identifier missing or wrong (direct debits)
    SEV_INIT_REFERENCE = 209,     // own payment-information id outside the allowed set
    SEV_INIT_NOT_SEPA = 210,      // own IBAN of a country outside the SEPA schemes
    SEV_INIT_BIC_REQUIRED = 211,  // own account outside the EEA without BIC

    // sevSEPA_FileAddRec: the record data it refuses
    SEV_REC_IBAN = 301,
    SEV_REC_BIC = 302,
    SEV_REC_NAME = 304,  // name (or postal address line) empty or not representable
    SEV_REC_AMOUNT = 306,
    SEV_REC_PURPOSE = 308,
    SEV_REC_MANDATE = 309,  // mandate id or mandate date (direct debits)
    SEV_REC_END_TO_END_ID = 310,
    SEV_REC_ADDRESS = 311,       // party outside the EEA without town and country
    SEV_REC_COUNTRY = 312,       // address country given that is no two-letter code
    SEV_REC_NOT_SEPA = 313,      // IBAN of a country outside the SEPA schemes
    SEV_REC_BIC_REQUIRED = 314,  // no BIC for a party whose account or address lies in a
                                 // SEPA country outside the EEA
    SEV_REC_AMENDMENT = 315      // an amendment of the mandate the record cannot carry
};

// init: empty for the current formats (pain.008.001.08, pain.001.001.09); see
// docs/payment-library.md, "Older banking programs". Returns a positive value for sevDTA_Close, -1
// on failure.
SEVDTA_API int32_t sevDTA_Init(const char* init);
// Reads BLZ.DAT, BIC.DAT and BINFO.DAT from folder. 0, or SEV_NO_BANK_DATA when the
// folder or a file is missing (what could be read is used all the same).
SEVDTA_API int32_t sevDTA_BLZSetPath(const char* folder);
// flags: -1 for the defaults. Returns a handle >= 1, 0 when the file cannot be created,
// -1 when not initialised.
SEVDTA_API int32_t sevSEPA_CreateFile(const char* file, int32_t flags);
// IBANs (sevSEPA_FileInit, sevSEPA_FileAddRec): only of the countries of the SEPA schemes
// (SEV_INIT_NOT_SEPA, SEV_REC_NOT_SEPA), with the length and account-part structure of their
// country's IBAN (else SEV_INIT_IBAN, SEV_REC_IBAN). An account or a party's address in a
// SEPA country outside the EEA needs a BIC (SEV_INIT_BIC_REQUIRED, SEV_REC_BIC_REQUIRED).
// For a German IBAN a BIC given is compared with the BIC the bank data holds for its bank
// code: one of another institution (other first eight characters) is refused
// (SEV_INIT_BIC, SEV_REC_BIC); without a BIC the bank data's is used.
//
// Opens a group (payment-information block). type "L" direct debits, "G" credit
// transfers. reference: own payment-information id, empty = generated. instrument: for
// direct debits 0 CORE, 1 B2B; 0 for credit transfers. sequence: 0 FRST, 1 RCUR,
// 2 OOFF, 3 FNAL (direct debits), 0 for credit transfers. creditorId: blanks are left out
// ("DE98 ZZZ 09999999999"); length and national part follow its country's rule where
// one is known (Germany: 18 characters, 11 digits after the business code).
SEVDTA_API int32_t sevSEPA_FileInit(int32_t handle, const char* type, const char* initiatorName,
                                    const char* accountHolder, const char* iban, const char* bic,
                                    const char* reference, const char* executionDate,
                                    int32_t instrument, int32_t sequence, const char* creditorId);
// "PostalAdrCountry" (ISO 3166 two letters), "PostalAdrLine1" (street and number),
// "PostalAdrLine2" (post code and town in one line) or, instead of line 2, "PostalAdrPostCode"
// and "PostalAdrTown": the address of the next record only; every sevSEPA_FileAddRec clears
// them, whatever its result.
// An address is written, structured (street, post code, town, country), only when it has a
// town and a country. A party whose address country or IBAN country lies outside the EEA
// must have one (else SEV_REC_ADDRESS); inside the EEA an incomplete address is left out.
//
// The amendment of the next record's mandate (direct debits only), cleared the same way:
// "AmdmntOrgnlMndtId" the mandate id of the last debit when the reference changed,
// "AmdmntOrgnlCdtrSchmeId" the creditor identifier of the last debit when it changed,
// "AmdmntOrgnlDbtrAcct" the payer's IBAN of the last debit when the account changed at the
// same bank, "AmdmntOrgnlDbtrAgt" "SMNDA" when the payer changed bank (the group must then be
// FRST). A value equal to the record's own is no change; what cannot be carried refuses the
// record (SEV_REC_AMENDMENT). The record is written with AmdmntInd true and the details, and
// the note lists it under "Geänderte Mandate".
//
// Note properties, for the next sevSEPA_ExportHTML; sevSEPA_FileAddRec leaves them alone,
// sevSEPA_ExportHTML (whatever its result) and sevDTA_Close clear them:
//   "NoteFileName"  the name of the file that goes to the bank, without folder: the note's
//                   "Datei" row shows it instead of the name the library wrote to.
//   "NoteRefused"   "<payer>\t<amount, e.g. 12.34>\t<reason>": one row of the section
//                   "Nicht übernommene Einträge"; repeatable.
//   "NoteMoved"     "<payer>\t<amount>\t<old date dd.MM.yyyy>\t<new date dd.MM.yyyy>": one
//                   row of the section "Verschobene Fälligkeiten"; repeatable.
// A section appears only with rows. Every text on the note is HTML-escaped.
SEVDTA_API int32_t sevSEPA_SetProperty(const char* name, const char* value);
// endToEndId: empty becomes "NOTPROVIDED". mandateId and mandateDate: direct debits only,
// empty for credit transfers. Returns 0 or the code of the first field refused.
SEVDTA_API int32_t sevSEPA_FileAddRec(int32_t handle, const char* endToEndId, const char* amount,
                                      const char* name, const char* iban, const char* bic,
                                      const char* purpose, const char* mandateId,
                                      const char* mandateDate);
// Writes the file completely (temporary file, then renamed to its name). A file without
// any accepted record would be refused by every bank: nothing is written under its name,
// the file counts as ended and SEV_NO_TRANSACTIONS is returned (sevSEPA_ExportHTML after
// closing it then returns SEV_NOTHING_TO_EXPORT).
SEVDTA_API int32_t sevSEPA_FileEnd(int32_t handle);
// Releases the handle; a file not ended is discarded.
SEVDTA_API int32_t sevSEPA_CloseFile(int32_t handle);
// Writes the accompanying note (HTML, UTF-8) of the file ended and closed last: its
// groups with their procedure (CORE, B2B) and its transactions with their end-to-end ids.
SEVDTA_API int32_t sevSEPA_ExportHTML(const char* noteFile);
// Why the last sevSEPA_FileInit or sevSEPA_FileAddRec refused its data, where there is more
// to say than its result code (German, UTF-8: "für die Bankleitzahl 37040044 ist
// COBADEFFXXX hinterlegt"); empty after an accepted call or a refusal without more to say.
// The text stays valid until the next call of the library.
SEVDTA_API const char* sevSEPA_LastRefusal(void);
// Ends the library's use; open files are discarded.
SEVDTA_API int32_t sevDTA_Close(int32_t initValue);

#ifdef __cplusplus
}
#endif
