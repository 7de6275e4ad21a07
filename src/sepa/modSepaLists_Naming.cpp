// Names of the exchange file, its accompanying note and its backup copy, and their folders
// below the database folder.
#include "common/CFiles.h"
#include "common/OwnFiles.h"
#include "common/Text.h"
#include "host/UserInteraction.h"
#include "sepa/modSepaLists_Internal.h"

namespace kmdta::modSepaLists {

namespace {

struct FileKind {
    const char* sProcedure;
    const char* sFolder;     // below the base folder
    const char* sExtension;  // of the name suffix
    const char* sNoFolder;   // shown when the folder cannot be created
};

constexpr FileKind kXml = {"CreateXmlFilename", host::debits::kSepaExchangeFolder, ".xml",
                           "Pfad für SEPA-XML konnte nicht erstellt werden!"};
constexpr FileKind kHtm = {"CreateHtmFilename", host::debits::kSepaNoteFolder, ".htm",
                           "Pfad für HTM-Datei konnte nicht erstellt werden!"};
constexpr FileKind kSikKind = {"CreateSikFilename", host::debits::kSepaBackupFolder, ".xml",
                               "Pfad für Sicherungs-Datei konnte nicht erstellt werden!"};

// The folder of this kind of file, created when missing; empty after the message when it
// cannot be created.
std::string EnsureFolder(const CFiles& files, const FileKind& kind) {
    std::string sFolder = BaseFolder() + "/" + kind.sFolder;
    if (!files.DirExists(sFolder) && !files.CreateFolder(sFolder)) {
        Msg(kind.sNoFolder, host::mb::Exclamation);
        return {};
    }
    return sFolder;
}

std::string NamePrefix(Instrument eZahlInst) { return InstrumentWord(eZahlInst) + " vom "; }

// The three files of one exchange file share their name: a name whose exchange file, note
// or backup copy is already there (a file of an earlier run started in the same second, one
// uploaded and moved away while its note stays, or anything else put there) is passed over
// for all three together, so that no file of an earlier run is written over and the note
// always names its own file. The same stem comes out for each of the three as long as
// nothing is written in between.
std::string FreeStem(const std::string& sStem) {
    const std::string sBase = BaseFolder() + "/";
    for (long n = 1;; ++n) {
        std::string sCandidate = n == 1 ? sStem : sStem + " (" + std::to_string(n) + ")";
        bool bTaken = false;
        for (const FileKind* kind : {&kXml, &kHtm, &kSikKind})
            if (!ownfiles::NameTaken(sBase + kind->sFolder + "/" + sCandidate + kind->sExtension)
                     .empty())
                bTaken = true;
        if (!bTaken) return sCandidate;
    }
}

std::string CreateFilename(const FileKind& kind, host::Date dtStart, host::Date dtExecution,
                           const std::string& sSequence, Instrument eZahlInst, bool bB2B,
                           bool bOnlyOneFile) {
    try {
        CFiles files;
        const std::string sFolder = EnsureFolder(files, kind);
        if (sFolder.empty()) return {};
        std::string sSuffix;
        if (bOnlyOneFile)
            sSuffix = "_etc";
        else {
            const SequenceCode* sequence = SequenceCodeOf(sSequence);
            sSuffix =
                std::string(bB2B ? "_B2B" : "") + (sequence ? sequence->sFileSuffix : "_Folge");
        }
        const std::string sStem =
            FreeStem(NamePrefix(eZahlInst) + dtStart.Format("yyyy-MM-dd_hh-mm-ss") + " zum " +
                     dtExecution.Format("yyyy-MM-dd") + sSuffix);
        return files.AddBackslash(sFolder) + sStem + kind.sExtension;
    } catch (...) {
        ShowError(kind.sProcedure);
        return {};
    }
}

}  // namespace

std::string CreateXmlFilename(host::Date dtStart, host::Date dtExecution,
                              const std::string& sSequence, Instrument eZahlInst, bool bB2B,
                              bool bOnlyOneFile) {
    return CreateFilename(kXml, dtStart, dtExecution, sSequence, eZahlInst, bB2B, bOnlyOneFile);
}

std::string CreateHtmFilename(host::Date dtStart, host::Date dtExecution,
                              const std::string& sSequence, Instrument eZahlInst, bool bB2B,
                              bool bOnlyOneFile) {
    return CreateFilename(kHtm, dtStart, dtExecution, sSequence, eZahlInst, bB2B, bOnlyOneFile);
}

std::string CreateSikFilename(const std::string& sXmlFile) {
    try {
        CFiles files;
        const std::string sFolder = EnsureFolder(files, kSikKind);
        if (sFolder.empty()) return {};
        return files.AddBackslash(sFolder) + files.GetFileBaseName(sXmlFile) + ".xml";
    } catch (...) {
        ShowError(kSikKind.sProcedure);
        return {};
    }
}

}  // namespace kmdta::modSepaLists
