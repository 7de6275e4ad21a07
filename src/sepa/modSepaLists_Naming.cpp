// Names of the exchange file, its accompanying note and its backup copy, and their folders
// below the database folder.
#include "common/CFiles.h"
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

constexpr FileKind kXml = {"CreateXmlFilename", "/AddOns/KMDTA/Austauschdateien", ".xml",
                           "Pfad für SEPA-XML konnte nicht erstellt werden!"};
constexpr FileKind kHtm = {"CreateHtmFilename", "/AddOns/KMDTA/Begleitzettel", ".htm",
                           "Pfad für HTM-Datei konnte nicht erstellt werden!"};
constexpr FileKind kSikKind = {"CreateSikFilename", "/AddOns/KMDTA/Sicherungen", ".xml",
                               "Pfad für Sicherungs-Datei konnte nicht erstellt werden!"};

// The folder of this kind of file, created when missing; empty after the message when it
// cannot be created.
std::string EnsureFolder(const CFiles& files, const FileKind& kind) {
    std::string sFolder = BaseFolder() + kind.sFolder;
    if (!files.DirExists(sFolder) && !files.CreateFolder(sFolder)) {
        Msg(kind.sNoFolder, host::mb::Exclamation);
        return {};
    }
    return sFolder;
}

std::string NamePrefix(std::int32_t eZahlInst) {
    switch (eZahlInst) {
        case 0:
            return "Lastschriften vom ";
        case 1:
            return "Überweisungen vom ";
        default:
            return {};
    }
}

std::string CreateFilename(const FileKind& kind, host::Date dtStart, host::Date dtExecution,
                           const std::string& sSequence, std::int32_t eZahlInst, bool bB2B) {
    try {
        CFiles files;
        const std::string sFolder = EnsureFolder(files, kind);
        if (sFolder.empty()) return {};
        std::string sSuffix;
        if (mbOnlyOneFile)
            sSuffix = "_etc";
        else
            sSuffix = std::string(bB2B ? "_B2B" : "") +
                      (text::EqualsIgnoreCase(sSequence, "E") ? "_Erst" : "_Folge");
        std::string sName = NamePrefix(eZahlInst) + dtStart.Format("yyyy-MM-dd_hh-mm-ss") +
                            " zum " + dtExecution.Format("yyyy-MM-dd") + sSuffix + kind.sExtension;
        // Two groups whose dates differ only in the time of day, started within the same
        // second, would otherwise write over the first file.
        if (files.FileExists(files.AddBackslash(sFolder) + sName))
            sName = files.CreateUniqueFileNameInFolder(sFolder, sName);
        return files.AddBackslash(sFolder) + sName;
    } catch (...) {
        ShowError(kind.sProcedure);
        return {};
    }
}

}  // namespace

std::string CreateXmlFilename(host::Date dtStart, host::Date dtExecution,
                              const std::string& sSequence, std::int32_t eZahlInst, bool bB2B) {
    return CreateFilename(kXml, dtStart, dtExecution, sSequence, eZahlInst, bB2B);
}

std::string CreateHtmFilename(host::Date dtStart, host::Date dtExecution,
                              const std::string& sSequence, std::int32_t eZahlInst, bool bB2B) {
    return CreateFilename(kHtm, dtStart, dtExecution, sSequence, eZahlInst, bB2B);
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
