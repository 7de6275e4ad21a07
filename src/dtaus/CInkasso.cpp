/*
 * Holds the parts of CInkasso that stand outside the run: the shared error display, the umlaut
 * pass on msWork, and the gathering of each table's confirmation settings from its properties.
 */
#include "dtaus/CInkasso.h"

#include <cctype>

#include "common/CAddonError.h"
#include "common/Globals.h"
#include "debitlist/TableSetting.h"
#include "dtaus/CInkasso_Internal.h"
#include "dtaus/ConvertUmlauts.h"

namespace kmdta {

namespace dtaus {
void ShowError(const std::string& psProcedure, const std::exception& e) {
    // Without gErr the error is dropped and nothing is shown.
    if (!gErr) return;
    if (auto* a = dynamic_cast<const host::AutomationError*>(&e))
        gErr->ShowErrText(psProcedure, *a);
    else
        gErr->ShowErrText(psProcedure, e);
}
}  // namespace dtaus

CInkasso::CInkasso() = default;
CInkasso::~CInkasso() = default;

void CInkasso::ConvertUmlauts() { dtaus::ConvertUmlauts(msWork); }

void CInkasso::GetConfirmationTables() {
    // Emptied first, so a second call replaces the list; after an error, the entries gathered
    // before it stay.
    marConfirmations.clear();
    try {
        auto& tables = gDB->GetTables();
        for (int i = 0; i < tables.Count(); ++i) {
            host::TablePtr tbl = tables.Item(i);
            if (!tbl->HasProperties()) continue;
            auto& props = tbl->GetProperties();
            for (int k = 0; k < props.Count(); ++k) {
                auto& prop = props.Item(k);
                // The first 13 characters are lowercased, so "KMDTA_SettingXML" matches, and so
                // does any name starting with kmdta_setting in any case.
                std::string sName = prop.Name().substr(0, 13);
                for (char& c : sName)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (sName != "kmdta_setting") continue;
                const auto fields = debitlist::SplitTableSetting(prop.Value().ToText());
                // Position 9 is the last one read, so at least 10 fields are needed; a setting
                // without a confirmation is skipped.
                if (fields.size() < 10 || fields[debitlist::posConfirmation].empty()) continue;
                marConfirmations.push_back({fields[debitlist::posTable],
                                            fields[debitlist::posConfirmationField],
                                            fields[debitlist::posConfirmation]});
            }
        }
    } catch (const std::exception& e) {
        dtaus::ShowError("CInkasso.GetConfirmationTables", e);
    }
}

}  // namespace kmdta
