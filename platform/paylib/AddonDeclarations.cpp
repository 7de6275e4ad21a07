// The add-on declares this library's interface again (src/sepa/modDTA30.h), since add-on
// code never includes a platform header. This file is compiled with the library and holds
// no code: it fails the build when the two declarations disagree on a result code or on
// the type of an exported function. A code added to the library must be added here and to
// the add-on's declaration.
#include <type_traits>

#include "sepa/modDTA30.h"
#include "sevDTA30.h"

namespace {

namespace addon = kmdta::modDTA30;

template <typename AddonType, typename LibraryFunction>
constexpr bool kSameFunction = std::is_same_v<AddonType, LibraryFunction*>;

static_assert(kSameFunction<addon::sevDTA_Init_t, decltype(sevDTA_Init)>);
static_assert(kSameFunction<addon::sevDTA_BLZSetPath_t, decltype(sevDTA_BLZSetPath)>);
static_assert(kSameFunction<addon::sevSEPA_CreateFile_t, decltype(sevSEPA_CreateFile)>);
static_assert(kSameFunction<addon::sevSEPA_FileInit_t, decltype(sevSEPA_FileInit)>);
static_assert(kSameFunction<addon::sevSEPA_SetProperty_t, decltype(sevSEPA_SetProperty)>);
static_assert(kSameFunction<addon::sevSEPA_FileAddRec_t, decltype(sevSEPA_FileAddRec)>);
static_assert(kSameFunction<addon::sevSEPA_Handle_t, decltype(sevSEPA_FileEnd)>);
static_assert(kSameFunction<addon::sevSEPA_Handle_t, decltype(sevSEPA_CloseFile)>);
static_assert(kSameFunction<addon::sevSEPA_ExportHTML_t, decltype(sevSEPA_ExportHTML)>);
static_assert(kSameFunction<addon::sevDTA_Close_t, decltype(sevDTA_Close)>);
static_assert(kSameFunction<addon::sevSEPA_LastRefusal_t, decltype(sevSEPA_LastRefusal)>);

// Every result code of the library, by its name on both sides.
#define KMDTA_SAME_CODE(name)                                                                  \
    static_assert(static_cast<std::int32_t>(addon::name) == static_cast<std::int32_t>(::name), \
                  #name)

KMDTA_SAME_CODE(SEV_OK);
KMDTA_SAME_CODE(SEV_NOT_INITIALISED);
KMDTA_SAME_CODE(SEV_NO_HANDLE);
KMDTA_SAME_CODE(SEV_INVALID_HANDLE);
KMDTA_SAME_CODE(SEV_NO_GROUP);
KMDTA_SAME_CODE(SEV_FILE_ENDED);
KMDTA_SAME_CODE(SEV_WRITE_FAILED);
KMDTA_SAME_CODE(SEV_NOTHING_TO_EXPORT);
KMDTA_SAME_CODE(SEV_UNKNOWN_PROPERTY);
KMDTA_SAME_CODE(SEV_NO_BANK_DATA);
KMDTA_SAME_CODE(SEV_NO_TRANSACTIONS);
KMDTA_SAME_CODE(SEV_INIT_TYPE);
KMDTA_SAME_CODE(SEV_INIT_NAME);
KMDTA_SAME_CODE(SEV_INIT_IBAN);
KMDTA_SAME_CODE(SEV_INIT_BIC);
KMDTA_SAME_CODE(SEV_INIT_DATE);
KMDTA_SAME_CODE(SEV_INIT_SEQUENCE);
KMDTA_SAME_CODE(SEV_INIT_CREDITOR_ID);
KMDTA_SAME_CODE(SEV_INIT_REFERENCE);
KMDTA_SAME_CODE(SEV_INIT_NOT_SEPA);
KMDTA_SAME_CODE(SEV_INIT_BIC_REQUIRED);
KMDTA_SAME_CODE(SEV_REC_IBAN);
KMDTA_SAME_CODE(SEV_REC_BIC);
KMDTA_SAME_CODE(SEV_REC_NAME);
KMDTA_SAME_CODE(SEV_REC_AMOUNT);
KMDTA_SAME_CODE(SEV_REC_PURPOSE);
KMDTA_SAME_CODE(SEV_REC_MANDATE);
KMDTA_SAME_CODE(SEV_REC_END_TO_END_ID);
KMDTA_SAME_CODE(SEV_REC_ADDRESS);
KMDTA_SAME_CODE(SEV_REC_COUNTRY);
KMDTA_SAME_CODE(SEV_REC_NOT_SEPA);
KMDTA_SAME_CODE(SEV_REC_BIC_REQUIRED);
KMDTA_SAME_CODE(SEV_REC_AMENDMENT);

#undef KMDTA_SAME_CODE

}  // namespace
