// The payment-file library as the add-on sees it: its flat functions, loaded at run time
// from libsevdta30.so in the program's folder, and the texts of its record result codes.
//
// The library is loaded at the first call. When its file is missing, every call raises
// host::AutomationError number 53 (host::err::FileNotFound); a file that is no loadable
// library raises 48, a library without one of the functions 453. The environment variable
// KMDTA_PAYLIB names another library file (tests use it).
#pragma once

#include <cstdint>
#include <string>

namespace kmdta::modDTA30 {

// The exported functions, in the library's own types.
using sevDTA_Init_t = std::int32_t (*)(const char*);
using sevDTA_BLZSetPath_t = std::int32_t (*)(const char*);
using sevSEPA_CreateFile_t = std::int32_t (*)(const char*, std::int32_t);
using sevSEPA_FileInit_t = std::int32_t (*)(std::int32_t, const char*, const char*, const char*,
                                            const char*, const char*, const char*, const char*,
                                            std::int32_t, std::int32_t, const char*);
using sevSEPA_SetProperty_t = std::int32_t (*)(const char*, const char*);
using sevSEPA_FileAddRec_t = std::int32_t (*)(std::int32_t, const char*, const char*, const char*,
                                              const char*, const char*, const char*, const char*,
                                              const char*);
using sevSEPA_Handle_t = std::int32_t (*)(std::int32_t);
using sevSEPA_ExportHTML_t = std::int32_t (*)(const char*);
using sevDTA_Close_t = std::int32_t (*)(std::int32_t);
using sevSEPA_LastRefusal_t = const char* (*)();

// Result codes of the library functions (the values the library returns).
enum SevResult : std::int32_t {
    SEV_OK = 0,
    SEV_NOT_INITIALISED = -1,
    SEV_NO_HANDLE = 1,
    SEV_INVALID_HANDLE = 2,
    SEV_NO_GROUP = 3,
    SEV_FILE_ENDED = 4,
    SEV_WRITE_FAILED = 5,
    SEV_NOTHING_TO_EXPORT = 6,
    SEV_UNKNOWN_PROPERTY = 7,
    SEV_NO_BANK_DATA = 8,
    // sevSEPA_FileEnd: the file holds no accepted record; nothing was written under its
    // name, the handle counts as ended.
    SEV_NO_TRANSACTIONS = 9,

    SEV_INIT_TYPE = 201,
    SEV_INIT_NAME = 202,
    SEV_INIT_IBAN = 204,
    SEV_INIT_BIC = 205,
    SEV_INIT_DATE = 206,
    SEV_INIT_SEQUENCE = 207,
    SEV_INIT_CREDITOR_ID = 208,
    SEV_INIT_REFERENCE = 209,
    SEV_INIT_NOT_SEPA = 210,
    SEV_INIT_BIC_REQUIRED = 211,

    SEV_REC_IBAN = 301,
    SEV_REC_BIC = 302,
    SEV_REC_NAME = 304,
    SEV_REC_AMOUNT = 306,
    SEV_REC_PURPOSE = 308,
    SEV_REC_MANDATE = 309,
    SEV_REC_END_TO_END_ID = 310,
    SEV_REC_ADDRESS = 311,
    SEV_REC_COUNTRY = 312,
    SEV_REC_NOT_SEPA = 313,
    SEV_REC_BIC_REQUIRED = 314,
    SEV_REC_AMENDMENT = 315
};

// Error numbers raised when the library file cannot be loaded or lacks a function.
constexpr std::int32_t kLoadFailed = 48;
constexpr std::int32_t kEntryPointNotFound = 453;

// The full name of the library file that is (or would be) loaded.
std::string LibraryPath();

std::int32_t sevDTA_Init(const std::string& sInit);
std::int32_t sevDTA_BLZSetPath(const std::string& sFolder);
std::int32_t sevSEPA_CreateFile(const std::string& sFile, std::int32_t lFlags);
std::int32_t sevSEPA_FileInit(std::int32_t lHandle, const std::string& sType,
                              const std::string& sInitiatorName, const std::string& sHolder,
                              const std::string& sIBAN, const std::string& sBIC,
                              const std::string& sReference, const std::string& sDate,
                              std::int32_t lInstrument, std::int32_t lSequence,
                              const std::string& sCreditorId);
std::int32_t sevSEPA_SetProperty(const std::string& sName, const std::string& sValue);
std::int32_t sevSEPA_FileAddRec(std::int32_t lHandle, const std::string& sEndToEndId,
                                const std::string& sAmount, const std::string& sName,
                                const std::string& sIBAN, const std::string& sBIC,
                                const std::string& sPurpose, const std::string& sMandateId,
                                const std::string& sMandateDate);
std::int32_t sevSEPA_FileEnd(std::int32_t lHandle);
std::int32_t sevSEPA_CloseFile(std::int32_t lHandle);
std::int32_t sevSEPA_ExportHTML(const std::string& sNoteFile);
std::int32_t sevDTA_Close(std::int32_t lInitValue);

// The library's own words on its last refusal (sevSEPA_LastRefusal); empty when it has
// none, when the library is not loaded, or when it is an older one without that function.
std::string sevSEPA_LastRefusal();

// The add-on's text for a result code of sevSEPA_FileAddRec or sevSEPA_FileInit
// ("unbekannter Fehler" for a code it does not know); empty for 0 (accepted). For a refusal
// the library explains further, its words follow after a colon: "Ungültige BIC: für die
// Bankleitzahl 37040044 ist COBADEFFXXX hinterlegt". Call it right after the refused call.
std::string SepaResultText(std::int32_t lCode);
inline std::string AddRecResultText(std::int32_t lCode) { return SepaResultText(lCode); }

}  // namespace kmdta::modDTA30
