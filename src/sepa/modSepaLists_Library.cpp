// Starting and closing the payment library for one exchange file, and creating the file.
#include "common/CConfig.h"
#include "common/CFiles.h"
#include "common/Globals.h"
#include "host/UserInteraction.h"
#include "sepa/SepaRun.h"
#include "sepa/modDTA30.h"

namespace kmdta::modSepaLists {

namespace {

// The files InitSevDll requires in the bank-data folder; the first one missing stops the start.
constexpr const char* kBankDataFiles[] = {"BIC.DAT", "BINFO.DAT", "BLZ.DAT"};

// Strips spaces only, not tabs; a string of nothing but spaces gives an empty result.
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The bank-data folder of the setting: a value beginning with "." lies below the database
// folder (".\Bankdaten" or "./Bankdaten"); without a trailing separator.
std::string ResolveDataFolder(const std::string& sValue) {
    std::string sFolder = sValue;
    if (!sValue.empty() && sValue[0] == '.') {
        const size_t n = Trim(sValue).size();
        // This keeps the last n-1 characters after the leading dot, where n is the trimmed length:
        // ".\Bankdaten" has n = 11, keeps "\Bankdaten" and becomes BaseFolder() + "/Bankdaten"
        // after the loop below.
        sFolder = BaseFolder() + (n > 0 ? sValue.substr(sValue.size() - (n - 1)) : std::string());
    }
    for (char& c : sFolder)
        if (c == '\\') c = '/';
    // A lone "/" is kept, so a root folder is not emptied.
    if (sFolder.size() > 1 && sFolder.back() == '/') sFolder.pop_back();
    return sFolder;
}

}  // namespace

// Checks run in a fixed order: the setting, then the folder, then each data file. Every failure is
// shown in a box and returns false. The library is started only after all of them pass.
bool SepaRun::InitSevDll() {
    try {
        CConfig config;
        const std::string sValue = config.ReadDatabaseSetting("KMSEPA_DataFolder", "");
        if (sValue.empty()) {
            Msg(std::string("Die Datenbankeigenschaft 'KMSEPA_DataFolder' wurde nicht gefunden "
                            "oder enthält keinen Wert!") +
                    kCrLf +
                    "Bitte stellen Sie Sie sicher, dass in der Datenbankeigenschaft "
                    "'KMSEPA_DataFolder' der Ordner für die Bankdaten eingetragen ist! ",
                host::mb::Critical);
            return false;
        }
        const std::string sFolder = ResolveDataFolder(sValue);
        CFiles files;
        if (!files.DirExists(sFolder)) {
            Msg(std::string("Der Ordner mit den DAT-Dateien für die IBAN-Berechnung") + kCrLf +
                    sFolder + kCrLf + " wurde nicht gefunden!",
                host::mb::Critical);
            return false;
        }
        for (const char* sFile : kBankDataFiles) {
            const std::string sPath = sFolder + "/" + sFile;
            if (!files.FileExists(sPath)) {
                Msg(std::string("Die für die IBAN-Berechnung benötigte Datei") + kCrLf + sPath +
                        kCrLf + " wurde nicht gefunden!",
                    host::mb::Critical);
                return false;
            }
        }
        // -1 means the start failed. The handle stays in mlDtaHandle for CloseSevDll.
        mlDtaHandle = modDTA30::sevDTA_Init(config.ReadDatabaseSetting("KMSEPA_Format", ""));
        if (mlDtaHandle == -1) {
            Msg("sevDTA konnte nicht initialisiert werden", host::mb::Exclamation);
            return false;
        }
        // The data path is given only after a handle was obtained.
        modDTA30::sevDTA_BLZSetPath(sFolder);
        return true;
    } catch (const host::AutomationError& e) {
        // FileNotFound from the library calls is reported as the library file missing beside the
        // program.
        if (e.number() == host::err::FileNotFound) {
            Msg(std::string("Fehler beim Initialisieren:") + kCrLf +
                    "die Datei SEVDTA30.DLL wurde nicht gefunden." + kCrLf +
                    "Bitte stellen Sie sicher, dass die Datei SEVDTA30.DLL im Ordner der "
                    "kalData.exe vorhanden ist.",
                host::mb::Critical);
        } else {
            ShowError("InitSevDll");
        }
        return false;
    } catch (...) {
        ShowError("InitSevDll");
        return false;
    }
}

bool SepaRun::CreateXml(const std::string& sFile) {
    // A handle below 1 counts as failure. mlFileHandle keeps that value even then.
    mlFileHandle = modDTA30::sevSEPA_CreateFile(sFile, -1);
    if (mlFileHandle < 1) {
        Msg("XML-Datei konnte nicht erstellt werden!", host::mb::Exclamation);
        return false;
    }
    return true;
}

// Closes with whatever handle InitSevDll stored, without checking it.
void SepaRun::CloseSevDll() { modDTA30::sevDTA_Close(mlDtaHandle); }

}  // namespace kmdta::modSepaLists
